#include "core/File.h"

#include <cstring>

#include "core/LogScope.h"
#include "platform/base/RegularFile.h"

namespace {
constexpr char kLogSource[] = "file";

// A file opened to be read is named by a data file or its caller, and the
// name may point at anything (a FIFO, a device, a directory): only regular
// files are read, and that open never waits.
bool IsReadOnly(const String& mode) { return mode.GetText()[0] == 'r' && std::strchr(mode.GetText(), '+') == nullptr; }
}  // namespace

File::~File() { Close(); }

HRESULT File::Open(const String& name, const String& mode) {
  LogScope scope(nullptr, "File::Open()");
  Close();
  // glibc ignores the Windows text-mode letter "t" in the mode.
  if (IsReadOnly(mode)) {
    RegularFile file;
    const RegularFile::Result opened = file.Open(name.GetText());
    if (opened == RegularFile::Result::NotRegular) {
      scope.Log(LogType::Error, String("File '").Append(name).Append("' is not a regular file"), TS_AT);
      return E_FAIL;
    }
    if (opened == RegularFile::Result::Opened) stream = file.ReleaseToStream(mode.GetText());
  } else {
    stream = std::fopen(name.GetText(), mode.GetText());
  }
  if (stream) return S_OK;
  scope.Log(LogType::Error, String("File '").Append(name).Append("' not found"), TS_AT);
  return E_FAIL;
}

int File::Close() {
  if (stream == nullptr) return 0;
  int result = std::fclose(stream);
  stream = nullptr;
  return result;
}

File& File::Write(const String& text) {
  if (stream) std::fwrite(text.GetText(), 1, text.GetLength(), stream);
  return *this;
}
