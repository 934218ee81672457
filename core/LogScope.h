// The engine's one way of reporting: every engine function opens a LogScope
// and writes its entries, and checks every result, through it.
#pragma once

#include "core/String.h"
#include "platform/base/WinTypes.h"

class IObject;

enum class LogType { Info = 0, Warning = 1, Error = 2 };

// The call site of an entry: each source file names itself in kLogSource.
#define TS_AT kLogSource, __LINE__

class LogScope {
 public:
  LogScope(IObject* owner, const String& functionName);
  // The common case, a name given as a literal: copied once.
  LogScope(IObject* owner, const char* functionName);

  HRESULT Log(LogType type, const String& message, const char* sourceFile, unsigned sourceLine);
  HRESULT CheckResult(const char* message, const char* sourceFile, unsigned sourceLine, HRESULT hr);
  HRESULT CheckResult(const String& message, const char* sourceFile, unsigned sourceLine, HRESULT hr);

 private:
  IObject* owner;
  String functionName;
};
