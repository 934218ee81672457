/*
 * Builds shell command lines, runs them with std::system and turns the status into a bool or gtest
 * failures.
 */
#include "XvfbRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

bool HasProgram(const char* name) {
  std::string command = std::string("command -v ") + name + " > /dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

void RunUnderXvfb(const char* childSwitch, const char* testName, int screenDepth) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(length, 0);
  // readlink adds no terminator; the size passed above leaves room for it.
  self[length] = '\0';
  // The shell keeps inherited ASAN_OPTIONS in front: verbosity=1 becomes
  // verbosity=1:detect_leaks=0.
  std::string command = std::string(childSwitch) +
                        "=1 SDL_VIDEODRIVER=x11 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 "
                        "xvfb-run -a -s '-screen 0 1024x768x" +
                        std::to_string(screenDepth) + "' '" + self + "' --gtest_filter=" + testName;
  int status = std::system(command.c_str());
  // WEXITSTATUS is meaningful only after a normal exit, so this check comes first.
  ASSERT_TRUE(WIFEXITED(status)) << "the run under Xvfb was killed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the run under Xvfb failed";
}
