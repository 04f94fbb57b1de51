#include "platform/record/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/process/exit_hooks.h"

namespace vimba {

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on symlinks in a path

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

// The name that `path` leads to through its symlinks, whether or not a file
// has that name. False with a reason.
bool FollowLinks(const std::string& path, std::string& name, std::string& error) {
  name = path;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(name.c_str(), &info) != 0) {
      if (errno == ENOENT) return true;
      error = std::strerror(errno);
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    if (hops == kMaxLinks) {
      error = std::strerror(ELOOP);
      return false;
    }
    std::vector<char> link(PATH_MAX + 1);
    ssize_t n = readlink(name.c_str(), link.data(), link.size() - 1);
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    std::string to(link.data(), static_cast<std::size_t>(n));
    if (to.front() == '/') {
      name = std::move(to);
    } else {
      std::string joined = DirectoryOf(name);
      joined += '/';
      joined += to;
      name = std::move(joined);
    }
  }
}

// The hidden names that exist for the moment, so that a crash can remove
// them with async-signal-safe calls. Unnamed files need no such care.
constexpr std::size_t kHiddenSlots = 4;
std::array<std::array<char, PATH_MAX>, kHiddenSlots> hiddenNames{};
volatile std::sig_atomic_t hiddenInUse[kHiddenSlots] = {};
bool crashHookAdded = false;

void RemoveHiddenNamesNow() {
  for (std::size_t i = 0; i < kHiddenSlots; ++i) {
    if (hiddenInUse[i]) unlink(hiddenNames[i].data());
  }
}

void RememberHidden(const std::string& name) {
  if (!crashHookAdded) {
    AddCrashHook(RemoveHiddenNamesNow);
    crashHookAdded = true;
  }
  if (name.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < kHiddenSlots; ++i) {
    if (!hiddenInUse[i]) {
      std::memcpy(hiddenNames[i].data(), name.c_str(), name.size() + 1);
      hiddenInUse[i] = 1;
      return;
    }
  }
}

void ForgetHidden(const std::string& name) {
  for (std::size_t i = 0; i < kHiddenSlots; ++i) {
    if (hiddenInUse[i] && name == hiddenNames[i].data()) hiddenInUse[i] = 0;
  }
}

// A hidden name beside the final one, as a pattern for mkostemp. The base
// name is cut so the hidden one stays within the file system's limit.
std::string HiddenPattern(const OutputTarget& target) {
  return target.directory + "/." + BaseOf(target.path).substr(0, 200) + ".XXXXXX";
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Links the unnamed file `fd` in under a new hidden name.
bool LinkHidden(int fd, const OutputTarget& target, std::string& hidden, std::string& error) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  std::string pattern = HiddenPattern(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A name from a file mkostemp makes and that is removed again at once:
    // the link takes its place under the same name.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int probe = mkostemp(name.data(), O_CLOEXEC);
    if (probe < 0) {
      error = std::strerror(errno);
      return false;
    }
    close(probe);
    unlink(name.data());
    hidden = name.data();
    RememberHidden(hidden);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    int failure = errno;
    ForgetHidden(hidden);
    hidden.clear();
    if (failure != EEXIST) {
      error = std::strerror(failure);
      return false;
    }
  }
  error = std::strerror(EEXIST);
  return false;
}

}  // namespace

bool CheckOutputTarget(const std::string& path, OutputTarget& target, std::string& error) {
  struct stat info {};
  bool exists = stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    error = std::strerror(errno);
    return false;
  }
  if (exists && !S_ISREG(info.st_mode)) {
    error = std::string("not a regular file (") + KindOf(info.st_mode) + ")";
    return false;
  }
  std::string name;
  if (!FollowLinks(path, name, error)) return false;
  std::string directory = DirectoryOf(name);
  struct stat folder {};
  if (stat(directory.c_str(), &folder) != 0) {
    error = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(folder.st_mode)) {
    error = std::strerror(ENOTDIR);
    return false;
  }
  // In a sticky directory (such as /tmp) only the file's owner, the
  // directory's owner and root may replace a file.
  uid_t me = geteuid();
  if (exists && (folder.st_mode & S_ISVTX) != 0 && me != 0 && info.st_uid != me && folder.st_uid != me) {
    error = "it belongs to another user and its directory is sticky, so it cannot be replaced";
    return false;
  }
  // A file the user may not write to is not replaced, as rm and mv -i ask
  // before they remove a write-protected file. The test is the one rm makes
  // (effective ids, access lists included), which root passes for any file.
  if (exists && faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
    error = "it is write-protected, so it is not replaced";
    return false;
  }
  target = {name, directory, exists};
  return true;
}

bool SameOutputTarget(const std::string& a, const std::string& b) {
  auto real = [](const std::string& path) {
    std::string name, ignored;
    if (!FollowLinks(path, name, ignored)) return path;
    char* directory = realpath(DirectoryOf(name).c_str(), nullptr);
    if (!directory) return name;
    std::string full = std::string(directory) + "/" + BaseOf(name);
    std::free(directory);
    return full;
  };
  return real(a) == real(b);
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Create(const std::string& path, std::string& error, bool unnamed) {
  Discard();
  if (!CheckOutputTarget(path, target_, error)) return false;
  if (unnamed) {
    fd_ = open(target_.directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return true;
    // Without unnamed files in this file system (or kernel), a hidden name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = std::strerror(errno);
      return false;
    }
  }
  std::string pattern = HiddenPattern(target_);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  hidden_ = name.data();
  RememberHidden(hidden_);
  fchmod(fd_, NewFileMode());  // mkostemp made it 0600
  return true;
}

std::uint64_t OutputFile::Size() const {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool OutputFile::Commit(std::string& error) {
  if (fd_ < 0) {
    error = "the file is already closed";
    return false;
  }
  bool ok = fsync(fd_) == 0;
  if (!ok) error = std::strerror(errno);
  // The permission bits of the file it replaces, as that file has them now.
  struct stat old {};
  if (ok && stat(target_.path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) {
      error = std::string("it is no longer a regular file (") + KindOf(old.st_mode) + ")";
      ok = false;
    } else if (fchmod(fd_, old.st_mode & 07777) != 0) {
      error = std::strerror(errno);
      ok = false;
    }
  }
  // An unnamed file gets a hidden name first: a link cannot replace a file.
  if (ok && hidden_.empty()) ok = LinkHidden(fd_, target_, hidden_, error);
  if (ok && rename(hidden_.c_str(), target_.path.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok) {
    ForgetHidden(hidden_);
    hidden_.clear();
  }
  if (close(fd_) != 0 && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  fd_ = -1;
  if (!ok) Discard();
  return ok;
}

void OutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!hidden_.empty()) {
    unlink(hidden_.c_str());
    ForgetHidden(hidden_);
    hidden_.clear();
  }
}

bool CheckOutputFile(const std::string& path, std::string& error) {
  OutputFile probe;
  return probe.Create(path, error);
}

}  // namespace vimba
