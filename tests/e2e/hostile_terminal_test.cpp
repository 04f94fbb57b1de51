// Terminals that lie, stall and flood: one row per hostile terminal
// (support/hostile_terminal.h plays it, with a job-control shell between it
// and the program). Every row checks the same things: the program ends with
// the documented status, within 2 s of the signal that ends it, without a
// crash; the recording is a complete GIF in place, or the old file is left
// as it was when no frame was recorded; the terminal's settings are as they
// were; nothing the terminal sent is left queued for the shell, at the end
// or while the job is stopped; the alternate screen is left; no process
// stays behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/gif_reader.h"
#include "support/hostile_terminal.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vimba {
namespace {

namespace fs = std::filesystem;
using test::HostileTerminal;

// How long a run may take on a loaded machine before it counts as hung.
constexpr std::chrono::milliseconds kPatience{20000};
// The most a signal that ends the program may take to do so.
constexpr double kSignalToEndS = 2.0;

enum class Drawn { Nothing, Blocks, Sixel, Kitty };
enum class Left { Gif, Old };

struct Row {
  std::string name;
  winsize size;                                 // cells and pixels
  std::vector<std::string> args;                // more than the display, the seed and the recording
  std::function<void(HostileTerminal&)> play;   // the terminal's part
  int status;
  Drawn drawn;
  Left left;
  bool typesOn = false;  // the terminal types until it sees the end: what it typed after is its own
};

// --- answers, as terminals give them ------------------------------------------

// A sixel terminal of 8 x 16-pixel cells, with 256 colour registers and no
// limit to the size of an image: both rounds of questions.
void AnswerAsSixel(HostileTerminal& t) {
  t.WaitFor(HostileTerminal::kQuestion, 1);
  t.Type("\x1b[6;16;8t\x1b[?62;4;22c");
  t.WaitFor(HostileTerminal::kQuestion, 2);
  t.Type("\x1b[?1;0;256S\x1b[?62;4;22c");
}

void AnswerAsKitty(HostileTerminal& t) {
  t.WaitFor(HostileTerminal::kQuestion, 1);
  t.Type("\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c");
}

// A terminal with neither: the blocks.
void AnswerPlain(HostileTerminal& t) {
  t.WaitFor(HostileTerminal::kQuestion, 1);
  t.Type("\x1b[?62;22c");
}

bool PictureShown(HostileTerminal& t) {
  return t.WaitFor(HostileTerminal::kBlocks, 1, std::chrono::seconds(5)) ||
         t.WaitFor(HostileTerminal::kSixel, 1, std::chrono::milliseconds(1)) ||
         t.WaitFor(HostileTerminal::kKitty, 1, std::chrono::milliseconds(1));
}

// Bytes no terminal would send, none of them a key that ends or holds the
// animation or the break key (the suspend character is among them).
std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string out;
  while (out.size() < count) {
    auto c = static_cast<char>(random() & 0xFF);
    if (c == '\x03' || c == '\x1b' || c == 'q' || c == 'p' || c == 'P') continue;
    out += c;
  }
  return out;
}

constexpr winsize kCells{40, 160, 0, 0};                    // the cell size comes from the answers
constexpr winsize kCellsAndPixels{40, 160, 1280, 640};       // 8 x 16-pixel cells
constexpr winsize kHugeWindow{200, 255, 65535, 65535};      // cells of 257 x 327 pixels
// Far more than the largest picture needs (4096 pixels a side), far less
// than a picture as large as such a window says (3 GB).
constexpr long kMostMemoryKb = 512 * 1024;

