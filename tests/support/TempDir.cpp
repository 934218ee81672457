/*
 * Creates a uniquely named directory and removes it at the end, aborting where a test could not go
 * on.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessaront-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path = pattern;
}

TempDir::~TempDir() {
  // Leaves the directory before it is removed.
  if (!previous.empty() && chdir(previous.c_str()) != 0) std::abort();
  // Taking an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void TempDir::Enter() {
  previous = std::filesystem::current_path().string();
  if (chdir(path.c_str()) != 0) std::abort();
}
