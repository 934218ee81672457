// The font's queues keep their entries from frame to frame, so that a frame
// of the texts the last one queued allocates nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font/TextQueue.h"
#include "support/AllocationCounter.h"

namespace {

// Queues the texts as one frame's and returns the allocations that took.
std::size_t QueueFrame(TextQueue<TextEntry2D>& queue, const std::vector<String>& texts) {
  const std::size_t before = AllocationCount();
  for (const String& text : texts) {
    TextEntry2D* entry = queue.Next();
    if (entry == nullptr) break;
    entry->text = text;
    queue.Push();
  }
  return AllocationCount() - before;
}

std::vector<std::string> Queued(TextQueue<TextEntry2D>& queue) {
  std::vector<std::string> texts;
  for (unsigned i = 0; i < queue.GetCount(); ++i) texts.push_back(queue.Get(i)->text.GetText());
  return texts;
}

TEST(TextQueueTest, LaterFramesWriteIntoTheEntriesOfEarlierOnes) {
  TextQueue<TextEntry2D> queue;
  const std::vector<String> first = {"Press 'F1' for the help", "FPS=0.00", "x"};
  const std::vector<String> shorter = {"Controls", "FPS=59.8", ""};
  EXPECT_GT(QueueFrame(queue, first), 0u);
  queue.Clear();
  EXPECT_EQ(queue.GetCount(), 0u);
  EXPECT_EQ(queue.Get(0), nullptr);

  // Texts no longer than the last frame's take no allocation at all.
  EXPECT_EQ(QueueFrame(queue, first), 0u);
  queue.Clear();
  EXPECT_EQ(QueueFrame(queue, shorter), 0u);
  EXPECT_EQ(Queued(queue), (std::vector<std::string>{"Controls", "FPS=59.8", ""}));
  EXPECT_EQ(queue.Get(3), nullptr);
}

TEST(TextQueueTest, SparesTheLatestFrameLeftUnusedAreFreed) {
  TextQueue<TextEntry2D> queue;
  const std::vector<String> three = {"a", "b", "c"};
  QueueFrame(queue, three);
  queue.Clear();
  // One text in this frame: the two spares after it go at the end of the frame.
  EXPECT_EQ(QueueFrame(queue, {"d"}), 0u);
  EXPECT_EQ(Queued(queue), (std::vector<std::string>{"d"}));
  queue.Clear();
  // So three texts again need two new entries, each with its text's buffer.
  EXPECT_EQ(QueueFrame(queue, three), 4u);
  EXPECT_EQ(Queued(queue), (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