std::vector<Row> Rows() {
  using T = HostileTerminal;
  std::vector<Row> rows;

  // 4. A terminal that stops taking output (a closed SSH session) under
  //    sixel and kitty: one signal ends the program, the frame cut short
  //    is dropped, the recording is finished.
  rows.push_back({"4 sixel stalled SIGTERM", kCells, {},
                  [](T& t) {
                    AnswerAsSixel(t);
                    EXPECT_TRUE(t.WaitFor(T::kSixel));
                    t.Stall();
                    EXPECT_TRUE(t.WaitUntilStalled());
                    t.Signal(SIGTERM);
                  },
                  128 + SIGTERM, Drawn::Sixel, Left::Gif});
  rows.push_back({"4 kitty stalled SIGHUP", kCells, {},
                  [](T& t) {
                    AnswerAsKitty(t);
                    EXPECT_TRUE(t.WaitFor(T::kKitty));
                    t.Stall();
                    EXPECT_TRUE(t.WaitUntilStalled());
                    t.Signal(SIGHUP);
                  },
                  128 + SIGHUP, Drawn::Kitty, Left::Gif});

  //    A slow terminal is not a stalled one: there the signal ends the
  //    animation as it does elsewhere, though it comes while the program
  //    waits for the terminal to take a frame.
  rows.push_back({"4 blocks on a slow terminal, SIGTERM", kCells, {},
                  [](T& t) {
                    AnswerPlain(t);
                    EXPECT_TRUE(PictureShown(t));
                    t.Slow(4096);
                    EXPECT_TRUE(t.WaitUntilStalled());  // between two slow reads: the program waits
                    t.Signal(SIGTERM);
                    t.Sleep(300);
                    t.Slow(0);  // the rest, the credits included, is read before the end is looked at
                  },
                  0, Drawn::Blocks, Left::Gif});

  // 5. Sizes in pixels that no screen has: bounded, or the blocks.
  rows.push_back({"5 a cell of 999999 pixels gives the blocks", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Type("\x1b[6;999999;999999t\x1b[?62;4;22c");
                    EXPECT_TRUE(PictureShown(t));
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});
  rows.push_back({"5 a window of 65535 pixels, SIGTERM", kHugeWindow, {},
                  [](T& t) {
                    AnswerAsSixel(t);
                    EXPECT_TRUE(t.WaitFor(T::kSixel, 2));
                    EXPECT_LT(t.ProgramPeakKb(), kMostMemoryKb);
                    t.Signal(SIGTERM);
                  },
                  0, Drawn::Sixel, Left::Gif});
  rows.push_back({"5 a window of 65535 pixels under kitty, SIGTERM", kHugeWindow, {},
                  [](T& t) {
                    AnswerAsKitty(t);
                    EXPECT_TRUE(t.WaitFor(T::kKitty, 2));
                    EXPECT_LT(t.ProgramPeakKb(), kMostMemoryKb);
                    t.Signal(SIGTERM);
                  },
                  0, Drawn::Kitty, Left::Gif});
  rows.push_back({"5 resized to 65535 pixels, SIGTERM", kCellsAndPixels, {},
                  [](T& t) {
                    AnswerAsSixel(t);
                    EXPECT_TRUE(t.WaitFor(T::kSixel));
                    t.Resize(kHugeWindow);
                    EXPECT_TRUE(t.WaitFor(T::kSixel, t.Count(T::kSixel) + 2));
                    EXPECT_LT(t.ProgramPeakKb(), kMostMemoryKb);
                    t.Signal(SIGTERM);
                  },
                  0, Drawn::Sixel, Left::Gif});

  // 6. Floods of keys: handed over in linear time, a frame's work bounded.
  rows.push_back({"6 800 KB typed while the terminal is asked, SIGTERM", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Type(std::string(800 * 1024, 'x'));
                    t.Type("\x1b[?62;22c");
                    EXPECT_TRUE(PictureShown(t));
                    t.Sleep(200);
                    t.Signal(SIGTERM);
                  },
                  0, Drawn::Blocks, Left::Gif});
  rows.push_back({"6 a flood during the animation, SIGTERM", kCells, {},
                  [](T& t) {
                    AnswerPlain(t);
                    EXPECT_TRUE(PictureShown(t));
                    t.StartFlood();
                    t.Sleep(2000);
                    t.Signal(SIGTERM);
                  },
                  0, Drawn::Blocks, Left::Gif, true});

  // 7. Detection keeps its deadline whatever comes.
  rows.push_back({"7 a long answer, the suspend character, more bytes", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Type("\x1b[?62;" + std::string(4000, '1') + "c\x1a" + "more");
                    EXPECT_TRUE(t.WaitUntilBackFromStops(1));
                    EXPECT_TRUE(PictureShown(t)) << "detection hangs";
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});
  rows.push_back({"7 random answers", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Type(RandomBytes(5000, 21));
                    EXPECT_TRUE(t.WaitUntilBackFromStops(1));
                    EXPECT_TRUE(PictureShown(t)) << "detection hangs";
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});

  //    A terminal of 16 colour registers, sixel asked for: the pictures
  //    use no more registers than it has, at a whole multiple too.
  rows.push_back({"7 sixel asked of a terminal of 16 registers", kCellsAndPixels,
                  {"--terminal-graphics", "sixel", "--scaling", "integer"},
                  [](T& t) {
                    t.WaitFor(T::kQuestion, 1);
                    t.Type("\x1b[?62;4;22c");
                    t.WaitFor(T::kQuestion, 2);
                    t.Type("\x1b[?1;0;16S\x1b[?62;4;22c");
                    EXPECT_TRUE(t.WaitFor(T::kSixel, 300, std::chrono::seconds(30)));
                    t.Type("q");
                    EXPECT_EQ(t.Count(T::kRegister16), 0) << "a register it does not have";
                  },
                  0, Drawn::Sixel, Left::Gif});

  //    The probe waits for the answer, not for a clock: a terminal on a
  //    slow link (or started on a busy machine) gets its pixels; one that
  //    answers nothing gets the blocks after the bound, and the quit key and
  //    the signals are obeyed while it waits.
  rows.push_back({"7 kitty answering 1.5 s late gets its pixels", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Sleep(1500);
                    t.Type("\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c");
                    EXPECT_TRUE(t.WaitFor(T::kKitty));
                    t.Type("q");
                  },
                  0, Drawn::Kitty, Left::Gif});
  rows.push_back({"7 no answer at all: the blocks after 5 s", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    const auto asked = std::chrono::steady_clock::now();
                    EXPECT_TRUE(t.WaitFor(T::kBlocks, 1, std::chrono::seconds(10))) << "detection hangs";
                    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(4500))
                        << "gave up before the bound";
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});
  rows.push_back({"7 no answer, q while the terminal is asked", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Sleep(1000);
                    t.Type("q");
                    EXPECT_TRUE(t.WaitFor(T::kCredits, 1, std::chrono::seconds(3))) << "q waited for the bound";
                  },
                  0, Drawn::Nothing, Left::Gif});  // q ends the animation at frame 1, which has no half block
  rows.push_back({"7 no answer, SIGTERM after 2 s of asking", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Sleep(2000);
                    t.Signal(SIGTERM);
                  },
                  128 + SIGTERM, Drawn::Nothing, Left::Old});

  // 8. Answers that come late are the program's, not the shell's.
  rows.push_back({"8 a late answer after a short run", kCells, {"--frames", "5"},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Sleep(5600);  // after the 5 s the program waits
                    t.Type("\x1b[?62;22c");
                  },
                  0, Drawn::Blocks, Left::Gif});
  rows.push_back({"8 Ctrl-Z while the terminal is asked, answers late", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Sleep(100);
                    t.Type("\x1a");
                    t.Sleep(200);
                    t.Type("\x1b_Gi=31;OK\x1b\\\x1b[6;16;8t\x1b[?62;22c");
                    EXPECT_TRUE(t.WaitUntilBackFromStops(1));
                    EXPECT_TRUE(PictureShown(t));
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});

  // The suspend character typed again while the program gives the terminal
  // back (it reads the answers it is owed first): one stop, not a second
  // one right after fg.
  rows.push_back({"8 Ctrl-Z twice while the terminal is asked, one stop", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Type("\x1a");
                    t.Sleep(200);
                    t.Type("\x1a");
                    EXPECT_TRUE(t.WaitUntilBackFromStops(1));
                    EXPECT_EQ(t.QueuedAtStops().size(), 1u) << "stops";
                    EXPECT_TRUE(PictureShown(t));
                    t.Type("q");
                  },
                  0, Drawn::Blocks, Left::Gif});

  // 11. p holds the picture of pixels, with "paused" beside it, until the
  //     next key; the frames then go on. A termination signal ends the hold.
  for (bool kitty : {true, false}) {
    rows.push_back({std::string("11 p holds ") + (kitty ? "kitty" : "sixel") + " with the sign", kCells, {},
                    [kitty](T& t) {
                      const std::string_view picture = kitty ? T::kKitty : T::kSixel;
                      kitty ? AnswerAsKitty(t) : AnswerAsSixel(t);
                      EXPECT_TRUE(t.WaitFor(picture, 2));
                      t.Type("p");
                      EXPECT_TRUE(t.WaitFor(T::kPaused)) << "no sign";
                      EXPECT_GT(t.LastAt(T::kPaused), t.LastAt(picture)) << "the sign before the picture";
                      t.Sleep(300);  // a picture skipped before the hold is drawn
                      const int held = t.Count(picture);
                      t.Sleep(700);
                      EXPECT_EQ(t.Count(picture), held) << "frames during the hold";
                      t.Type("x");
                      EXPECT_TRUE(t.WaitFor(picture, held + 5)) << "still held";
                      t.Type("p");
                      EXPECT_TRUE(t.WaitFor(T::kPaused, 2));
                      t.Signal(SIGTERM);
                    },
                    0, kitty ? Drawn::Kitty : Drawn::Sixel, Left::Gif});
  }

  // 13. Before the display is open, SIGTERM ends the program by the signal.
  rows.push_back({"13 SIGTERM while the terminal is asked", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Signal(SIGTERM);
                  },
                  128 + SIGTERM, Drawn::Nothing, Left::Old});
  rows.push_back({"13 two SIGTERMs while the terminal is asked", kCells, {},
                  [](T& t) {
                    t.WaitFor(T::kQuestion);
                    t.Signal(SIGTERM);
                    t.Sleep(100);
                    t.Signal(SIGTERM);
                  },
                  128 + SIGTERM, Drawn::Nothing, Left::Old});
  return rows;
}

