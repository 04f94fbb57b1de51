// Nothing lost, nothing clobbered: the files the program writes, every
// signal that ends it, and peers that stall (the video encoder, a terminal
// that takes no output), run as a user runs it. One table, one row per case
// and display; each row checks the exit status, standard output and standard
// error, the files left (old content byte for byte, new content complete, no
// stray hidden file), the terminal's settings before and after where there
// is a terminal, and that no process outlives the program.
//
// Rows that need a full disk mount a small tmpfs, rows that need another
// user run as nobody, and the row that writes at /dev/null does it in a mount
// namespace of its own; each is skipped where that is impossible.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/record/video_recorder.h"
#include "support/fake_encoders.h"
#include "support/gif_reader.h"
#include "support/png_reader.h"
#include "support/read_watch.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "support/tmux_pane.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a run may take on a loaded machine before it counts as hung.
constexpr std::chrono::milliseconds kPatience{30000};

enum class Shown { Headless, Window, Terminal, StalledTerminal };
enum class StdOut { Pipe, ReaderGone, Full };
// VideoAsRecorded: a complete video with as many frames as the program's
// last line says it recorded.
enum class Left { Old, Gif, Png, Video, VideoAsRecorded, Nothing };

struct FileLeft {
  std::string name;  // in the output folder
  Left left;
  int frames = 0;  // a GIF's exact frame count, when not 0
};

class World;

struct Row {
  std::string name;
  Shown shown;
  std::vector<std::string> args;        // the output folder is "o/"
  std::function<bool(World&)> prepare;    // files, fakes, mounts; false skips the row
  int signal = 0;                       // headless: sent `afterMs` into the animation; else once the picture shows
  int afterMs = 1000;
  std::vector<std::string> keys;        // terminal: tmux keys once the picture shows, a step at a time
  int status = 0;
  std::string out;  // headless: all of standard output (a regex); terminal: a text on the screen
  std::string err;  // all of standard error (a regex); "*": not checked (it is the terminal)
  std::vector<FileLeft> files;
  std::function<void(World&)> also;       // further checks of the row
  int withinMs = 0;         // when not 0: the most ms from the signal to the end
  std::string signalOnErr;  // when set, the signal waits until standard error says this
};

std::string ShellQuoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// What a row's run did.
struct Outcome {
  std::vector<int> statuses;  // one per copy of the program; -1: did not end in time
  std::vector<std::string> outs, errs;
  std::string screen;         // a terminal's screen (or all it was sent) after the end
  std::string settingsBefore, settingsAfter;
  std::string screenModes;    // tmux: "alternate-screen cursor-shown" after the end
  long long endedMs = -1;     // ms from the signal to the end (the first copy's)
};

