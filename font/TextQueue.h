// A font's queue of texts between two frames. Its entries outlive the frame:
// the next frame's texts are written into them, and into their texts'
// buffers while those are large enough, so a frame that queues the texts the
// last one did allocates nothing.
#pragma once

#include "core/List.h"
#include "font/TextEntry.h"

// A spare entry is removed by its own node, never by likeness.
template <>
inline bool ListElementMatches(const TextEntry2D&, const TextEntry2D&) {
  return false;
}
template <>
inline bool ListElementMatches(const TextEntry3D&, const TextEntry3D&) {
  return false;
}

template <class Entry>
class TextQueue {
 public:
  // The entry the next text goes into: the oldest spare one, else a new one;
  // NULL when none can be allocated. It is queued once Push is called.
  Entry* Next() {
    if (count == entries.GetCount() && FAILED(entries.Add(Entry()))) return nullptr;
    return entries.Get(count);
  }
  void Push() { ++count; }

  unsigned GetCount() const { return count; }
  // The queued entries, index 0 the oldest.
  Entry* Get(unsigned index) { return index < count ? entries.Get(index) : nullptr; }

  // Empties the queue. The entries it held stay for the next frame; the
  // spares this frame left unused are freed, so the spares never outgrow the
  // latest frame.
  void Clear() {
    while (entries.GetCount() > count) entries.Remove(*entries.Get(entries.GetCount() - 1));
    count = 0;
  }

 private:
  List<Entry> entries;  // oldest first: the first count are queued, the rest spare
  unsigned count = 0;
};
