#include "platform/screensaver/install_screensaver.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/process/program_folders.h"
#include "platform/process/quoted.h"
#include "platform/record/output_file.h"
#include "platform/screensaver/screensaver_list.h"

namespace vimba {

namespace {

constexpr const char* kHackName = "Vimba";  // as the settings dialog names "vimba --root"

// Where Debian's XScreenSaver keeps its hacks; the daemon puts it before PATH.
constexpr const char* kHackFolder = "/usr/libexec/xscreensaver";

// XScreenSaver's system defaults (its app-defaults file): Debian's place,
// then where other systems keep it.
constexpr const char* kSystemDefaults[] = {
    "/etc/X11/app-defaults/XScreenSaver",
    "/usr/share/X11/app-defaults/XScreenSaver",
    "/usr/lib/X11/app-defaults/XScreenSaver",
};

// A preferences file is some 30 KB; anything far larger is no such file.
constexpr off_t kLargestFile = 1 << 20;

// A preferences file as read: its text (none when there is no such name),
// whose it is, and the stamp of the file read.
struct PrefsFile {
  std::optional<std::string> text;
  uid_t owner = 0;
  FileStamp stamp;
};

// Reads a regular file of at most kLargestFile bytes. Nothing (and no
// error) when there is no such name; false with a reason when it cannot be
// read, is too large or is not a regular file (a FIFO would block: it is
// opened without waiting and refused).
bool ReadPrefsFile(const std::string& path, PrefsFile& file, std::string& error) {
  file = {};
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    error = std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = fstat(fd, &info) == 0;
  file.owner = info.st_uid;
  file.stamp = StampOf(info);
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (info.st_size > kLargestFile) {
    error = "larger than 1 MB, too large for a preferences file";
    ok = false;
  }
  std::string content;
  char buffer[16384];
  while (ok) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (content.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kLargestFile)) {
      error = "larger than 1 MB, too large for a preferences file";
      ok = false;
    } else {
      content.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  if (ok) file.text = std::move(content);
  return ok;
}

// The user's home folder as XScreenSaver finds it: HOME, else the password
// database's entry. Empty when neither says.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  const passwd* entry = getpwuid(getuid());
  return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The folders the daemon looks for a command in: its hack folder, then PATH.
std::vector<std::string> CommandFolders() {
  std::vector<std::string> folders = {kHackFolder};
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view folder = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    if (!folder.empty()) folders.emplace_back(folder);
  }
  return folders;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

// Characters a word for /bin/sh may hold without quotes.
bool PlainForShell(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("/._+,:@%=-", c) != nullptr;
}

bool WriteAll(int fd, const std::string& text, std::string& error) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int Refuse(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "vimba: %s: cannot add vimba to the screensavers: %s\n",
               Quoted(path).c_str(), why.c_str());
  return 2;
}

}  // namespace

HackCommand ChooseHackCommand(const std::string& self, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::string candidate = folder + "/vimba";
    if (access(candidate.c_str(), X_OK) != 0) continue;
    if (SameFile(candidate, self)) return {"vimba --root", true};
    break;  // the daemon would run that other vimba
  }
  HackCommand hack;
  bool plain = true;
  for (char c : self) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    plain = plain && PlainForShell(c);
  }
  if (plain) {
    hack.command = self;
  } else {
    hack.command = "'";
    for (char c : self) hack.command += c == '\'' ? std::string("'\\''") : std::string(1, c);
    hack.command += "'";
    hack.plainName = false;
  }
  hack.command += " --root";
  return hack;
}

namespace {

// The name of the user `uid`, or its number.
std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry != nullptr && entry->pw_name != nullptr ? entry->pw_name : "uid " + std::to_string(uid);
}

// A path with every symlink and ".." resolved; empty (errno says why) when
// it cannot be.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string resolved = real;
  std::free(real);
  return resolved;
}

