#include "platform/terminal/graphics_probe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <string>

#include "platform/process/interrupts.h"

namespace vimba {

// Shown in a failed comparison.
void PrintTo(const ProbeReplies& r, std::ostream* out) {
  *out << "{attributes " << r.attributes << ", sixel " << r.sixel << ", kitty " << r.kitty
       << ", cell " << r.cellWidth << " x " << r.cellHeight << ", " << r.colourRegisters
       << " registers, graphics " << r.graphicsWidth << " x " << r.graphicsHeight << "}";
}

namespace {

// What terminals answer to the questions, whole or in pieces, with keys
// typed meanwhile, and what is left when no answer comes.
TEST(GraphicsProbe, ReadsTheAnswersAsATable) {
  struct Case {
    const char* what;
    std::string bytes;
    ProbeReplies expected;
    std::string other;  // what goes to the keys
  };
  const Case cases[] = {
      {"xterm -ti vt340: sixel, cell size",
       "\x1b[6;17;9t\x1b[?63;1;2;4;6;9;15;16;22;28;29c", {true, true, false, 9, 17, 0, 0, 0}, ""},
      {"kitty: the graphics query, cell size, no sixel",
       "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", {true, false, true, 10, 20, 0, 0, 0}, ""},
      {"the kitty query refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", {true, false, false}, ""},
      {"an answer for another image", "\x1b_Gi=7;OK\x1b\\\x1b[?1;2c", {true, false, false}, ""},
      {"a VT100 (parameter 4 is not the first)", "\x1b[?4;2c", {true, false, false}, ""},
      {"sixel limits", "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?64;4c",
       {true, true, false, 0, 0, 256, 1000, 1000}, ""},
      {"sixel limits refused", "\x1b[?1;3;0S\x1b[?2;3;0S\x1b[?64;4c", {true, true, false}, ""},
      {"keys typed around the answers", "q\x1b[A\x1b[6;16;8tx\x1b[?62c\x1bOP",
       {true, false, false, 8, 16}, "q\x1b[Ax\x1bOP"},
      {"no answer: the keys alone", "ab", {}, "ab"},
      {"garbage: nothing taken as an answer", "\x1b[?99;xyz\x1b[t\x1b[6;t\x1b_Gi=31\x1b\\",
       {}, "\x1b[?99;xyz\x1b[t\x1b[6;t"},
      {"cells no terminal has: not taken", "\x1b[6;999999;999999t\x1b[6;16;0t\x1b[6;600;8t\x1b[?62;4c",
       {true, true, false}, ""},
  };
  for (const Case& c : cases) {
    ProbeReplies r;
    std::string other;
    std::size_t used = ParseProbeReplies(c.bytes, r, other);
    EXPECT_EQ(used, c.bytes.size()) << c.what;
    EXPECT_EQ(r, c.expected) << c.what;
    EXPECT_EQ(other, c.other) << c.what;
  }
}

// Answers arrive in pieces: one cut short is kept for the next read.
TEST(GraphicsProbe, AnswersCutShortWaitForTheRest) {
  const std::string whole = "\x1b_Gi=31;OK\x1b\\\x1b[6;17;9t\x1b[?63;4c";
  for (std::size_t cut = 1; cut < whole.size(); ++cut) {
    ProbeReplies r;
    std::string other;
    std::string pending = whole.substr(0, cut);
    pending.erase(0, ParseProbeReplies(pending, r, other));
    pending += whole.substr(cut);
    pending.erase(0, ParseProbeReplies(pending, r, other));
    EXPECT_TRUE(pending.empty()) << cut;
    EXPECT_EQ(r, (ProbeReplies{true, true, true, 9, 17})) << cut;
    EXPECT_EQ(other, "") << cut;
  }
}

// Asking for real: the answers come through a pipe standing in for the
// terminal; without them the probe gives up after its timeout.
TEST(GraphicsProbe, WaitsForTheAttributesOrTheTimeout) {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  {
    const std::string answer = "x\x1b[6;16;8t\x1b[?62;4c";
    ASSERT_EQ(write(in[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ProbeReplies r;
    std::string keys;
    ProbeTerminal(in[0], null, ProbeQuestions(), 5000, r, keys);
    EXPECT_EQ(r, (ProbeReplies{true, true, false, 8, 16}));
    EXPECT_EQ(keys, "x");
  }
  {
    ProbeReplies r;
    std::string keys;
    const auto start = std::chrono::steady_clock::now();
    ProbeTerminal(in[0], null, ProbeQuestions(), 100, r, keys);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(r, ProbeReplies{});
    EXPECT_EQ(keys, "");
  }
  close(in[0]);
  close(in[1]);
  close(null);
}

// The wait is long (a slow link), so the quit key typed meanwhile ends it,
// and a round after it is not asked at all; other keys do not.
TEST(GraphicsProbe, TheQuitKeyEndsTheWait) {
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_NONBLOCK | O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_NONBLOCK | O_CLOEXEC), 0);
  for (const std::string typed : {"q", "x\x1b[Aq"}) {
    ASSERT_EQ(write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ProbeReplies r;
    std::string keys;
    const auto start = std::chrono::steady_clock::now();
    ProbeTerminal(in[0], out[1], ProbeQuestions(), 60000, r, keys);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "waited on after the quit key";
    EXPECT_EQ(keys, typed);
    char asked[256];
    EXPECT_GT(read(out[0], asked, sizeof asked), 0) << "the questions went out";
    // Asked again (the second round), the keys already typed say enough.
    ProbeTerminal(in[0], out[1], SixelQuestions(), 60000, r, keys);
    EXPECT_LT(read(out[0], asked, sizeof asked), 0) << "asked after the quit key";
  }
  {
    const std::string typed = "x\x1b[A";
    ASSERT_EQ(write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    ProbeReplies r;
    std::string keys;
    const auto start = std::chrono::steady_clock::now();
    ProbeTerminal(in[0], out[1], ProbeQuestions(), 300, r, keys);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(keys, typed);
  }
  for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
}

// A terminal that answers with more than any answer is, or floods the
// keys: the probe keeps its deadline and passes on a bounded part as keys;
// a break or a termination signal ends the asking at once.
TEST(GraphicsProbe, KeepsItsDeadlineAndItsBoundsWhateverComes) {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  int in[2];
  ASSERT_EQ(pipe2(in, O_NONBLOCK | O_CLOEXEC), 0);
  fcntl(in[1], F_SETPIPE_SZ, 1 << 20);
  {
    // A device-attributes answer of 40000 bytes, the keys after it.
    const std::string answer = "\x1b[?62;" + std::string(40000, '1') + "c" + std::string(200000, 'k');
    ASSERT_EQ(write(in[1], answer.data(), answer.size()), static_cast<ssize_t>(answer.size()));
    ProbeReplies r;
    std::string keys;
    ProbeTerminal(in[0], null, ProbeQuestions(), 300, r, keys);
    EXPECT_FALSE(r.attributes);
    EXPECT_EQ(keys.size(), 64u * 1024u);
    EXPECT_TRUE(keys.starts_with("\x1b[?62;111"));
  }
  {
    RaiseBreak();
    ProbeReplies r;
    std::string keys;
    const auto start = std::chrono::steady_clock::now();
    ProbeTerminal(in[0], null, ProbeQuestions(), 5000, r, keys);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4)) << "asked on after the break";
    ResetInterrupts();
  }
  close(in[0]);
  close(in[1]);
  close(null);
}

TEST(GraphicsProbe, ChoosesTheUsersChoiceElseKittyElseSixelElseBlocks) {
  ProbeReplies both;
  both.kitty = both.sixel = true;
  ProbeReplies sixel;
  sixel.sixel = true;
  ProbeReplies none;
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Auto, both), TerminalGraphics::Kitty);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Auto, sixel), TerminalGraphics::Sixel);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Auto, none), TerminalGraphics::Blocks);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Sixel, both), TerminalGraphics::Sixel);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Kitty, none), TerminalGraphics::Kitty);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::Blocks, both), TerminalGraphics::Blocks);
}

TEST(GraphicsProbe, TmuxAndScreenAreMultiplexers) {
  EXPECT_TRUE(BehindMultiplexer("/tmp/tmux-0/default,1,0", "xterm"));
  EXPECT_TRUE(BehindMultiplexer(nullptr, "tmux-256color"));
  EXPECT_TRUE(BehindMultiplexer("", "screen.xterm-256color"));
  EXPECT_FALSE(BehindMultiplexer("", "xterm-kitty"));
  EXPECT_FALSE(BehindMultiplexer(nullptr, nullptr));
}

}  // namespace
}  // namespace vimba
