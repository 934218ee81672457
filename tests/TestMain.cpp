// Every test program runs in a fresh temporary directory of its own, so the
// log.txt it writes and the files it makes never meet another test's.
#include <gtest/gtest.h>

#include "support/TempDir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  TempDir workingDirectory;
  workingDirectory.Enter();
  return RUN_ALL_TESTS();
}
