/*
 * Reads a binary file front to back while keeping count of the bytes left. Open measures the file
 * and sets that count; Read and Skip lower it after each success, and CheckBacked compares a
 * planned array with it. Open must therefore come first, and the log scope must outlive the
 * reader, which keeps only a reference to it.
 */
#include "models/Cal3DReader.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr char kLogSource[] = "modelcal3d";
constexpr int32_t kFirstVersion = 700;
constexpr int32_t kLastVersion = 799;
}  // namespace

HRESULT Cal3DReader::Open(const String& fileName, const char* magic) {
  name = fileName;
  if (scope.CheckResult("-", TS_AT, file.Open(fileName, "rb")) < 0) return TSE_SUBFUNCTION;

  FILE* stream = file.GetStream();
  // Stays 0 when the size cannot be found, so the header read below fails as an early end of file.
  remaining = 0;
  if (std::fseek(stream, 0, SEEK_END) == 0) {
    long size = std::ftell(stream);
    if (size > 0) remaining = static_cast<uint64_t>(size);
  }
  std::rewind(stream);

  char token[4];
  if (Read(token, sizeof token) < 0) return TSE_SUBFUNCTION;
  // The fourth byte must be zero: the token is three letters and a terminator.
  if (std::memcmp(token, magic, 3) != 0 || token[3] != 0) {
    return Fail("Invalid File Format ('Invalid Magic Token')");
  }
  int32_t version = 0;
  if (Read(&version, sizeof version) < 0) return TSE_SUBFUNCTION;
  if (version < kFirstVersion || version > kLastVersion) {
    String text(name);
    text.Append(" : FileVersion=").AppendNumber(static_cast<int>(version)).Append(", not in [700,799]; try to load");
    scope.Log(LogType::Warning, text, TS_AT);
  }
  return S_OK;
}

HRESULT Cal3DReader::Read(void* data, size_t bytes) {
  if (bytes == 0) return S_OK;
  if (bytes > remaining || std::fread(data, 1, bytes, file.GetStream()) != bytes) return EndOfFile();
  remaining -= bytes;
  return S_OK;
}

HRESULT Cal3DReader::Skip(uint64_t bytes) {
  if (bytes > remaining || std::fseek(file.GetStream(), static_cast<long>(bytes), SEEK_CUR) != 0) return EndOfFile();
  remaining -= bytes;
  return S_OK;
}

HRESULT Cal3DReader::CheckBacked(uint64_t count, uint64_t recordBytes) {
  // Dividing avoids an overflowing product: with 100 bytes left and 32-byte records, 100 / 32 = 3,
  // so a count of 3 passes and 4 fails.
  if (recordBytes != 0 && count > remaining / recordBytes) return EndOfFile();
  return S_OK;
}

HRESULT Cal3DReader::OutOfMemory() { return scope.Fail("Not Enough Memory", TS_AT, E_OUTOFMEMORY); }

HRESULT Cal3DReader::Fail(const String& message) {
  String text(name);
  text.Append(" : ").Append(message);
  scope.Log(LogType::Error, text, TS_AT);
  return E_FAIL;
}

void Cal3DReader::Warn(const String& message) {
  String text(name);
  text.Append(" : ").Append(message);
  scope.Log(LogType::Warning, text, TS_AT);
}

HRESULT Cal3DReader::EndOfFile() { return scope.Fail("Unexpected End Of File", TS_AT, E_FAIL); }
