/*
 * Saves a picture as a new PNG under a name not yet taken, in the first folder that accepts it.
 * ThisRunsScreenshotStart gathers the folders and how the run began, ScreenshotFolders orders
 * them, and SaveScreenshotInFirstFolder tries them in turn through SaveNewScreenshot. Each attempt
 * writes a complete scratch file first and then gives it its final name, so a half-written picture
 * never appears under that name.
 */
#include "platform/present/window_screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/process/quoted.h"
#include "platform/record/screenshot.h"

namespace vimba {

// Two shots of one frame within the same second get the same stem; SaveNewScreenshot's numbering
// keeps them apart.
std::string ScreenshotStem(const std::tm& when, std::uint64_t frame) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
  return std::string("vimba-") + stamp + "-frame" + std::to_string(frame);
}

namespace {

// Puts `from` in place under `to` unless `to` exists. A hard link fails
// instead of replacing, so two screenshots never overwrite each other even
// when they race; file systems without hard links get a check first.
int PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) return 0;
  // These errors mean that a link cannot be made here, so the rename is tried; others, EEXIST
  // among them, go back to the caller.
  if (errno != EPERM && errno != ENOTSUP && errno != EXDEV) return errno;
  if (access(to.c_str(), F_OK) == 0) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

std::string SaveNewScreenshot(const std::string& directory, const std::string& stem,
                              const Picture& picture, std::uint32_t seed, std::uint64_t frame,
                              std::string& error) {
  std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  // The scratch file lies in the target folder so that linking or renaming stays within one file
  // system, and the process id keeps concurrent runs from sharing it.
  std::string scratch = prefix + "." + stem + "." + std::to_string(getpid()) + ".png";
  if (!WriteIndexedPng(scratch, picture, seed, frame, error)) return {};
  std::string placed;
  // Tries stem.png, then stem-2.png up to stem-999.png; only a name already taken leads to the
  // next number.
  for (int n = 1; n < 1000 && placed.empty(); ++n) {
    std::string name = prefix + stem;
    if (n > 1) {
      name += '-';
      name += std::to_string(n);
    }
    name += ".png";
    int failure = PlaceWithoutReplacing(scratch, name);
    if (failure == 0) {
      placed = name;
    } else if (failure != EEXIST) {
      error = std::strerror(failure);
      break;
    }
  }
  if (placed.empty() && error.empty()) error = "too many screenshots of this frame";
  // After a link this drops the second name and the placed file stays; after a rename there is
  // nothing left to remove; after a failure it discards the picture.
  unlink(scratch.c_str());
  return placed;
}

namespace {

// A folder's path without a trailing '/' (the root stays "/").
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// At most the first 64 KB of a small text file: a settings file of the
// user's, which may be anything.
std::string SmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text(64 * 1024, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that cannot be opened reads 0 bytes and gives an empty string, which PicturesFolderIn
  // treats as naming no folder.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return text;
}

// The environment's absolute path wins, then the user-dirs file, then "Pictures" under home.
// Whether the folder exists is not checked here; ScreenshotFolders does that.
std::string PicturesFolder(const std::string& home) {
  std::string named = Environment("XDG_PICTURES_DIR");
  if (!named.empty() && named[0] == '/') return named;
  if (!home.empty()) {
    std::string config = Environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') config = home + "/.config";
    named = PicturesFolderIn(SmallFile(config + "/user-dirs.dirs"), home);
    if (!named.empty()) return named;
    return home + "/Pictures";
  }
  return "";
}

}  // namespace

// The last usable line wins, and an unusable one leaves the earlier result standing. Empty means
// that none was found.
std::string PicturesFolderIn(std::string_view userDirs, const std::string& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::string found;
  while (!userDirs.empty()) {
    std::size_t end = userDirs.find('\n');
    std::string_view line = userDirs.substr(0, end);
    userDirs = end == std::string_view::npos ? std::string_view{} : userDirs.substr(end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.substr(0, kKey.size()) != kKey) continue;
    line.remove_prefix(kKey.size());
    std::size_t close = line.find('"');
    if (close == std::string_view::npos) continue;
    std::string_view value = line.substr(0, close);
    // Testing for the slash keeps "$HOMEWORK" from matching. With home "/home/u", "$HOME/Art"
    // loses its first five characters and gives "/home/u/Art".
    if (value == "$HOME" || value.substr(0, 6) == "$HOME/") {
      if (!home.empty()) found = home + std::string(value.substr(5));
    } else if (!value.empty() && value[0] == '/') {
      found = std::string(value);
    }
  }
  return found;
}

ScreenshotStart ThisRunsScreenshotStart() {
  ScreenshotStart start;
  char cwd[4096];
  start.current = getcwd(cwd, sizeof cwd) ? cwd : ".";
  start.home = Environment("HOME");
  start.pictures = PicturesFolder(start.home);
  start.fromMenu = StartedFromMenu(isatty(STDIN_FILENO) != 0, isatty(STDOUT_FILENO) != 0, start.current, start.home);
  return start;
}

// Holds when neither stream is a terminal and the run began in the home folder. Device and inode
// are compared, so a symbolic link to home counts as home.
bool StartedFromMenu(bool inputIsTerminal, bool outputIsTerminal, const std::string& current,
                     const std::string& home) {
  if (inputIsTerminal || outputIsTerminal || current.empty() || home.empty()) return false;
  struct stat here {}, there {};
  return stat(current.c_str(), &here) == 0 && stat(home.c_str(), &there) == 0 && here.st_dev == there.st_dev &&
         here.st_ino == there.st_ino;
}

// The order is the order of preference. With all folders present, a run from /work gives /work,
// Pictures, home; one from the menu gives Pictures, then home, as the current folder is home and
// repeats are dropped.
std::vector<std::string> ScreenshotFolders(const ScreenshotStart& start) {
  std::vector<std::string> folders;
  auto add = [&folders](const std::string& folder, bool mustExist) {
    const std::string candidate = Trimmed(folder);
    if (candidate.empty() || (mustExist && !IsFolder(candidate))) return;
    for (const std::string& f : folders) {
      if (Trimmed(f) == candidate) return;
    }
    // The current folder is kept as given and unchecked, so if it is unusable, saving there fails
    // with a reason that can be reported.
    folders.push_back(mustExist ? candidate : folder);
  };
  if (start.fromMenu) add(start.pictures, true);
  add(start.current, false);
  add(start.pictures, true);
  add(start.home, true);
  return folders;
}

SavedScreenshot SaveScreenshotInFirstFolder(const std::vector<std::string>& folders, const std::string& stem,
                                            const Picture& picture, std::uint32_t seed, std::uint64_t frame) {
  SavedScreenshot saved;
  for (const std::string& folder : folders) {
    // Fresh for each folder, because SaveNewScreenshot sets its "too many screenshots" message
    // only when the string is still empty.
    std::string error;
    saved.path = SaveNewScreenshot(folder, stem, picture, seed, frame, error);
    // Failures from earlier folders are returned along with the path, so a caller can tell why a
    // preferred folder was passed over.
    if (!saved.path.empty()) return saved;
    if (!saved.failures.empty()) saved.failures += "; ";
    saved.failures.append(Quoted(folder)).append(": ").append(error);
  }
  return saved;
}

}  // namespace vimba
