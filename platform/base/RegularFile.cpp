#include "platform/base/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

RegularFile::~RegularFile() {
  if (descriptor >= 0) close(descriptor);
}

RegularFile::Result RegularFile::Open(const char* path) {
  // Reads of a regular file never wait, with or without O_NONBLOCK: the flag
  // only keeps the open of a FIFO from waiting.
  const int opened = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (opened < 0) return errno == ENOENT || errno == ENOTDIR ? Result::Missing : Result::Failed;
  struct stat status;
  if (fstat(opened, &status) != 0) {
    const int reason = errno;
    close(opened);
    errno = reason;
    return Result::Failed;
  }
  if (!S_ISREG(status.st_mode)) {
    close(opened);
    return Result::NotRegular;
  }
  descriptor = opened;
  size = static_cast<uint64_t>(status.st_size);
  return Result::Opened;
}

std::FILE* RegularFile::ReleaseToStream(const char* mode) {
  std::FILE* stream = fdopen(descriptor, mode);
  if (stream != nullptr) descriptor = -1;
  return stream;
}
