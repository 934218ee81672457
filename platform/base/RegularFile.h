// Opening a file that another file names. The name may point at anything: only
// a regular file is opened, and never with a wait (opening a FIFO that has no
// writer would wait for one for ever).
#pragma once

#include <cstdint>
#include <cstdio>

class RegularFile {
 public:
  enum class Result { Opened, Missing, NotRegular, Failed };

  RegularFile() = default;
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens path for reading, once. After Failed, errno tells why.
  Result Open(const char* path);
  // A stream of the C runtime that takes the descriptor over, or NULL (the
  // descriptor then stays here).
  std::FILE* ReleaseToStream(const char* mode);

  int GetDescriptor() const { return descriptor; }
  // The size the file states when opened.
  uint64_t GetSize() const { return size; }

 private:
  int descriptor = -1;
  uint64_t size = 0;
};
