// A fresh empty directory for one test, removed with all it holds when the
// object goes: on every way out of the test, a failed ASSERT included. A
// process still working in it then (one a failed test left) is killed.
#pragma once

#include <string>

namespace vimba::test {

class TempDir {
 public:
  TempDir();  // on the disk, under /tmp
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 protected:
  explicit TempDir(const std::string& parent);

 private:
  std::string path_;
};

// In memory (under /dev/shm when it is a tmpfs that allows running programs),
// else as TempDir. For tests that time how soon the program ends, or that
// wait for it with a bound: the program syncs its finished files before
// putting them in place, and on a disk busy with other work one sync can
// take seconds, which would time the disk instead of the program.
class MemoryTempDir : public TempDir {
 public:
  MemoryTempDir();
};

}  // namespace vimba::test
