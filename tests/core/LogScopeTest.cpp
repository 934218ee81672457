/*
 * Checks what a LogScope writes and returns, and where each entry goes: stdout, the debugger
 * output that LogCapture collects, and log.txt. Most tests capture both outputs in this process,
 * write through a scope and compare the text. The log file can only be watched from a program's
 * start, so two tests run their statements in a child process, inside a directory that
 * FreshProgram shares between parent and child. The last test uses File directly, including the
 * error entry that a failed Open writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "core/File.h"
#include "core/LogScope.h"
#include "core/ObjectImpl.h"
#include "support/AllocationCounter.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

constexpr char kLogSource[] = "tscore";

// Supplies the class name that turns a scope's "[Init()]" into "[TSCore::Init()]".
class Owner final : public ObjectImpl<Owner> {
 public:
  const String& GetClassName() override { return PermanentClassName(name, "TSCore"); }

 private:
  static const String* name;
};
const String* Owner::name = nullptr;

// Entries carry the time of day; tests compare them with it blanked out.
std::string WithoutTime(std::string text) {
  for (size_t at = text.find("\nAt "); at != std::string::npos; at = text.find("\nAt ", at + 1)) {
    // "\nAt " takes 4 characters and the time 8, so the ", " that follows a time sits at + 12. The
    // replacement is also 8 long, so later positions stay valid.
    if (text.compare(at + 12, 2, ", ") == 0) text.replace(at + 4, 8, "hh:mm:ss");
  }
  return text;
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent needs
// another one proving that the file was written.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(LogScopeTest, EntryFormats) {
  Owner owner;
  struct Case {
    IObject* owner;
    const char* function;
    LogType type;
    const char* message;
    std::string entry;
    // Expected in the debugger output only, after the entry itself; stdout must end without it.
    std::string jumpLine;
  };
  const Case cases[] = {
      {nullptr, "main()", LogType::Info, "EOF", "[main()] EOF\n", ""},
      {&owner, "Init()", LogType::Info, "Hello", "[TSCore::Init()] Hello\n", ""},
      {&owner, "Init()", LogType::Warning, "Careful",
       "\n[TSCore::Init()] Warning : \"Careful\"\nAt hh:mm:ss, See : \"tscore\" at line 42\n\n",
       "tscore(42) : DOUBLE-CLICK HERE TO GO AND SEE !!!\n\n"},
      {nullptr, "CreateCore()", LogType::Error, "Broken",
       "\n[CreateCore()] Error : \"Broken\"\nAt hh:mm:ss, See : \"tscore\" at line 42\n\n",
       "tscore(42) : DOUBLE-CLICK HERE TO GO AND SEE !!!\n\n"},
  };
  for (const Case& c : cases) {
    LogCapture debugger;
    // Google Test allows one stdout capture at a time, so each CaptureStdout needs its
    // GetCapturedStdout before the next one starts.
    testing::internal::CaptureStdout();
    LogScope scope(c.owner, c.function);
    EXPECT_EQ(scope.Log(c.type, c.message, kLogSource, 42), S_OK);
    EXPECT_EQ(WithoutTime(testing::internal::GetCapturedStdout()), c.entry);
    EXPECT_EQ(WithoutTime(debugger.Text()), c.entry + c.jumpLine);
  }
}

TEST(LogScopeTest, MessagesAreNeverFormats) {
  LogCapture debugger;
  testing::internal::CaptureStdout();
  // Were the message used as a printf format, %s and %d would read arguments that were not passed
  // and %n would write through one.
  LogScope(nullptr, "f()").Log(LogType::Info, "100%s %d %n", TS_AT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[f()] 100%s %d %n\n");
  EXPECT_TRUE(debugger.Contains("100%s %d %n"));
}

// Every engine function opens a scope, mostly without writing: one named by a
// literal costs no allocation. A name given as a String may end before the
// scope, so it is copied.
TEST(LogScopeTest, AScopeNamedByALiteralAllocatesNothing) {
  // Earlier tests in this process have allocated too, so only the difference counts.
  const std::size_t before = AllocationCount();
  {
    LogScope scope(nullptr, "Render()");
    EXPECT_EQ(scope.CheckResult("-", TS_AT, S_OK), S_OK);
  }
  EXPECT_EQ(AllocationCount() - before, 0u);

  // Capturing starts only after the count has been compared, so nothing it allocates can spoil the
  // result.
  LogCapture debugger;
  testing::internal::CaptureStdout();
  LogScope scope(nullptr, String("Temporary()"));  // the String ends here
  scope.Log(LogType::Info, "still named", TS_AT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Temporary()] still named\n");
}

TEST(LogScopeTest, CheckResult) {
  struct Case {
    HRESULT hr;
    // Success codes come back unchanged, while each failure is logged with its own code and comes
    // back as E_FAIL. S_FALSE is a success although it is not zero, so failure means a negative
    // value, not one that differs from S_OK.
    HRESULT returned;
    const char* logged;  // nullptr: nothing written
  };
  const Case cases[] = {
      {S_OK, S_OK, nullptr},
      {S_FALSE, S_FALSE, nullptr},
      {E_INVALIDARG, E_FAIL, "Called function return E_INVALIDARG (0x80070057), Msg : 'Invalid Call/Param'"},
      {TSE_SUBFUNCTION, E_FAIL, "Called function return TSE_SUBFUNCTION (0x87654321), Msg : 'Invalid Call/Param'"},
      {D3DERR_DEVICELOST, E_FAIL, "Called function return D3DERR_DEVICELOST (0x88760868), Msg : 'Invalid Call/Param'"},
      {MakeHResult(0x80001234u), E_FAIL, "Called function return Unknown (0x80001234), Msg : 'Invalid Call/Param'"},
  };
  for (const Case& c : cases) {
    LogCapture debugger;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LogScope(nullptr, "DetachManager()").CheckResult("Invalid Call/Param", TS_AT, c.hr), c.returned);
    // The text is dropped, but the capture has to end even when nothing was logged, or the next
    // case could not start its own.
    testing::internal::GetCapturedStdout();
    if (c.logged) {
      // The closing quote pins the end of the message, so extra text after Msg would fail the
      // case.
      EXPECT_TRUE(debugger.Contains(std::string("Error : \"") + c.logged + "\"")) << debugger.Text();
    } else {
      EXPECT_EQ(debugger.Text(), "");
    }
  }
}

// A failure is reported once at each level it passes: the inner scope names the real code, and the
// outer one only says that a called function failed.
TEST(LogScopeTest, OneErrorEntryPerLevel) {
  LogCapture debugger;
  testing::internal::CaptureStdout();
  Owner owner;
  LogScope inner(&owner, "DetachManager()");
  // CheckResult logs E_INVALIDARG and returns E_FAIL, which is negative, so hr becomes
  // TSE_SUBFUNCTION, the code the outer scope then reports.
  HRESULT hr = inner.CheckResult("Invalid Call/Param", TS_AT, E_INVALIDARG) < 0 ? TSE_SUBFUNCTION : S_OK;
  LogScope outer(nullptr, "main()");
  EXPECT_EQ(outer.CheckResult("-", TS_AT, hr), E_FAIL);
  testing::internal::GetCapturedStdout();
  const std::string& text = debugger.Text();
  size_t first = text.find("[TSCore::DetachManager()] Error : \"Called function return E_INVALIDARG");
  size_t second = text.find("[main()] Error : \"Called function return TSE_SUBFUNCTION (0x87654321), Msg : '-'");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

// The log file is opened by a program's first entry and stays open until it
// ends, so what a program's start does is watched in a fresh program: the
// threadsafe death test runs the test again from its start in a new process.
// That process works in the directory the first one made, which it finds
// through the environment, so the first one can read what it left.
class FreshProgram {
 public:
  FreshProgram() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child inherits the environment, so finding the variable means that this is the child and
    // the directory already exists.
    if (const char* inherited = std::getenv(kDirectoryVariable)) {
      path = inherited;
    } else {
      own.emplace();
      path = own->Path();
      setenv(kDirectoryVariable, path.c_str(), 1);
    }
    // log.txt is opened by a relative name, so the working directory decides where it lands. The
    // old one is kept for the destructor.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(path);
  }
  ~FreshProgram() {
    // This body runs before the members are destroyed, so the process has left the directory by
    // the time own goes. Clearing the variable lets the next FreshProgram in this process make a
    // directory of its own. The child leaves through std::exit, which skips this destructor.
    std::filesystem::current_path(previous);
    unsetenv(kDirectoryVariable);
  }
  FreshProgram(const FreshProgram&) = delete;
  FreshProgram& operator=(const FreshProgram&) = delete;

  std::string File(const std::string& name) const { return path + "/" + name; }

 private:
  static constexpr char kDirectoryVariable[] = "TS_LOG_TEST_DIRECTORY";
  std::optional<TempDir> own;  // made by the first process only
  std::string path;
  std::filesystem::path previous;
};

TEST(LogScopeTest, LogFileIsCreatedByTheFirstEntryAndTruncatedByTheNextRun) {
  FreshProgram program;
  {
    // The block closes the stream, so the old contents are on disk before the statement below
    // runs. The child repeats this write before its first entry.
    std::ofstream previousRun(program.File("log.txt"));
    previousRun << "old contents of an earlier run\n";
  }
  // The parent waits here until the child has exited, so the file is complete when it is read
  // below. The empty pattern accepts whatever the child prints to stderr.
  EXPECT_EXIT(
      {
        LogScope(nullptr, "main()").Log(LogType::Info, "EOF", TS_AT);
        LogScope(nullptr, "main()").Log(LogType::Error, "Bad", TS_AT);
        std::exit(0);  // the runtime flushes the log file at exit
      },
      testing::ExitedWithCode(0), "");
  std::string content = WithoutTime(ReadFile(program.File("log.txt")));
  // The Info entry ends with one newline and the Error entry starts with another, which gives the
  // blank line between them.
  EXPECT_THAT(content, testing::StartsWith("[main()] EOF\n\n[main()] Error : \"Bad\"\nAt hh:mm:ss, See : \"tscore\""));
  EXPECT_EQ(content.find("old contents"), std::string::npos);
}

TEST(LogScopeTest, UnwritableLogFileStillReachesConsoleAndDebugger) {
  FreshProgram program;
  // The child runs this line again; create_directory on an existing directory returns false and
  // does not throw.
  std::filesystem::create_directory(program.File("log.txt"));  // fopen of a directory fails
  // Expectations that fail in the child would not fail the parent's test, so the child folds its
  // findings into the exit code: 0 only if the failure was reported and both entries reached the
  // console.
  EXPECT_EXIT(
      {
        LogCapture debugger;
        testing::internal::CaptureStdout();
        LogScope(nullptr, "main()").Log(LogType::Info, "first", TS_AT);
        LogScope(nullptr, "main()").Log(LogType::Info, "second", TS_AT);
        std::string console = testing::internal::GetCapturedStdout();
        bool reported = debugger.Count("File 'log.txt' not found") >= 1;
        bool delivered = console.find("[main()] first\n") != std::string::npos &&
                         console.find("[main()] second\n") != std::string::npos;
        std::exit(reported && delivered ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FileTest, OpenCloseWrite) {
  TempDir directory;
  File file;
  // Closing or writing a File that was never opened does no harm: Close returns 0 and the text is
  // dropped.
  EXPECT_EQ(file.Close(), 0);
  file.Write("ignored while closed");
  ASSERT_EQ(file.Open(directory.File("a.txt").c_str(), "w"), S_OK);
  file.Write("abc");
  LogCapture debugger;
  testing::internal::CaptureStdout();
  // Opened while a.txt is still open: the old stream is closed even though the new one fails,
  // which leaves the File closed.
  EXPECT_EQ(file.Open(directory.File("missing/b.txt").c_str(), "r"), E_FAIL);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(debugger.Count("Error : \"File '"), 1);
  EXPECT_TRUE(debugger.Contains("[File::Open()] Error : \"File '" + directory.File("missing/b.txt") + "' not found\""));
  EXPECT_TRUE(debugger.Contains("See : \"file\""));
  EXPECT_EQ(ReadFile(directory.File("a.txt")), "abc");  // the first stream was closed, so flushed
}

}  // namespace
