#include "platform/record/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/process/clock.h"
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
  if (S_ISLNK(mode)) return "a symbolic link";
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
      // The name is whole before a crash handler may see the slot in use.
      std::atomic_signal_fence(std::memory_order_release);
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

// A fresh hidden name beside the final one, ".NAME.XXXXXX" with six random
// letters and digits. The base name is cut so the hidden one stays within
// the file system's limit.
std::string HiddenName(const OutputTarget& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::uint64_t counter = 0;
  std::uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = (static_cast<std::uint64_t>(getpid()) << 32) ^ static_cast<std::uint64_t>(NowNs()) ^ ++counter;
  }
  std::string name = "." + BaseOf(target.path).substr(0, 200) + ".";
  for (int i = 0; i < 6; ++i, bits /= sizeof kLetters - 1) name += kLetters[bits % (sizeof kLetters - 1)];
  return name;
}

// Gives a file a fresh hidden name in `directory`: `place(name)` makes the
// name (false with errno when it cannot), and is tried again with another
// name while the one tried is taken. The name, or empty with a reason.
template <typename Place>
std::string NewHiddenName(const OutputTarget& target, std::string& error, Place place) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = HiddenName(target);
    const std::string full = target.directory + "/" + name;
    RememberHidden(full);  // before the name exists: a crash may come at once
    if (place(name)) return name;
    const int failure = errno;
    ForgetHidden(full);
    if (failure != EEXIST) {
      error = std::strerror(failure);
      return {};
    }
  }
  error = std::strerror(EEXIST);
  return {};
}

mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The new file `fd` takes the place of `old`: its owner and group, where
// this process may give them (root may; a user may give a group they are
// in; else the file stays the user's, as any file they make), then its
// permission bits (after the owner, whose change clears the set-id bits).
bool TakeOwnerAndMode(int fd, const struct stat& old, std::string& error) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    // EINVAL: an owner that this user namespace cannot name.
    if (errno != EPERM && errno != EINVAL) {
      error = std::strerror(errno);
      return false;
    }
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM && errno != EINVAL) {
      error = std::strerror(errno);
      return false;
    }
  }
  if (fchmod(fd, old.st_mode & 07777) != 0) {
    error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace

FileStamp StampOf(const struct stat& info) {
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

bool operator==(const FileStamp& a, const FileStamp& b) {
  auto same = [](const timespec& x, const timespec& y) { return x.tv_sec == y.tv_sec && x.tv_nsec == y.tv_nsec; };
  if (!a.exists || !b.exists) return a.exists == b.exists;
  return a.device == b.device && a.inode == b.inode && a.size == b.size && same(a.modified, b.modified) &&
         same(a.changed, b.changed);
}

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
  targetChanged_ = false;
  expected_.reset();
  if (!CheckOutputTarget(path, target_, error)) return false;
  directory_ = open(target_.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory_ < 0) {
    error = std::strerror(errno);
    return false;
  }
  // Only its owner may read it until Commit gives it its permissions.
  if (unnamed) {
    fd_ = openat(directory_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return true;
    // Without unnamed files in this file system (or kernel), a hidden name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      error = std::strerror(errno);
      Discard();
      return false;
    }
  }
  hidden_ = NewHiddenName(target_, error, [this](const std::string& name) {
    fd_ = openat(directory_, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    return fd_ >= 0;
  });
  if (hidden_.empty()) {
    Discard();
    return false;
  }
  return true;
}

std::uint64_t OutputFile::Size() const {
  struct stat info {};
  if (fd_ < 0 || fstat(fd_, &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

bool OutputFile::Commit(std::string& error) {
  targetChanged_ = false;
  if (fd_ < 0) {
    error = "the file is already closed";
    return false;
  }
  bool ok = fsync(fd_) == 0;
  if (!ok) error = std::strerror(errno);
  // The file it replaces, as the final name has it now.
  const std::string base = BaseOf(target_.path);
  struct stat old {};
  bool replaces = false;
  if (ok) {
    replaces = fstatat(directory_, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!replaces && errno != ENOENT) {
      error = std::strerror(errno);
      ok = false;
    }
  }
  if (ok && expected_ && !(*expected_ == (replaces ? StampOf(old) : FileStamp{}))) {
    error = "another program changed it meanwhile";
    targetChanged_ = true;
    ok = false;
  }
  if (ok && replaces && !S_ISREG(old.st_mode)) {
    error = std::string("it is no longer a regular file (") + KindOf(old.st_mode) + ")";
    ok = false;
  }
  if (ok && replaces) ok = TakeOwnerAndMode(fd_, old, error);
  if (ok && !replaces && fchmod(fd_, NewFileMode()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  // An unnamed file gets a hidden name first: a link cannot replace a file.
  if (ok && hidden_.empty()) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    hidden_ = NewHiddenName(target_, error, [&](const std::string& name) {
      return linkat(AT_FDCWD, self.c_str(), directory_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    });
    ok = !hidden_.empty();
  }
  // Closed before it takes the final name: a file whose close fails
  // replaces nothing.
  const bool closed = close(fd_) == 0;
  if (!closed && ok) {
    error = std::strerror(errno);
    ok = false;
  }
  fd_ = -1;
  if (ok && renameat(directory_, hidden_.c_str(), directory_, base.c_str()) != 0) {
    error = std::strerror(errno);
    ok = false;
  }
  if (ok) {
    ForgetHidden(target_.directory + "/" + hidden_);
    hidden_.clear();
  }
  Discard();
  return ok;
}

void OutputFile::Discard() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!hidden_.empty()) {
    unlinkat(directory_, hidden_.c_str(), 0);
    ForgetHidden(target_.directory + "/" + hidden_);
    hidden_.clear();
  }
  if (directory_ >= 0) close(directory_);
  directory_ = -1;
}

bool CheckOutputFile(const std::string& path, std::string& error) {
  OutputFile probe;
  return probe.Create(path, error);
}

}  // namespace vimba
