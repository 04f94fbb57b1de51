// A terminal that plays against the program: a pseudo-terminal whose other
// side the test drives. It answers the program's questions as the test
// chooses (late, huge, nonsense), types floods and the suspend character,
// stops taking output (a stalled connection), changes its size and sends
// signals. Between the terminal and the program sits a small job-control
// shell, as a user's shell does: the program runs in the foreground process
// group, Ctrl-Z stops it for real, the shell looks at what is queued for it
// while the job is stopped, and continues it (fg).
#pragma once

#include <sys/ioctl.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vimba::test {

class HostileTerminal {
 public:
  // What the program writes that the test looks for, counted as it comes.
  static constexpr std::string_view kQuestion = "\x1b[c";       // device attributes asked
  static constexpr std::string_view kSixel = "\x1bP0;0;0q";     // a sixel image
  static constexpr std::string_view kKitty = "\x1b_Ga=T";       // a kitty graphics image
  // A foreground colour of the 256: the blocks, never the credits or a
  // picture of pixels (TERM is xterm-256color).
  static constexpr std::string_view kBlocks = "\x1b[38;5;";
  static constexpr std::string_view kCredits = "Koppiekrauw!";
  static constexpr std::string_view kAlternateOn = "\x1b[?1049h";
  static constexpr std::string_view kAlternateOff = "\x1b[?1049l";
  // The sign while Pause holds, light grey on black in the 256 colours.
  static constexpr std::string_view kPaused = "\x1b[0;38;5;248;48;5;16mpaused";
  // A sixel image's seventeenth colour register defined.
  static constexpr std::string_view kRegister16 = "#16;2;";

  explicit HostileTerminal(winsize size);
  ~HostileTerminal();  // kills what still runs
  HostileTerminal(const HostileTerminal&) = delete;
  HostileTerminal& operator=(const HostileTerminal&) = delete;

  // Starts `program args` through the shell, in `dir`, TERM=xterm-256color,
  // no desktop; its standard error goes to dir/err. `stopLookMs`: how long
  // the shell leaves a stopped job before it looks at its queue and runs fg.
  void Start(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
             int stopLookMs = 500);

  // --- what the terminal does ----------------------------------------------
  // Waits until the program has written `marker` (one of the above) `count`
  // times in all; false after `limit`.
  bool WaitFor(std::string_view marker, int count = 1,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Types (or answers) `bytes`, all of them, as fast as the program takes
  // them; false when they were not all taken within `limit`.
  bool Type(std::string_view bytes, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Types 'x' without end, as fast as the program takes it, on a thread of
  // its own, until the program has ended.
  void StartFlood();
  std::uint64_t Flooded() const { return flooded_; }
  // Takes no more output, as a connection that stalled.
  void Stall() { stalled_ = true; }
  // Takes output slowly from now on, as a busy terminal emulator does: at
  // most `bytes` every 100 ms.
  void Slow(std::size_t bytes) { slowBytes_ = bytes; }
  // Until the output the terminal has not taken stays the same for half a
  // second (the program can write no more); false after `limit`.
  bool WaitUntilStalled(std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Until the job stopped at least `atLeast` times (a stop is seen once the
  // shell looked at its input, just before its fg), every stop so far was
  // followed by fg and the program took the terminal again (which discards
  // the input that waits), with no new stop for `quiet`: keys typed after
  // it reach the program. False after `limit`.
  bool WaitUntilBackFromStops(std::size_t atLeast, std::chrono::milliseconds quiet = std::chrono::seconds(1),
                              std::chrono::milliseconds limit = std::chrono::seconds(10));
  void Resize(winsize size);
  void Signal(int signal);
  static void Sleep(int ms);

  // --- what the test sees ----------------------------------------------------
  // The program's exit status (128 + N after signal N), or -1 when it did
  // not end within `limit` (it is then killed).
  int Wait(std::chrono::milliseconds limit);
  // Seconds from the last signal sent to the end of the program; 0 when no
  // signal was sent.
  double SecondsFromLastSignalToEnd() const;
  int Count(std::string_view marker) const;
  // Where `marker` last began in all the program wrote (-1: never).
  std::int64_t LastAt(std::string_view marker) const;
  pid_t ProgramPid() const { return program_; }
  // The most memory the program has held so far (VmHWM), in KB.
  long ProgramPeakKb() const;
  // What the shell finds queued for it now (after the end), and what it
  // found at each stop of the job.
  std::string QueuedForShell();
  std::vector<std::string> QueuedAtStops() const;
  std::string SettingsBefore() const { return settingsBefore_; }
  std::string SettingsNow() const;

 private:
  void Pump();           // the terminal's side: output and the shell's reports
  void TakeOutput(std::string_view bytes);
  void TakeReports();
  bool WaitForReport(char kind, std::chrono::milliseconds limit);

  int master_ = -1;
  int held_ = -1;  // the terminal's other side kept open, so its settings outlive the program
  std::string tty_;
  std::string settingsBefore_;
  pid_t shell_ = -1;
  int reports_ = -1;   // from the shell
  int commands_ = -1;  // to the shell
  std::atomic<pid_t> program_{-1};
  std::atomic<bool> stalled_{false};
  std::atomic<std::size_t> slowBytes_{0};  // 0: as fast as the program writes
  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<std::uint64_t> flooded_{0};
  std::thread pump_, flood_;

  mutable std::mutex mutex_;  // guards what follows
  std::map<std::string_view, int> counts_;
  std::map<std::string_view, std::int64_t> lastAt_;
  std::string carry_;  // the last bytes, for markers cut in two
  std::int64_t taken_ = 0;  // bytes of output so far
  std::string reportBytes_;
  int status_ = -1;
  std::vector<std::string> stops_;
  std::vector<std::string> queued_;
  std::chrono::steady_clock::time_point lastSignal_{}, end_{};
};

}  // namespace vimba::test