// One row's world: a working directory with the driver file, the output
// folder "o" in it, and what was there before the run.
class World {
 public:
  World() : dir(temp.path()), out(dir + "/o") {
    fs::create_directory(out);
    std::ofstream(dir + "/SVGA256.BGI", std::ios::binary) << test::GoodDriverBytes();
  }
  ~World() {
    if (mounted_) umount2(out.c_str(), MNT_DETACH);
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- what prepare places -------------------------------------------------
  void Old(const std::string& name, const std::string& content) {
    std::ofstream(out + "/" + name, std::ios::binary) << content;
    old[name] = content;
  }
  void Folder(const std::string& name) {
    fs::create_directory(out + "/" + name);
    kept.insert(name);
  }
  void Fifo(const std::string& name) {
    mkfifo((out + "/" + name).c_str(), 0644);
    kept.insert(name);
  }
  void Link(const std::string& name, const std::string& to) {
    fs::create_symlink(to, out + "/" + name);
    links[name] = to;
  }
  // No driver file in the folder, and a program with none beside it or in
  // its data folder either.
  void NoDriver() {
    fs::remove(dir + "/SVGA256.BGI");
    program = VIMBA_BINARY_WITHOUT_DRIVER;
  }
  // An "ffmpeg" first on the PATH: a shell script with `body`.
  void FakeEncoder(const std::string& body) {
    fs::create_directory(dir + "/bin");
    std::ofstream(dir + "/bin/ffmpeg") << "#!/bin/sh\n" << body << "\n";
    fs::permissions(dir + "/bin/ffmpeg", fs::perms::owner_all);
    path = dir + "/bin:" + std::getenv("PATH");
  }
  // The output folder on a tmpfs of `kilobytes`: a disk that fills.
  bool FullDisk(int kilobytes) {
    std::string options = "size=" + std::to_string(kilobytes) + "k";
    if (mount("tmpfs", out.c_str(), "tmpfs", 0, options.c_str()) != 0) {
      skip = "cannot mount a tmpfs (needs root): " + std::string(std::strerror(errno));
      return false;
    }
    mounted_ = true;
    return true;
  }
  bool Unprivileged() {
    if (geteuid() != 0) {
      skip = "needs root, to run the program as another user";
      return false;
    }
    fs::permissions(dir, fs::perms::all);
    if (!test::ReachableByNobody(program) || !test::ReachableByNobody(dir + "/x")) {
      skip = "nobody cannot reach the program or the working directory";
      return false;
    }
    unprivileged = true;
    return true;
  }
  bool NeedsEncoder() {
    if (VideoEncoderInstalled()) return true;
    skip = "ffmpeg is not installed";
    return false;
  }

  // In memory: a run's end, bounded by kPatience, includes syncing its files.
  const test::MemoryTempDir temp;  // removed after the tmpfs in it is unmounted
  std::string dir, out;
  std::map<std::string, std::string> old;    // regular files and their content before
  std::set<std::string> kept;                // other things placed, to stay as they were
  std::map<std::string, std::string> links;  // symlinks and where they lead
  std::string path;                          // PATH for the program, when set
  std::string program = VIMBA_BINARY;
  StdOut stdOut = StdOut::Pipe;
  int copies = 1;             // the same command run this many times at once, seeds 1, 2, ...
  bool unprivileged = false;  // run as nobody
  bool ownDevices = false;    // run in a mount namespace with a /dev of its own
  std::string skip;

 private:
  bool mounted_ = false;
};

// --- running the program ------------------------------------------------------

// Headless (and the window, which opens nothing here: the rows that use it
// end before any display opens): the program as a child, its standard input
// /dev/null, its output into pipes that this process reads.
Outcome RunDirectly(World& r, const Row& row) {
  // The animation starts once the program has read its driver file.
  std::optional<test::ReadWatch> animating;
  if (row.signal != 0) animating.emplace(test::DriverFileIn(r.dir));
  struct Child {
    pid_t pid = -1;
    int out = -1, err = -1;
    std::string outText, errText;
    int status = -1;
  };
  std::vector<Child> children(static_cast<std::size_t>(r.copies));
  for (std::size_t i = 0; i < children.size(); ++i) {
    std::vector<std::string> args = row.args;
    if (r.copies > 1) args.insert(args.end(), {"--seed", std::to_string(i + 1)});
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
    if (r.stdOut == StdOut::ReaderGone) close(outPipe[0]);  // nobody will read it
    pid_t pid = fork();
    if (pid == 0) {
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);  // crash rows leave no core file among the outputs
      int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      if (r.stdOut == StdOut::Full) {
        int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
      } else {
        dup2(outPipe[1], 1);
      }
      dup2(errPipe[1], 2);
      for (int fd = 3; fd < 64; ++fd) close(fd);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      if (!r.path.empty()) setenv("PATH", r.path.c_str(), 1);
      if (r.unprivileged) {
        constexpr uid_t kNobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(126);
      }
      if (chdir(r.dir.c_str()) != 0) _exit(126);
      std::vector<std::string> command{r.program};
      command.insert(command.end(), args.begin(), args.end());
      if (r.ownDevices) {
        // A /dev of its own with a fresh null device; what the program does
        // to it is noted, and the system's /dev/null is out of its reach.
        std::string script = "mount -t tmpfs tmpfs /dev && mknod -m 666 /dev/null c 1 3 || exit 125\n"
                             "\"$0\" \"$@\"; status=$?\n"
                             "stat -c %F /dev/null > devnull-after\n"
                             "exit $status";
        command.insert(command.begin(), {"unshare", "-m", "sh", "-c", script});
      }
      std::vector<char*> argv;
      argv.reserve(command.size() + 1);
      for (std::string& a : command) argv.push_back(a.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    children[i].pid = pid;
    children[i].out = r.stdOut == StdOut::ReaderGone ? -1 : outPipe[0];
    children[i].err = errPipe[0];
  }

  auto start = Clock::now();
  bool signalled = row.signal == 0;
  std::optional<Clock::time_point> animationStarted;
  Clock::time_point signalledAt{}, firstEnded{};
  Clock::time_point allEnded{};
  for (;;) {
    std::vector<pollfd> fds;
    for (Child& c : children) {
      for (int fd : {c.out, c.err}) {
        if (fd >= 0) fds.push_back({fd, POLLIN, 0});
      }
    }
    if (!fds.empty()) poll(fds.data(), fds.size(), 10);
    for (Child& c : children) {
      for (int* fd : {&c.out, &c.err}) {
        pollfd one{*fd, POLLIN, 0};
        if (*fd < 0 || poll(&one, 1, 0) <= 0) continue;
        char buf[4096];
        ssize_t n = read(*fd, buf, sizeof buf);
        if (n > 0) {
          (fd == &c.out ? c.outText : c.errText).append(buf, static_cast<std::size_t>(n));
        } else {
          close(*fd);
          *fd = -1;
        }
      }
    }
    auto elapsed = Clock::now() - start;
    if (!animationStarted && animating && animating->Read()) animationStarted = Clock::now();
    // A row's signal comes a set time into the animation, or once standard
    // error says what the row waits for; a run that never gets there is
    // signalled all the same, halfway to the end of patience, and fails its
    // checks.
    const bool due = row.signalOnErr.empty()
                         ? animationStarted && Clock::now() - *animationStarted >= std::chrono::milliseconds(row.afterMs)
                         : children[0].errText.find(row.signalOnErr) != std::string::npos;
    if (!signalled && (due || elapsed > kPatience / 2)) {
      for (Child& c : children) kill(c.pid, row.signal);
      signalled = true;
      signalledAt = Clock::now();
    }
    bool running = false;
    for (Child& c : children) {
      int status = 0;
      if (c.pid > 0 && waitpid(c.pid, &status, WNOHANG) == c.pid) {
        c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        c.pid = -1;
        if (&c == &children[0]) firstEnded = Clock::now();
      }
      running = running || c.pid > 0;
    }
    if (!running && allEnded == Clock::time_point{}) allEnded = Clock::now();
    bool pipesOpen = !fds.empty();
    // A process left behind may hold the pipes open: two seconds after the
    // end are enough for the rest of the output.
    if (!running && (!pipesOpen || Clock::now() - allEnded > std::chrono::seconds(2))) break;
    if (elapsed > kPatience) {
      for (Child& c : children) {
        if (c.pid > 0) kill(c.pid, SIGKILL);
      }
    }
  }
  Outcome o;
  if (signalledAt != Clock::time_point{} && firstEnded != Clock::time_point{}) {
    o.endedMs = std::chrono::duration_cast<std::chrono::milliseconds>(firstEnded - signalledAt).count();
  }
  for (Child& c : children) {
    for (int fd : {c.out, c.err}) {
      if (fd >= 0) close(fd);
    }
    o.statuses.push_back(c.status);
    o.outs.push_back(c.outText);
    o.errs.push_back(c.errText);
  }
  return o;
}

// A real terminal: a tmux pane with an interactive shell, as a user has it.
Outcome RunInTmux(World& r, const Row& row, test::TmuxPane& pane) {
  bool stderrOnPane = row.err == "*";
  std::string words;
  for (const std::string& a : row.args) words += " " + ShellQuoted(a);
  if (!r.path.empty()) pane.environment += " PATH=" + ShellQuoted(r.path);
  pane.Start(100, 30, words, r.program, r.dir, stderrOnPane ? "" : r.dir + "/err");
  bool headless = std::find(row.args.begin(), row.args.end(), "none") != row.args.end();
  bool drawing = std::find(row.args.begin(), row.args.end(), "--display") != row.args.end() &&
                 fs::exists(r.dir + "/SVGA256.BGI");
  if (drawing) {
    // The picture is drawn in 24-bit colours; a headless run shows its progress.
    bool shown = test::WaitFor(
        [&] {
          return headless ? pane.CaptureText().find(", frame ") != std::string::npos
                          : pane.CaptureWithColours().find("8;2;") != std::string::npos;
        },
        kPatience);
    EXPECT_TRUE(shown) << "nothing shown; the pane shows:\n" << pane.CaptureText();
    for (const std::string& step : row.keys) {
      pane.SendKeys(step);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // as a person types
    }
    if (!row.signalOnErr.empty()) {
      EXPECT_TRUE(test::WaitFor(
          [&] { return test::ReadWholeFile(r.dir + "/err").find(row.signalOnErr) != std::string::npos; },
          kPatience))
          << "standard error never said '" << row.signalOnErr << "'";
    }
    if (row.signal) {
      EXPECT_TRUE(pane.Signal(std::to_string(row.signal)));
    }
  }
  Outcome o;
  const auto signalledAt = Clock::now();
  o.statuses.push_back(pane.WaitForExit(kPatience));
  if (row.signal) {
    o.endedMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalledAt).count();
  }
  o.outs.emplace_back();
  o.errs.push_back(stderrOnPane ? "" : test::ReadWholeFile(r.dir + "/err"));
  o.screen = pane.CaptureText();
  o.settingsBefore = pane.SettingsBefore();
  o.settingsAfter = pane.SettingsAfter();
  o.screenModes = pane.Tmux("display-message -p -t t '#{alternate_on} #{cursor_flag}'");
  return o;
}

std::string SettingsOf(const std::string& tty) {
  std::string command = "stty -g -F " + tty;
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// The bytes a process has written so far (its write calls), as text.
std::string BytesWritten(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string line; std::getline(io, line);) {
    if (line.rfind("wchar: ", 0) == 0) return line.substr(7);
  }
  return {};
}

// A terminal that stops taking output, like a stalled connection: a
// pseudo-terminal whose other side this process reads only until it has
// answered the program's question (the device attributes, as every
// terminal does), and then not again until the program has ended.
Outcome RunOnStalledTerminal(World& r, const Row& row) {
  Outcome o;
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return o;
  }
  std::string tty = ptsname(master);
  winsize size{40, 160, 0, 0};  // a large terminal: a frame is many bytes
  ioctl(master, TIOCSWINSZ, &size);
  int held = open(tty.c_str(), O_RDWR | O_NOCTTY);  // keeps the terminal's settings readable after the end
  o.settingsBefore = SettingsOf(tty);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(tty.c_str(), O_RDWR);
    int err = open((r.dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(err, 2);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    if (chdir(r.dir.c_str()) != 0) _exit(126);
    std::vector<std::string> command{r.program};
    command.insert(command.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string asked;
  const bool answered = test::WaitFor(
      [&] {
        pollfd in{master, POLLIN, 0};
        char buf[4096];
        if (poll(&in, 1, 50) > 0) {
          ssize_t n = read(master, buf, sizeof buf);
          if (n > 0) asked.append(buf, static_cast<std::size_t>(n));
        }
        return asked.find("\x1b[c") != std::string::npos;
      },
      kPatience);
  EXPECT_TRUE(answered) << "the program asked nothing";
  const std::string answer = "\x1b[?62;22c";
  EXPECT_EQ(write(master, answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
  o.screen = asked;
  // Stalled: the terminal holds all the output it can, and the program
  // writes nothing more (no frame, no recording) for half a second.
  std::string written;
  bool stalled = test::WaitFor(
      [&] {
        std::string before = written;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        written = BytesWritten(pid);
        return !written.empty() && written != "0" && written == before;
      },
      kPatience);
  EXPECT_TRUE(stalled) << "the program never stalled";
  kill(pid, row.signal);
  int status = 0;
  bool ended = test::WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, kPatience);
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  o.statuses.push_back(!ended ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  // Everything the terminal was sent, last bytes last.
  fcntl(master, F_SETFL, O_NONBLOCK);
  char buf[65536];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) o.screen.append(buf, static_cast<std::size_t>(n));
  o.settingsAfter = SettingsOf(tty);
  close(held);
  close(master);
  o.outs.emplace_back();
  o.errs.push_back(test::ReadWholeFile(r.dir + "/err"));
  return o;
}

// --- what the files must be ------------------------------------------------------

int VideoFrames(const std::string& file) {
  std::string probe = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                      "stream=nb_read_frames -of csv=p=0 '" + file + "' 2>/dev/null";
  std::FILE* p = popen(probe.c_str(), "r");
  if (!p) return -1;
  char buf[64] = {};
  std::string frames = std::fgets(buf, sizeof buf, p) ? buf : "";
  pclose(p);
  return std::atoi(frames.c_str());
}

// The frames the line "vimba: recorded N frames to ..." names; -1 without one.
int FramesSaidRecorded(const std::string& err) {
  std::smatch said;
  if (!std::regex_search(err, said, std::regex("vimba: recorded ([0-9]+) frames? to "))) return -1;
  return std::stoi(said[1]);
}

void CheckFiles(const World& r, const Row& row, const std::string& err) {
  std::set<std::string> expected;
  for (const auto& [name, content] : r.old) expected.insert(name);
  for (const auto& name : r.kept) expected.insert(name);
  for (const auto& [name, to] : r.links) expected.insert(name);
  for (const FileLeft& f : row.files) {
    std::string path = r.out + "/" + f.name;
    SCOPED_TRACE(f.name);
    switch (f.left) {
      case Left::Old: {
        EXPECT_EQ(test::ReadWholeFile(path), r.old.at(f.name)) << "the old file changed";
        break;
      }
      case Left::Gif: {
        test::ReadGif gif = test::ReadGifFile(path);
        EXPECT_TRUE(gif.ok) << "not a complete GIF";
        if (f.frames > 0) {
          EXPECT_EQ(gif.frames.size(), static_cast<std::size_t>(f.frames));
        } else {
          EXPECT_GT(gif.frames.size(), 0u);
        }
        break;
      }
      case Left::Png:
        EXPECT_EQ(test::ReadPngFile(path).width, 640) << "not a complete PNG";
        break;
      case Left::Video:
        EXPECT_GT(VideoFrames(path), 0) << "not a complete video";
        break;
      case Left::VideoAsRecorded:
        EXPECT_GT(FramesSaidRecorded(err), 0) << err;
        EXPECT_EQ(VideoFrames(path), FramesSaidRecorded(err)) << "not every frame shown is in the video";
        break;
      case Left::Nothing: {
        struct stat info {};
        EXPECT_NE(lstat(path.c_str(), &info), 0) << "a file was left";
        break;
      }
    }
    if (f.left != Left::Nothing) expected.insert(f.name);
  }
  // Nothing else: no hidden temporary file, no core file.
  std::set<std::string> found;
  for (auto it = fs::recursive_directory_iterator(r.out); it != fs::recursive_directory_iterator(); ++it) {
    found.insert(it->path().string().substr(r.out.size() + 1));
  }
  EXPECT_EQ(found, expected);
  for (const auto& [name, to] : r.links) {
    EXPECT_TRUE(fs::is_symlink(r.out + "/" + name)) << name << " is no longer a symlink";
    std::error_code error;
    EXPECT_EQ(fs::read_symlink(r.out + "/" + name, error).string(), to) << name;
  }
  for (const auto& name : r.kept) {
    struct stat info {};
    lstat((r.out + "/" + name).c_str(), &info);
    EXPECT_FALSE(S_ISREG(info.st_mode)) << name << " was replaced by a file";
  }
}

// --- the table ------------------------------------------------------------------

const char kCredits[] = "VIMBA was made by[^]*Koppiekrauw! -----------\n";
const char kNoGraphics[] = "BGI Error: Graphics not initialized \\(use InitGraph\\)\n";
// The line of a driver file found nowhere, as a regex: it names the
// program's folders, which may hold any character.
std::string NoDriverLine() {
  return std::regex_replace(test::DriverNotFoundLine(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}
const std::vector<std::string> kHeadless = {"--display", "none", "--seed", "11"};

std::vector<std::string> Args(std::vector<std::string> more, const std::vector<std::string>& display = kHeadless) {
  more.insert(more.begin(), display.begin(), display.end());
  return more;
}

// One line that names the output and says why, before the animation.
std::string Refused(const std::string& file, const std::string& what, const std::string& why) {
  return "vimba: '" + file + "': " + what + ": " + why + "\n";
}

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const std::string old = "OLD BYTES\n";

  // 1. Graphics cannot open: whatever had the recording's name keeps it.
  rows.push_back({"1 no graphics keeps the old GIF", Shown::Headless,
                  Args({"--frames", "5", "--record", "o/old.gif"}),
                  [=](World& r) { r.NoDriver(); r.Old("old.gif", old); return true; },
                  0, 0, {}, 1, kNoGraphics, NoDriverLine(), {{"old.gif", Left::Old}}});
  rows.push_back({"1 no graphics keeps a video's symlink and its target", Shown::Headless,
                  Args({"--frames", "5", "--record", "o/in/link.mp4"}),
                  [=](World& r) {
                    r.NoDriver();
                    r.Folder("in");
                    r.Link("in/link.mp4", "../target.mp4");
                    r.Old("target.mp4", old);
                    return r.NeedsEncoder();
                  },
                  0, 0, {}, 1, kNoGraphics, NoDriverLine(), {{"target.mp4", Left::Old}}});
  rows.push_back({"1 no graphics keeps the old GIF, in the terminal", Shown::Terminal,
                  Args({"--record", "o/old.gif"}, {"--display", "terminal"}),
                  [=](World& r) { r.NoDriver(); r.Old("old.gif", old); return true; },
                  0, 0, {}, 1, "BGI Error: Graphics not initialized (use InitGraph)", NoDriverLine(),
                  {{"old.gif", Left::Old}}});
  rows.push_back({"1 no graphics keeps the old video, in the window", Shown::Window,
                  Args({"--record", "o/old.mp4"}, {"--display", "window"}),
                  [=](World& r) { r.NoDriver(); r.Old("old.mp4", old); return r.NeedsEncoder(); },
                  0, 0, {}, 1, kNoGraphics, NoDriverLine(), {{"old.mp4", Left::Old}}});

  // 2. A killed recording leaves the previous file; runs at once never mix.
  rows.push_back({"2 SIGKILL keeps the old GIF", Shown::Headless, Args({"--record", "o/k.gif"}),
                  [=](World& r) { r.Old("k.gif", old); return true; },
                  SIGKILL, 1000, {}, 128 + SIGKILL, "", "", {{"k.gif", Left::Old}}});
  rows.push_back({"2 SIGKILL keeps the old video and ends the encoder", Shown::Headless,
                  Args({"--record", "o/k.mp4"}),
                  [=](World& r) { r.Old("k.mp4", old); return r.NeedsEncoder(); },
                  SIGKILL, 1500, {}, 128 + SIGKILL, "", "", {{"k.mp4", Left::Old}}});
  rows.push_back({"2 three runs at once leave one complete GIF", Shown::Headless,
                  {"--display", "none", "--frames", "200", "--record", "o/same.gif"},
                  [=](World& r) { r.Old("same.gif", old); r.copies = 3; return true; },
                  0, 0, {}, 0, kCredits, "", {{"same.gif", Left::Gif, 200}}});

  // 3. What is at the path and is not a regular file is refused; links are
  //    followed; permissions are kept.
  rows.push_back({"3 a FIFO is refused", Shown::Headless, Args({"--frames", "3", "--screenshot", "o/fifo"}),
                  [](World& r) { r.Fifo("fifo"); return true; },
                  0, 0, {}, 2, "", Refused("o/fifo", "cannot create the screenshot", "not a regular file \\(a FIFO\\)"), {}});
  rows.push_back({"3 a recording into a FIFO is refused", Shown::Headless,
                  Args({"--frames", "3", "--record", "o/fifo.gif"}),
                  [](World& r) { r.Fifo("fifo.gif"); return true; },
                  0, 0, {}, 2, "", Refused("o/fifo.gif", "cannot record", "not a regular file \\(a FIFO\\)"), {}});
  rows.push_back({"3 a symlink to standard output is refused", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/out.png"}),
                  [](World& r) { r.Link("out.png", "/proc/self/fd/1"); return true; },
                  0, 0, {}, 2, "", Refused("o/out.png", "cannot create the screenshot", "not a regular file \\(a FIFO\\)"), {}});
  rows.push_back({"3 /dev/null stays a device", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "/dev/null"}),
                  [](World& r) {
                    if (geteuid() != 0) {
                      r.skip = "needs root for a mount namespace";
                      return false;
                    }
                    r.ownDevices = true;
                    return true;
                  },
                  0, 0, {}, 2, "",
                  Refused("/dev/null", "cannot create the screenshot", "not a regular file \\(a character device\\)"), {},
                  [](World& r) {
                    EXPECT_EQ(test::ReadWholeFile(r.dir + "/devnull-after"), "character special file\n");
                  }});
  rows.push_back({"3 a private file stays private", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/private.png"}),
                  [=](World& r) {
                    r.Old("private.png", old);
                    chmod((r.out + "/private.png").c_str(), 0600);
                    r.old.erase("private.png");
                    return true;
                  },
                  0, 0, {}, 0, kCredits, "", {{"private.png", Left::Png}},
                  [](World& r) {
                    struct stat info {};
                    stat((r.out + "/private.png").c_str(), &info);
                    EXPECT_EQ(info.st_mode & 07777, 0600u);
                  }});
  rows.push_back({"3 a symlink is followed and its target replaced", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/link.png"}),
                  [=](World& r) {
                    r.Folder("shots");
                    r.Link("link.png", "shots/real.png");
                    std::ofstream(r.out + "/shots/real.png") << old;
                    return true;
                  },
                  0, 0, {}, 0, kCredits, "", {{"shots/real.png", Left::Png}}});

  rows.push_back({"3 a screenshot that is not a PNG is refused", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/shot.jpg"}), nullptr, 0, 0, {}, 2, "",
                  Refused("o/shot.jpg", "cannot create the screenshot",
                          "a screenshot is an indexed PNG file \\(use a name ending in .png\\)"),
                  {{"shot.jpg", Left::Nothing}}});

  // 4. Both outputs naming one file.
  rows.push_back({"4 one name for both outputs is refused", Shown::Headless,
                  Args({"--frames", "3", "--record", "o/same.gif", "--screenshot", "o/same.gif"}),
                  nullptr, 0, 0, {}, 2, "", "vimba: 'o/same.gif': --record and --screenshot name the same file\n",
                  {{"same.gif", Left::Nothing}}});
  rows.push_back({"4 one file through a symlink is refused", Shown::Headless,
                  Args({"--frames", "3", "--record", "o/same.mp4", "--screenshot", "o/link.png"}),
                  [=](World& r) { r.Old("same.mp4", old); r.Link("link.png", "same.mp4"); return true; },
                  0, 0, {}, 2, "", "vimba: 'o/same.mp4': --record and --screenshot name the same file\n",
                  {{"same.mp4", Left::Old}}});

  // 5. The final name is checked before the animation.
  std::string longName = "o/" + std::string(300, 'x') + ".gif";
  rows.push_back({"5 a name too long is refused", Shown::Headless, Args({"--frames", "3", "--record", longName}),
                  nullptr, 0, 0, {}, 2, "", Refused(longName, "cannot record", "File name too long"), {}});
  rows.push_back({"5 another user's file in a sticky directory is refused", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/theirs.png"}),
                  [=](World& r) {
                    r.Old("theirs.png", old);  // owned by root
                    fs::permissions(r.out, fs::perms::all | fs::perms::sticky_bit);
                    return r.Unprivileged();
                  },
                  0, 0, {}, 2, "",
                  Refused("o/theirs.png", "cannot create the screenshot",
                          "it belongs to another user and its directory is sticky, so it cannot be replaced"),
                  {{"theirs.png", Left::Old}}});

  // A write-protected file is not replaced, as rm and mv -i ask first; root,
  // whom rm does not ask, replaces it (and the new file is write-protected too).
  rows.push_back({"5 an own write-protected file is refused", Shown::Headless,
                  Args({"--frames", "3", "--record", "o/mine.gif"}),
                  [=](World& r) {
                    r.Old("mine.gif", old);
                    constexpr uid_t kNobody = 65534;
                    if (chown(r.out.c_str(), kNobody, kNobody) != 0 ||
                        chown((r.out + "/mine.gif").c_str(), kNobody, kNobody) != 0) {
                      r.skip = "needs root, to give the files to another user";
                      return false;
                    }
                    chmod((r.out + "/mine.gif").c_str(), 0444);
                    return r.Unprivileged();
                  },
                  0, 0, {}, 2, "", Refused("o/mine.gif", "cannot record", "it is write-protected, so it is not replaced"),
                  {{"mine.gif", Left::Old}}});
  rows.push_back({"5 root replaces a write-protected file", Shown::Headless,
                  Args({"--frames", "3", "--screenshot", "o/ro.png"}),
                  [=](World& r) {
                    if (geteuid() != 0) {
                      r.skip = "needs root";
                      return false;
                    }
                    r.Old("ro.png", old);
                    chmod((r.out + "/ro.png").c_str(), 0444);
                    r.old.erase("ro.png");
                    return true;
                  },
                  0, 0, {}, 0, kCredits, "", {{"ro.png", Left::Png}},
                  [](World& r) {
                    struct stat info {};
                    stat((r.out + "/ro.png").c_str(), &info);
                    EXPECT_EQ(info.st_mode & 07777, 0444u);
                  }});

  // Root replacing another user's file leaves it theirs: owner, group, mode.
  rows.push_back({"5 root replaces another user's file as theirs", Shown::Headless,
                  Args({"--frames", "3", "--record", "o/theirs.gif"}),
                  [=](World& r) {
                    if (geteuid() != 0) {
                      r.skip = "needs root";
                      return false;
                    }
                    r.Old("theirs.gif", old);
                    constexpr uid_t kNobody = 65534;
                    chown((r.out + "/theirs.gif").c_str(), kNobody, kNobody);
                    chmod((r.out + "/theirs.gif").c_str(), 0640);
                    r.old.erase("theirs.gif");
                    return true;
                  },
                  0, 0, {}, 0, kCredits, "", {{"theirs.gif", Left::Gif, 3}},
                  [](World& r) {
                    struct stat info {};
                    stat((r.out + "/theirs.gif").c_str(), &info);
                    EXPECT_EQ(info.st_uid, 65534u);
                    EXPECT_EQ(info.st_gid, 65534u);
                    EXPECT_EQ(info.st_mode & 07777, 0640u);
                  }});

  // 6. A failed recording leaves the old file (or nothing) and says so.
  std::string keptLine = "; the file that was there is left as it was\n";
  rows.push_back({"6 a GIF on a disk that fills during the run", Shown::Headless,
                  Args({"--frames", "300", "--record", "o/full.gif"}),
                  [=](World& r) { return r.FullDisk(256) && (r.Old("full.gif", old), true); },
                  0, 0, {}, 2, kCredits, "vimba: 'o/full.gif': recording failed: No space left on device" + keptLine,
                  {{"full.gif", Left::Old}}});
  rows.push_back({"6 a GIF on a disk that fills at the end", Shown::Headless,
                  // 30 frames: more than the 8 KB disk holds, less than one write.
                  Args({"--frames", "30", "--record", "o/full.gif"}),
                  [=](World& r) { return r.FullDisk(8) && (r.Old("full.gif", old), true); },
                  0, 0, {}, 2, kCredits, "vimba: 'o/full.gif': recording failed: No space left on device" + keptLine,
                  {{"full.gif", Left::Old}}});
  rows.push_back({"6 a video on a full disk", Shown::Headless, Args({"--frames", "300", "--record", "o/full.mp4"}),
                  [=](World& r) { return r.NeedsEncoder() && r.FullDisk(256) && (r.Old("full.mp4", old), true); },
                  // The cause, in one line: not the encoder's words, which name its descriptor.
                  0, 0, {}, 2, kCredits, "vimba: 'o/full.mp4': recording failed: No space left on device" + keptLine,
                  {{"full.mp4", Left::Old}}});
  rows.push_back({"6 an encoder that fails names its last words", Shown::Headless,
                  Args({"--frames", "30", "--record", "o/new.mp4"}),
                  [](World& r) {
                    r.FakeEncoder("echo 'Unknown encoder' >&2; echo '    Last message repeated 2 times' >&2; exit 1");
                    return true;
                  },
                  0, 0, {}, 2, kCredits,
                  "vimba: 'o/new.mp4': recording failed: the video encoder stopped taking frames: Unknown encoder"
                  "; no file was made\n",
                  {{"new.mp4", Left::Nothing}}});
  rows.push_back({"6 an encoder that exits at once leaves no file", Shown::Headless,
                  Args({"--frames", "30", "--record", "o/new.mp4"}),
                  [](World& r) { r.FakeEncoder("exit 0"); return true; },
                  0, 0, {}, 2, kCredits,
                  "vimba: 'o/new.mp4': recording failed: the video encoder stopped taking frames; no file was made\n",
                  {{"new.mp4", Left::Nothing}}});

  // 7. Standard output that cannot be written.
  rows.push_back({"7 a reader that went away", Shown::Headless, Args({"--frames", "400", "--record", "o/p.gif"}),
                  [](World& r) { r.stdOut = StdOut::ReaderGone; return true; },
                  0, 0, {}, 2, "", "vimba: standard output: Broken pipe\n", {{"p.gif", Left::Gif, 400}}});
  rows.push_back({"7 standard output on a full device", Shown::Headless, Args({"--frames", "3"}),
                  [](World& r) { r.stdOut = StdOut::Full; return true; },
                  0, 0, {}, 2, "", "vimba: standard output: No space left on device\n", {}});

  // 8. Every signal whose default ends the process: the recording finished
  //    (or, after a crash, dropped) and the terminal given back.
  for (int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    rows.push_back({"8 headless " + std::string(sigabbrev_np(signal)) + " finishes the GIF", Shown::Headless,
                    Args({"--record", "o/s.gif"}), nullptr, signal, 700, {}, 128 + signal, "", "",
                    {{"s.gif", Left::Gif}}});
  }
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    rows.push_back({"8 headless crash " + std::string(sigabbrev_np(signal)) + " keeps the old GIF", Shown::Headless,
                    Args({"--record", "o/s.gif"}), [=](World& r) { r.Old("s.gif", old); return true; }, signal,
                    700, {}, 128 + signal, "", "", {{"s.gif", Left::Old}}});
  }
  for (int signal : {SIGQUIT, SIGUSR1}) {
    rows.push_back({"8 terminal " + std::string(sigabbrev_np(signal)) + " restores it", Shown::Terminal,
                    Args({"--record", "o/s.gif"}, {"--display", "terminal", "--seed", "11"}), nullptr, signal, 0, {},                     128 + signal, "", "", {{"s.gif", Left::Gif}}});
  }
  for (int signal : {SIGSEGV, SIGABRT}) {
    rows.push_back({"8 terminal crash " + std::string(sigabbrev_np(signal)) + " restores it", Shown::Terminal,
                    Args({"--record", "o/s.gif"}, {"--display", "terminal", "--seed", "11"}),
                    [=](World& r) { r.Old("s.gif", old); return true; }, signal, 0, {}, 128 + signal, "", "",
                    {{"s.gif", Left::Old}}});
  }

  // 9. A stalled encoder: SIGTERM and the break key still end the program,
  //    and no process is left.
  //    An encoder that takes nothing for 3 s has stalled: the recording
  //    fails with one line and the old file stays. The pipe takes the first
  //    megabyte at once, so the stall comes about 3 s after the start, some
  //    2 s after a signal at 1 s: 4 s from the signal is that and 2 s for a
  //    busy machine (the program itself ended 5 s after it before).
  constexpr int kStallMs = 4000;
  // A crawling encoder: the queue holds about a second of the pace it has
  // shown, so the video is complete 1 to 2 s after SIGTERM (1.0 to 1.2 s
  // measured in a window at a load of 25 on 15 processors); twice the 2 s
  // for a busy machine, where a queue sized by the run's rate took 10 to
  // 100 s.
  constexpr int kDrainMs = 4000;
  // The recording already failed: the run ends as one that records nothing.
  constexpr int kPromptMs = 2000;
  std::string stalled = "vimba: 'o/k.mp4': recording failed: the video encoder stalled \\(it took nothing for 3 s\\)" +
                        keptLine;
  rows.push_back({"9 an encoder that takes no frames, SIGTERM", Shown::Headless, Args({"--record", "o/k.mp4"}),
                  [=](World& r) { r.Old("k.mp4", old); r.FakeEncoder("exec sleep 1000"); return true; },
                  // SIGTERM ends the animation as Esc does: the credits, and status 2
                  // for the recording that failed.
                  SIGTERM, 1000, {}, 2, "[\\s\\S]*Koppiekrauw![\\s\\S]*", stalled, {{"k.mp4", Left::Old}}, nullptr,
                  kStallMs});
  rows.push_back({"9 an encoder that takes no frames, break key", Shown::Headless, Args({"--record", "o/k.mp4"}),
                  [=](World& r) { r.Old("k.mp4", old); r.FakeEncoder("exec sleep 1000"); return true; },
                  SIGINT, 1000, {}, 255, "\\^C\n", stalled, {{"k.mp4", Left::Old}}, nullptr, kStallMs});
  rows.push_back({"9 an encoder that never exits, SIGTERM", Shown::Headless,
                  Args({"--frames", "30", "--record", "o/k.mp4"}),
                  [=](World& r) {
                    r.Old("k.mp4", old);
                    r.FakeEncoder("cat > /dev/null; exec sleep 1000");
                    return true;
                  },
                  SIGTERM, 3000, {}, 2, kCredits,
                  "vimba: 'o/k.mp4': recording failed: the video encoder did not finish in time" + keptLine,
                  {{"k.mp4", Left::Old}}});
  // A paced display says once that it waits for the encoder.
  const std::string waits = "vimba: the video encoder is slower than the animation, which waits for it\n";
  // The real encoder stopped (SIGSTOP) a second after it started: SIGTERM a
  // second later waits for the stall; once the stall is said, it ends the
  // run at once. The animation went on meanwhile: the credits follow.
  const auto stoppedEncoder = [=](World& r) {
    r.Old("k.mp4", old);
    if (!r.NeedsEncoder()) return false;
    r.FakeEncoder(test::StoppingEncoderScript(test::RealEncoder(), 1000));
    return true;
  };
  rows.push_back({"9 a stopped encoder, SIGTERM", Shown::Headless, Args({"--record", "o/k.mp4"}), stoppedEncoder,
                  SIGTERM, 2000, {}, 2, kCredits, stalled, {{"k.mp4", Left::Old}}, nullptr, kStallMs});
  rows.push_back({"9 a stopped encoder, SIGTERM once it stalled", Shown::Headless, Args({"--record", "o/k.mp4"}),
                  stoppedEncoder, SIGTERM, 0, {}, 2, kCredits, stalled, {{"k.mp4", Left::Old}}, nullptr, kPromptMs,
                  "recording failed"});
  rows.push_back({"9 a stopped encoder, in the terminal, SIGTERM once it stalled", Shown::Terminal,
                  Args({"--record", "o/k.mp4"}, {"--display", "terminal", "--seed", "11"}), stoppedEncoder, SIGTERM,
                  0, {}, 2, "Koppiekrauw!", "(" + waits + ")?" + stalled, {{"k.mp4", Left::Old}}, nullptr, kPromptMs,
                  "recording failed"});
  // An encoder that crawls (20 or 40 frames a second at most, what it takes
  // handed to the real one): SIGTERM once the program waits for it; the
  // video is complete, every frame shown in it.
  const auto crawlingEncoder = [](int perSecond) {
    return [=](World& r) {
      if (!r.NeedsEncoder()) return false;
      r.FakeEncoder(test::CrawlingEncoderScript(test::RealEncoder(), perSecond));
      return true;
    };
  };
  rows.push_back({"9 a crawling encoder, SIGTERM", Shown::Headless, Args({"--record", "o/c.mp4"}),
                  crawlingEncoder(20), SIGTERM, 2000, {}, 0, kCredits, "", {{"c.mp4", Left::VideoAsRecorded}},
                  nullptr, kDrainMs});
  rows.push_back({"9 a crawling encoder, in the terminal at 60 fps, SIGTERM", Shown::Terminal,
                  Args({"--record", "o/c.mp4"}, {"--display", "terminal", "--seed", "11"}), crawlingEncoder(20),
                  SIGTERM, 0, {}, 0, "Koppiekrauw!", waits, {{"c.mp4", Left::VideoAsRecorded}}, nullptr, kDrainMs,
                  "slower than the animation"});
  rows.push_back({"9 a crawling encoder, in the terminal at 1000 fps, SIGTERM", Shown::Terminal,
                  Args({"--record", "o/c.mp4"}, {"--display", "terminal", "--seed", "11", "--fps", "1000"}),
                  crawlingEncoder(40), SIGTERM, 0, {}, 0, "Koppiekrauw!", waits,
                  {{"c.mp4", Left::VideoAsRecorded}}, nullptr, kDrainMs, "slower than the animation"});

  // 10. A terminal that takes no output: the signals still end the program,
  //     and the terminal gets its settings and its screen back.
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    rows.push_back({"10 stalled terminal " + std::string(sigabbrev_np(signal)), Shown::StalledTerminal,
                    Args({"--record", "o/t.gif"}, {"--display", "terminal", "--seed", "11"}), nullptr, signal, 0, {},                     signal == SIGINT ? 255 : 128 + signal, "", "", {{"t.gif", Left::Gif}}});
  }

  // 11. A paste of 3000 characters, then q: the animation ends at once.
  rows.push_back({"11 q after a paste", Shown::Terminal,
                  Args({"--screenshot", "o/s.png"}, {"--display", "terminal", "--seed", "11"}), nullptr, 0, 0,
                  {"-l " + std::string(3000, 'x'), "q"}, 0, "Koppiekrauw!", "",
                  {{"s.png", Left::Png}},
                  [](World& r) {
                    // One key a frame would have needed 3000 frames to reach q.
                    std::string frame = test::ReadPngFile(r.out + "/s.png").texts["Frame"];
                    EXPECT_LT(std::atoi(frame.c_str()), 3000) << frame;
                  }});

  // 11. Fifteen keys and q in one write: the buffer takes the fifteen, q waits
  //     for room and ends the animation a few frames later.
  rows.push_back({"11 q behind fifteen keys in one write", Shown::Terminal,
                  Args({"--screenshot", "o/s.png"}, {"--display", "terminal", "--seed", "11"}), nullptr, 0, 0,
                  {"-l " + std::string(15, 'x') + "q"}, 0, "Koppiekrauw!", "", {{"s.png", Left::Png}}});

  // 12. A headless run typed in a terminal: keys from there, progress shown.
  rows.push_back({"12 headless in a terminal ends with q", Shown::Terminal, Args({"--record", "o/x.gif"}), nullptr, 0,
                  0, {"q"}, 0, "Koppiekrauw!", "*", {{"x.gif", Left::Gif}}});
  rows.push_back({"12 headless in a terminal ends with the break key", Shown::Terminal, Args({"--record", "o/x.gif"}),
                  nullptr, 0, 0, {"C-c"}, 255, "^C", "*", {{"x.gif", Left::Gif}}});
  return rows;
}

class OutputsAndSignals : public testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // the terminal's crash rows run under tmux, started from here
  }
};

