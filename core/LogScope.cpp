/*
 * Builds each log entry as one string and sends it to standard output, to log.txt and to the
 * debugger. The result checks turn a failing HRESULT into an error entry and, like direct reports,
 * end in Log, which opens the file on first use. The file object and the opening flag are shared
 * by all scopes.
 */
#include "core/LogScope.h"

#include <cstdio>
#include <ctime>

#include "core/File.h"
#include "core/IObject.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/ErrorNames.h"

namespace {

// Never destroyed, so entries written while statics are torn down still
// work; the C runtime flushes the open stream at exit.
File& LogFile() {
  static File* file = new File();
  return *file;
}

// Set while "log.txt" is being opened, so that the report of a failed
// opening does not try to open it again from within itself.
bool openingLogFile = false;

// A failed opening is itself reported through Log, and that text reaches only the console and the
// debugger. As the file stays closed, the next entry tries again.
void OpenLogFileOnce() {
  if (LogFile().IsOpen() || openingLogFile) return;
  openingLogFile = true;
  LogFile().Open("log.txt", "w+t");
  openingLogFile = false;
}

String TimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return String(text);
}

}  // namespace

LogScope::LogScope(IObject* owner, const String& functionName)
    : owner(owner), copiedName(functionName), functionName(copiedName.GetText()) {}

HRESULT LogScope::Log(LogType type, const String& message, const char* sourceFile, unsigned sourceLine) {
  OpenLogFileOnce();
  const bool problem = type != LogType::Info;

  // With an owner of class TSCore and the name Init(), the entry begins [TSCore::Init()]; without
  // an owner the class name and the colons are left out.
  String entry;
  if (problem) entry.Append('\n');
  entry.Append("[");
  if (owner) entry.Append(owner->GetClassName()).Append("::");
  entry.Append(functionName).Append("] ");
  if (type == LogType::Warning) entry.Append("Warning : \"");
  if (type == LogType::Error) entry.Append("Error : \"");
  entry.Append(message);
  if (problem) {
    entry.Append("\"\nAt ").Append(TimeOfDay()).Append(", See : \"").Append(sourceFile);
    entry.Append("\" at line ").AppendNumber(sourceLine).Append("\n\n");
  } else {
    entry.Append('\n');
  }

  std::fputs(entry.GetText(), stdout);
  LogFile().Write(entry);
  OutputDebugStringA(entry.GetText());
  if (problem) {
    String jump(sourceFile);
    jump.Append("(").AppendNumber(sourceLine).Append(") : DOUBLE-CLICK HERE TO GO AND SEE !!!\n\n");
    OutputDebugStringA(jump.GetText());
  }
  return S_OK;
}

HRESULT LogScope::CheckResult(const char* message, const char* sourceFile, unsigned sourceLine, HRESULT hr) {
  // Success codes, S_FALSE included, pass unchanged. A failure comes back as E_FAIL, so the
  // original code survives only in the logged text.
  if (hr >= 0) return hr;
  char code[16];
  std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
  String text("Called function return ");
  text.Append(DXGetErrorString9(hr)).Append(" (0x").Append(code).Append("), Msg : '").Append(message).Append("'");
  Log(LogType::Error, text, sourceFile, sourceLine);
  return E_FAIL;
}

HRESULT LogScope::CheckResult(const String& message, const char* sourceFile, unsigned sourceLine, HRESULT hr) {
  return CheckResult(message.GetText(), sourceFile, sourceLine, hr);
}

HRESULT LogScope::Fail(const char* message, const char* sourceFile, unsigned sourceLine, HRESULT hr) {
  // The check's result is dropped: TSE_SUBFUNCTION is returned even for a successful hr, which
  // logs nothing.
  CheckResult(message, sourceFile, sourceLine, hr);
  return TSE_SUBFUNCTION;
}

HRESULT LogScope::Fail(const String& message, const char* sourceFile, unsigned sourceLine, HRESULT hr) {
  return Fail(message.GetText(), sourceFile, sourceLine, hr);
}
