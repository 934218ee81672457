/*
 * Runs the work on a second thread, waits on a mutex-guarded flag, and offers a FIFO opener that
 * can serve as the release call.
 */
#include "support/Deadline.h"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

bool FinishesWithin(std::chrono::milliseconds limit, const std::function<void()>& work,
                    const std::function<void()>& release) {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::thread worker([&] {
    work();
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    ended.notify_one();
  });
  std::unique_lock<std::mutex> lock(mutex);
  // Settled before any release, so work that only a release ends still counts as late.
  const bool inTime = ended.wait_for(lock, limit, [&] { return done; });
  while (!done) {
    lock.unlock();
    release();
    lock.lock();
    ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
  }
  lock.unlock();
  worker.join();
  return inTime;
}

void OpenFifoForWriting(const std::string& path) {
  // With no reader yet, O_NONBLOCK makes this fail at once instead of blocking, so an early call
  // can be repeated.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
}
