// A temporary directory, removed with everything in it when destroyed.
#pragma once

#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return path; }
  std::string File(const std::string& name) const { return path + "/" + name; }
  // Makes this directory the current one until destruction.
  void Enter();

 private:
  std::string path;
  std::string previous;
};