// Why the file `path` leads to is not the user's to change, or empty: it
// belongs to another user, or its name (through every symlink, "..", and a
// home that is itself a link, all resolved) is outside the home folder.
std::string NotTheUsers(const std::string& path, const std::string& home, const PrefsFile& file) {
  if (file.text && file.owner != geteuid()) return "it belongs to another user (" + UserName(file.owner) + ")";
  OutputTarget target;
  std::string error;
  if (!CheckOutputTarget(path, target, error)) return error;
  const std::string realHome = RealPath(home);
  if (realHome.empty()) return std::strerror(errno);
  const std::string folder = RealPath(target.directory);
  if (folder.empty()) return std::strerror(errno);
  const bool inside = folder == realHome ||
                      (folder.rfind(realHome, 0) == 0 && (realHome == "/" || folder[realHome.size()] == '/'));
  if (!inside) return "it leads out of the home folder, to " + Quoted(target.path);
  return {};
}

// How often the file is read again when another program changed it while
// the new one was made.
constexpr int kRounds = 3;

}  // namespace

int InstallScreensaver() {
  ScreensaverInstall install;
  install.home = HomeFolder();
  install.self = ExecutablePath();
  install.folders = CommandFolders();
  install.systemDefaults.assign(std::begin(kSystemDefaults), std::end(kSystemDefaults));
  return InstallScreensaver(install);
}

int InstallScreensaver(const ScreensaverInstall& install) {
  const std::string& home = install.home;
  if (home.empty()) return Refuse("~/.xscreensaver", "no home folder (HOME is not set)");
  const std::string path = home + (home.back() == '/' ? "" : "/") + ".xscreensaver";

  std::string error;
  std::optional<std::string> system;
  std::string systemPath;
  for (const std::string& candidate : install.systemDefaults) {
    PrefsFile defaults;
    std::string ignored;
    if (ReadPrefsFile(candidate, defaults, ignored) && defaults.text) {
      system = std::move(defaults.text);
      systemPath = candidate;
      break;
    }
  }
  if (!system) systemPath = "no system defaults";

  if (install.self.empty()) return Refuse(path, "the system does not say where the program is");
  const HackCommand hack = ChooseHackCommand(install.self, install.folders);
  if (hack.command.empty()) {
    return Refuse(path, "the program's own path has a control character in it");
  }

  // Read, add, replace; again from the start when another program changed
  // the file meanwhile, so that its change and the line are both kept.
  PrefsFile user;
  for (int round = 1;; ++round) {
    if (!ReadPrefsFile(path, user, error)) return Refuse(path, error);
    const std::string refused = NotTheUsers(path, home, user);
    if (!refused.empty()) return Refuse(path, refused);
    HackListFiles files;
    if (user.text) files.user = *user.text;
    if (system) files.system = *system;
    files.systemPath = systemPath;
    const HackAdded added = AddHack(files, hack.command, kHackName, !hack.plainName);
    if (added.listed) {
      std::printf("vimba: %s already lists %s (%s)%s; nothing changed\n", Quoted(path).c_str(),
                  kHackName, Quoted(added.listed->command).c_str(),
                  added.listed->enabled ? "" : ", switched off: tick it in xscreensaver-settings");
      return 0;
    }
    OutputFile out;
    if (!out.Create(path, error) || !WriteAll(out.Descriptor(), added.text, error)) {
      return Refuse(path, error);
    }
    if (install.beforeReplace) install.beforeReplace();
    out.ReplaceOnlyIf(user.stamp);
    if (out.Commit(error)) break;
    if (!out.TargetChanged()) return Refuse(path, error);
    if (round == kRounds) {
      return Refuse(path, "another program changed it each time it was read (" + std::to_string(kRounds) +
                              " times), so it is left as that program wrote it");
    }
  }
  if (user.text) {
    std::printf("vimba: added %s to the screensavers in %s\n", Quoted(hack.command).c_str(),
                Quoted(path).c_str());
  } else if (!system) {
    std::printf("vimba: made %s with %s as its screensaver (no system defaults found: "
                "XScreenSaver adds its own after it)\n",
                Quoted(path).c_str(), Quoted(hack.command).c_str());
  } else {
    std::printf("vimba: made %s from %s, with %s at the end of its screensavers\n", Quoted(path).c_str(),
                Quoted(systemPath).c_str(), Quoted(hack.command).c_str());
  }
  std::printf("Pick \"%s\" in xscreensaver-settings; a running XScreenSaver reads the file again "
              "by itself.\n",
              kHackName);
  return 0;
}

}  // namespace vimba
