// One stream of the C runtime. Readers use the stream directly; a file opened
// only to be read must be a regular file.
#pragma once

#include <cstdio>

#include "core/String.h"
#include "platform/base/WinTypes.h"

class File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  HRESULT Open(const String& name, const String& mode);
  int Close();
  File& Write(const String& text);

  bool IsOpen() const { return stream != nullptr; }
  FILE* GetStream() const { return stream; }

 private:
  FILE* stream = nullptr;
};
