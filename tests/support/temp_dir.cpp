#include "support/temp_dir.h"

#include <linux/magic.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "support/run_program.h"

namespace vimba::test {

namespace {

// /dev/shm when it is a tmpfs this process may write in, and where a test
// may run a program it made there (a stand-in encoder): not mounted noexec.
std::string MemoryParent() {
  struct statfs fs {};
  struct statvfs vfs {};
  if (statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && statvfs("/dev/shm", &vfs) == 0 &&
      (vfs.f_flag & ST_NOEXEC) == 0 && access("/dev/shm", W_OK | X_OK) == 0) {
    return "/dev/shm";
  }
  return "/tmp";
}

}  // namespace

TempDir::TempDir() : TempDir("/tmp") {}

TempDir::TempDir(const std::string& parent) : path_(parent + "/vimba-test-XXXXXX") {
  if (!mkdtemp(path_.data())) throw std::runtime_error("mkdtemp failed in " + parent);
}

TempDir::~TempDir() {
  // What a failed test left running in it goes first: a program past its
  // patience's children, a stand-in encoder, a stopped one.
  for (int pid : ProcessesWorkingIn(path_)) {
    if (pid != getpid()) kill(pid, SIGKILL);
  }
  std::error_code error;  // what cannot be removed stays; a destructor does not throw
  std::filesystem::remove_all(path_, error);
}

MemoryTempDir::MemoryTempDir() : TempDir(MemoryParent()) {}

}  // namespace vimba::test