class HostileTerminals : public testing::TestWithParam<Row> {
 protected:
  static void SetUpTestSuite() {
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
  }
};

TEST_P(HostileTerminals, EndAsDocumented) {
  const Row& row = GetParam();
  const test::MemoryTempDir temp;
  const std::string& dir = temp.path();
  fs::create_directory(dir + "/o");
  std::ofstream(dir + "/SVGA256.BGI", std::ios::binary) << test::GoodDriverBytes();
  const std::string old = "OLD BYTES\n";
  std::ofstream(dir + "/o/t.gif", std::ios::binary) << old;

  int status = -1;
  std::string err, queued, settingsAfter;
  std::vector<std::string> atStops;
  double signalToEnd = 0;
  int drawnBlocks = 0, drawnSixel = 0, drawnKitty = 0, credits = 0;
  {
    HostileTerminal t(row.size);
    std::vector<std::string> args = {"--display", "terminal", "--seed", "11", "--record", "o/t.gif"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    t.Start(VIMBA_BINARY, args, dir);
    row.play(t);
    status = t.Wait(kPatience);
    signalToEnd = t.SecondsFromLastSignalToEnd();
    settingsAfter = t.SettingsNow();
    EXPECT_EQ(settingsAfter, t.SettingsBefore()) << "the terminal's settings changed";
    queued = t.QueuedForShell();
    atStops = t.QueuedAtStops();
    drawnBlocks = t.Count(HostileTerminal::kBlocks);
    drawnSixel = t.Count(HostileTerminal::kSixel);
    drawnKitty = t.Count(HostileTerminal::kKitty);
    credits = t.Count(HostileTerminal::kCredits);
    EXPECT_GE(t.LastAt(HostileTerminal::kAlternateOff), t.LastAt(HostileTerminal::kAlternateOn))
        << "the alternate screen is still on";
  }
  err = test::ReadWholeFile(dir + "/err");
  std::cout << "status " << status << ", " << signalToEnd << " s from the last signal to the end\n";
  EXPECT_EQ(status, row.status) << err;
  EXPECT_LE(signalToEnd, kSignalToEndS) << "the program took this long to act on the signal";
  EXPECT_EQ(credits > 0, row.status == 0) << "the credits";
  if (!row.typesOn) {
    EXPECT_EQ(queued, "") << "left queued for the shell";
  }
  for (const std::string& q : atStops) EXPECT_EQ(q, "") << "queued for the shell while the job was stopped";
  switch (row.drawn) {
    case Drawn::Nothing: EXPECT_EQ(drawnBlocks + drawnSixel + drawnKitty, 0); break;
    case Drawn::Blocks: EXPECT_GT(drawnBlocks, 0); EXPECT_EQ(drawnSixel + drawnKitty, 0); break;
    case Drawn::Sixel: EXPECT_GT(drawnSixel, 0); EXPECT_EQ(drawnBlocks, 0); break;
    case Drawn::Kitty: EXPECT_GT(drawnKitty, 0); EXPECT_EQ(drawnBlocks, 0); break;
  }
  if (row.left == Left::Gif) {
    test::ReadGif gif = test::ReadGifFile(dir + "/o/t.gif");
    EXPECT_TRUE(gif.ok) << "not a complete GIF";
    EXPECT_GT(gif.frames.size(), 0u);
  } else {
    EXPECT_TRUE(test::ReadWholeFile(dir + "/o/t.gif") == old) << "the old file changed";
  }
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir + "/o")) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"t.gif"}) << "a stray file";
  bool alone = test::WaitFor([&] { return test::ProcessesWorkingIn(dir).empty(); }, std::chrono::seconds(5));
  EXPECT_TRUE(alone) << "a process outlived the program";
}

std::string RowName(const testing::TestParamInfo<Row>& info) { return test::TestName(info.param.name); }

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

INSTANTIATE_TEST_SUITE_P(Rows, HostileTerminals, testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace vimba
