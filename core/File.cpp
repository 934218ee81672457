/*
 * Wraps one C stream so that closing can be repeated and writing to a closed File does nothing.
 */
#include "core/File.h"

#include "core/LogScope.h"

namespace {
constexpr char kLogSource[] = "file";
}

File::~File() { Close(); }

HRESULT File::Open(const String& name, const String& mode) {
  LogScope scope(nullptr, "File::Open()");
  // The earlier stream goes first, so a failed opening leaves the File closed, not on its old
  // stream.
  Close();
  // glibc ignores the Windows text-mode letter "t" in the mode.
  stream = std::fopen(name.GetText(), mode.GetText());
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
