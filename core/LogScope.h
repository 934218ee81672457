// The engine's one way of reporting: every engine function opens a LogScope
// and writes its entries, and checks every result, through it.
#pragma once

#include <cstddef>

#include "core/String.h"
#include "platform/base/WinTypes.h"

class IObject;

enum class LogType { Info = 0, Warning = 1, Error = 2 };

// The call site of an entry: each source file names itself in kLogSource.
#define TS_AT kLogSource, __LINE__

class LogScope {
 public:
  // The common case, a name given as a literal, which outlives the scope: it
  // is only pointed to, so opening a scope allocates nothing.
  template <std::size_t N>
  LogScope(IObject* owner, const char (&functionName)[N]) : owner(owner), functionName(functionName) {}
  // Any other name is copied, since it may end before the scope does.
  LogScope(IObject* owner, const String& functionName);
  LogScope(const LogScope&) = delete;
  LogScope& operator=(const LogScope&) = delete;

  HRESULT Log(LogType type, const String& message, const char* sourceFile, unsigned sourceLine);
  HRESULT CheckResult(const char* message, const char* sourceFile, unsigned sourceLine, HRESULT hr);
  HRESULT CheckResult(const String& message, const char* sourceFile, unsigned sourceLine, HRESULT hr);
  // A guard's failing case: CheckResult, then the TSE_SUBFUNCTION the caller returns.
  HRESULT Fail(const char* message, const char* sourceFile, unsigned sourceLine, HRESULT hr);
  HRESULT Fail(const String& message, const char* sourceFile, unsigned sourceLine, HRESULT hr);

 private:
  IObject* owner;
  String copiedName;  // the name given as a String; empty for a literal
  const char* functionName;
};
