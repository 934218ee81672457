// The reading rules shared by the four Cal3D binary files: exact-size reads,
// the magic and version header, and counts checked against the bytes left
// before they size an allocation or a loop.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/File.h"
#include "core/LogScope.h"
#include "core/String.h"

class Cal3DReader {
 public:
  explicit Cal3DReader(LogScope& scope) : scope(scope) {}
  Cal3DReader(const Cal3DReader&) = delete;
  Cal3DReader& operator=(const Cal3DReader&) = delete;

  // Opens the file and checks its header; magic is the three letters of the
  // file kind. Returns S_OK, E_FAIL for a bad magic, TSE_SUBFUNCTION otherwise.
  HRESULT Open(const String& file, const char* magic);

  // Each returns S_OK or, after logging, TSE_SUBFUNCTION.
  HRESULT Read(void* data, size_t bytes);
  HRESULT Skip(uint64_t bytes);
  // A count of records the rest of the file cannot hold is a file that ends
  // too early: reported now, before anything is allocated for it.
  HRESULT CheckBacked(uint64_t count, uint64_t recordBytes);
  HRESULT OutOfMemory();

  // An Error entry "<file> : <message>"; returns E_FAIL.
  HRESULT Fail(const String& message);
  void Warn(const String& message);

  const String& GetName() const { return name; }

 private:
  HRESULT EndOfFile();

  LogScope& scope;
  File file;
  String name;
  uint64_t remaining = 0;
};
