// The credits in a light terminal, as a person sees them: xterm with a white
// background (-bg white -fg black, cells of 6 x 13 pixels) on a private X
// server, its window captured after the run. Only the credits' own cells
// carry their colours (yellow on black stays legible on white); the rest of
// each line, the blank lines and what follows stay white. A run in the
// terminal (or headless there) clears the terminal for the credits first; a
// window run, whose own text mode shows them, leaves the terminal's lines as
// they were and writes the credits after them. Skipped when xterm, Xvfb,
// xdotool or openbox is missing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/window/desktop.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

using test::Capture;
using test::ReadWholeFile;
using test::WaitFor;

constexpr int kCellWidth = 6, kCellHeight = 13;
constexpr int kBorder = 2;  // xterm's internal border
constexpr int kColumns = 80, kRows = 30;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// Lines the terminal shows before the run.
constexpr int kLinesBefore = 3;

using test::OnPath;

// The lengths, in characters, of the credits' lines, as a pipe gets them.
std::vector<std::size_t> CreditLineLengths() {
  test::RunResult plain = test::RunVimba({.args = {"--display", "none", "--seed", "1", "--frames", "1"}});
  std::vector<std::size_t> lengths;
  std::istringstream lines(plain.out);
  for (std::string line; std::getline(lines, line);) {
    lengths.push_back(static_cast<std::size_t>(
        std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; })));
  }
  return lengths;
}

// How many pixels of cell (`row`, `column`) are not the terminal's white.
int DarkPixels(const Capture& shown, int row, int column) {
  int dark = 0;
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const int px = kBorder + column * kCellWidth + x, py = kBorder + row * kCellHeight + y;
      dark += (shown.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(shown.width) +
                            static_cast<std::size_t>(px)] & 0xFFFFFF) != kWhite;
    }
  }
  return dark;
}

class LightTerminal : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"xterm", "xdotool", "xwd", "openbox"}) {
      if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    desktop_.emplace(1024, 768);
    if (!desktop_->available()) GTEST_SKIP() << "Xvfb is not installed";
    if (!desktop_->StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  }

  void TearDown() override {
    EndTerminal();
  }

  void EndTerminal() {
    if (pid_ > 0) {
      kill(-pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  // Runs the demo with `args` in a white xterm, after kLinesBefore lines of
  // '#', and returns the terminal's window once the demo has ended. A key
  // goes to the demo's window now and then, if it has one: it changes
  // nothing in the animation and ends the text screen after it.
  unsigned long Run(const std::string& args, const std::string& windowTitle) {
    EndTerminal();
    std::filesystem::remove(dir_ + "/status");
    const std::string run = dir_ + "/run.sh";
    FILE* f = std::fopen(run.c_str(), "w");
    std::fprintf(f,
                 "cd '%s'\nfor n in 1 2 3; do echo '########################################'; done\n"
                 "'%s' %s 2>/dev/null\necho $? > '%s/status'\nsleep 60\n",
                 VIMBA_BUILD_DIR, VIMBA_BINARY, args.c_str(), dir_.c_str());
    std::fclose(f);
    const std::string geometry = std::to_string(kColumns) + "x" + std::to_string(kRows);
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      unsetenv("TMUX");
      execlp("xterm", "xterm", "-bg", "white", "-fg", "black", "-fn", "6x13", "-geometry", geometry.c_str(), "-T",
             "vimba-light", "-e", "sh", run.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ > 0) setpgid(pid_, pid_);
    unsigned long terminal = test::FindWindow("vimba-light", 20000);
    if (terminal == 0) return 0;
    const bool ended = WaitFor(
        [&] {
          if (!windowTitle.empty()) {
            if (unsigned long demo = test::FindWindow(windowTitle, 100)) test::SendKeys(demo, {"space"});
          }
          return !ReadWholeFile(dir_ + "/status").empty();
        },
        std::chrono::seconds(40));
    if (!ended) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // redrawn where the demo's window was
    return terminal;
  }

  // The credits' lines from `firstRow` on: every cell after a line's own
  // characters is white, and the line's characters are in their colours.
  void ExpectOnlyTheCreditsPainted(const Capture& shown, int firstRow) {
    const std::vector<std::size_t> lengths = CreditLineLengths();
    ASSERT_GT(lengths.size(), 10u);
    ASSERT_LE(firstRow + static_cast<int>(lengths.size()), kRows);
    int colouredCells = 0, painted = 0;
    std::string first;
    for (std::size_t line = 0; line < lengths.size(); ++line) {
      const int row = firstRow + static_cast<int>(line);
      for (int column = 0; column < kColumns; ++column) {
        const int dark = DarkPixels(shown, row, column);
        if (static_cast<std::size_t>(column) < lengths[line]) {
          colouredCells += dark > kCellWidth * kCellHeight / 2;  // black behind the characters
        } else if (dark > 0 && painted++ == 0) {
          first = "row " + std::to_string(row) + ", column " + std::to_string(column);
        }
      }
    }
    EXPECT_EQ(painted, 0) << "cells after the credits' characters are painted, the first at " << first;
    EXPECT_GT(colouredCells, 200) << "the credits are not in their colours";
  }

  std::optional<test::PrivateDesktop> desktop_;
  const test::TempDir temp_;
  const std::string& dir_ = temp_.path();
  pid_t pid_ = -1;
};

// In the terminal, and headless from it: the credits replace what the
// terminal showed, and clearing it left it white.
TEST_F(LightTerminal, TheCreditsPaintOnlyTheirOwnCells) {
  for (const char* args : {"--display none --seed 21 --frames 1", "--display terminal --seed 21 --frames 30"}) {
    SCOPED_TRACE(args);
    unsigned long terminal = Run(args, "");
    ASSERT_NE(terminal, 0u) << "the run did not end";
    EXPECT_EQ(ReadWholeFile(dir_ + "/status"), "0\n");
    Capture shown = test::CaptureWindow(terminal);
    ASSERT_EQ(shown.width, kColumns * kCellWidth + 2 * kBorder);
    ASSERT_EQ(shown.height, kRows * kCellHeight + 2 * kBorder);
    ExpectOnlyTheCreditsPainted(shown, 0);
  }
}

// A window run shows the credits in its own text mode: the terminal it was
// started from keeps its lines, and gets the credits after them.
TEST_F(LightTerminal, AWindowRunLeavesTheTerminalsLinesAsTheyWere) {
  unsigned long terminal = Run("--display window --seed 22 --frames 30", "vimba - seed 22");
  ASSERT_NE(terminal, 0u) << "the run did not end";
  EXPECT_EQ(ReadWholeFile(dir_ + "/status"), "0\n");
  Capture shown = test::CaptureWindow(terminal);
  ASSERT_EQ(shown.width, kColumns * kCellWidth + 2 * kBorder);
  for (int row = 0; row < kLinesBefore; ++row) {
    EXPECT_GT(DarkPixels(shown, row, 0), 0) << "the line before the run at row " << row << " is gone";
    EXPECT_EQ(DarkPixels(shown, row, 60), 0) << "row " << row << " is painted";
  }
  ExpectOnlyTheCreditsPainted(shown, kLinesBefore);
}

}  // namespace
}  // namespace vimba