TEST_P(OutputsAndSignals, NothingLostNothingClobbered) {
  const Row& row = GetParam();
  World r;
  if (row.prepare && !row.prepare(r)) GTEST_SKIP() << r.skip;
  std::unique_ptr<test::TmuxPane> pane;
  if (row.shown == Shown::Terminal) {
    pane = std::make_unique<test::TmuxPane>();
    if (!pane->available()) GTEST_SKIP() << "tmux is not installed";
  }
  Outcome o = row.shown == Shown::Terminal         ? RunInTmux(r, row, *pane)
              : row.shown == Shown::StalledTerminal ? RunOnStalledTerminal(r, row)
                                                    : RunDirectly(r, row);
  for (std::size_t i = 0; i < o.statuses.size(); ++i) {
    EXPECT_EQ(o.statuses[i], row.status) << o.errs[i];
    if (row.shown == Shown::Headless || row.shown == Shown::Window) {
      if (r.stdOut == StdOut::Pipe) {
        EXPECT_TRUE(std::regex_match(o.outs[i], std::regex(row.out))) << o.outs[i];
      }
    }
    if (row.err != "*") {
      // The seed line that ends terminal and headless runs, the line that
      // says what a complete recording holds (the way-out table's), and the
      // note on a GIF's growth that starts an open-ended one, are not this
      // table's concern.
      // Line by line: the notes may follow each other.
      const std::regex noted("vimba: ([^\n]*: GIF files grow by |recorded [0-9]+ frames? to )[^\n]*\n");
      const std::string all = test::WithoutSeedLine(o.errs[i]);
      std::string err;
      for (std::size_t at = 0, end = 0; at < all.size(); at = end) {
        end = all.find('\n', at);
        end = end == std::string::npos ? all.size() : end + 1;
        const std::string line = all.substr(at, end - at);
        if (!std::regex_match(line, noted)) err += line;
      }
      EXPECT_TRUE(std::regex_match(err, std::regex(row.err))) << o.errs[i];
    }
  }
  if (row.shown == Shown::Terminal) {
    if (!row.out.empty()) {
      EXPECT_NE(o.screen.find(row.out), std::string::npos) << o.screen;
    }
    EXPECT_FALSE(o.settingsBefore.empty());
    EXPECT_EQ(o.settingsAfter, o.settingsBefore) << "the terminal's settings changed";
    EXPECT_EQ(o.screenModes, "0 1\n") << "the alternate screen is on or the cursor hidden";
  }
  if (row.shown == Shown::StalledTerminal) {
    EXPECT_FALSE(o.settingsBefore.empty());
    EXPECT_EQ(o.settingsAfter, o.settingsBefore) << "the terminal's settings changed";
    // The last the terminal was sent gives back the normal screen and the cursor.
    std::size_t leave = o.screen.rfind("\x1b[?25h\x1b[?1049l");
    EXPECT_NE(leave, std::string::npos) << "the alternate screen was never left";
    EXPECT_EQ(o.screen.find("\x1b[?1049h", leave == std::string::npos ? 0 : leave), std::string::npos);
  }
  bool alone = test::WaitFor([&] { return test::ProcessesWorkingIn(r.dir).empty(); }, std::chrono::seconds(5));
  EXPECT_TRUE(alone) << "a process outlived the program";
  CheckFiles(r, row, o.errs.empty() ? "" : o.errs[0]);
  if (row.also) row.also(r);
  if (row.withinMs > 0) {
    std::printf("%s: status %d, %lld ms from the signal to the end\n", row.name.c_str(),
                o.statuses.empty() ? -1 : o.statuses[0], o.endedMs);
    EXPECT_GE(o.endedMs, 0) << "not signalled, or did not end";
    EXPECT_LE(o.endedMs, row.withinMs) << "ended " << o.endedMs << " ms after the signal";
  }
}

std::string RowName(const testing::TestParamInfo<Row>& info) { return test::TestName(info.param.name); }

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P(Cases, OutputsAndSignals, testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace vimba
