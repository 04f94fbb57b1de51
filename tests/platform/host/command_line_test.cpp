#include "platform/host/command_line.h"

#include <gtest/gtest.h>

namespace vimba {
namespace {

ParseOutcome Parse(const std::vector<std::string>& args, Options& s, std::string& error) {
  return ParseCommandLine(args, s, error);
}

TEST(CommandLine, NoArgumentsIsTheDemoAsItIs) {
  Options s;
  std::string error;
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.display, DisplayKind::Auto);
  EXPECT_FALSE(s.seed);
  EXPECT_EQ(s.frames, 0u);
  EXPECT_TRUE(s.screenshot.empty());
}

TEST(CommandLine, ValuesSeparateOrJoined) {
  Options s;
  std::string error;
  ASSERT_EQ(Parse({"--display", "none", "--seed=4294967295", "--frames", "2147483647",
                   "--screenshot=out.png"},
                  s, error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(s.display, DisplayKind::None);
  EXPECT_EQ(*s.seed, 4294967295u);
  EXPECT_EQ(s.frames, 2147483647u);
  EXPECT_EQ(s.screenshot, "out.png");
  ASSERT_EQ(Parse({"--display=window", "--fps", "0", "--fullscreen"}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.display, DisplayKind::Window);
  EXPECT_EQ(s.fps, 0);
  EXPECT_TRUE(s.fullscreen);
  ASSERT_EQ(Parse({"--display", "terminal", "--fps=1000"}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.display, DisplayKind::Terminal);
  EXPECT_EQ(s.fps, 1000);
}

// The window's size: --scale N or --geometry WxH, the last one given counts.
TEST(CommandLine, WindowSizeByScaleOrGeometry) {
  Options s;
  std::string error;
  ASSERT_EQ(Parse({"--scale", "1"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.width, 0);
  ASSERT_EQ(Parse({"--geometry=1000x700"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(s.width, 1000);
  EXPECT_EQ(s.height, 700);
  ASSERT_EQ(Parse({"--geometry", "160X120", "--scale=16"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 16);
  EXPECT_EQ(s.width, 0);
  ASSERT_EQ(Parse({"--scale", "2", "--geometry", "16384x16384"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(s.height, 16384);
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.scale, 0);  // fitted to the desktop
  EXPECT_EQ(s.width, 0);
}

TEST(CommandLine, TerminalGraphics) {
  const std::pair<const char*, TerminalPixels> cases[] = {{"auto", TerminalPixels::Auto},
                                                          {"kitty", TerminalPixels::Kitty},
                                                          {"sixel", TerminalPixels::Sixel},
                                                          {"blocks", TerminalPixels::Blocks}};
  for (const auto& [name, kind] : cases) {
    Options s;
    std::string error;
    ASSERT_EQ(Parse({"--terminal-graphics", name}, s, error), ParseOutcome::Run) << error;
    EXPECT_EQ(s.terminalGraphics, kind) << name;
  }
  Options s;
  std::string error;
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.terminalGraphics, TerminalPixels::Auto);
}

// --scaling, for the window and the screensaver; the default is theirs to choose.
TEST(CommandLine, Scaling) {
  const std::pair<const char*, Scaling> cases[] = {{"integer", Scaling::Integer}, {"sharp", Scaling::Sharp}};
  for (const auto& [name, kind] : cases) {
    Options s;
    std::string error;
    ASSERT_EQ(Parse({"--root", "--scaling", name}, s, error), ParseOutcome::Run) << error;
    EXPECT_EQ(s.scaling, kind) << name;
  }
  Options s;
  std::string error;
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.scaling, Scaling::Auto);
}

TEST(CommandLine, HelpAndVersion) {
  Options s;
  std::string error;
  EXPECT_EQ(Parse({"--help"}, s, error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"-h"}, s, error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"--version"}, s, error), ParseOutcome::Version);
}

TEST(CommandLine, BadCommandLinesAreRefusedWithAMessage) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},           {"-x"},
      {"file"},              {"--"},
      {"--seed"},            {"--seed", ""},
      {"--seed", "-1"},      {"--seed", "4294967296"},
      {"--seed", "12a"},     {"--seed", "+5"},
      {"--seed", " 5"},      {"--frames", "0"},
      {"--frames", "2147483648"}, {"--frames", "99999999999999999999999"},
      {"--display", "vga"},  {"--display="},
      {"--terminal-graphics", "iterm"}, {"--terminal-graphics"},
      {"--scaling", "auto"}, {"--scaling", "Sharp"}, {"--scaling"},
      {"--screenshot="},     {"--screenshot"},
      {"--fps", "1001"},     {"--fps", "-1"},
      {"--fps", "6O"},       {"--fullscreen=yes"},
      {"--scale", "0"},      {"--scale", "17"},
      {"--scale", "2x"},     {"--scale"},
      {"--geometry", "800"}, {"--geometry", "800x"},
      {"--geometry", "x600"}, {"--geometry", "159x120"},
      {"--geometry", "160x119"}, {"--geometry", "16385x600"},
      {"--geometry", "800x600+10+10"}, {"--geometry", "-800x600"}};
  for (const auto& args : bad) {
    Options s;
    std::string error;
    EXPECT_EQ(Parse(args, s, error), ParseOutcome::Error) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(CommandLine, MessagesQuoteArgumentsOnOneLine) {
  Options s;
  std::string error;
  // Found by fuzzing: an argument with a line break made a two-line message.
  ASSERT_EQ(Parse({"\x8f\n\x8f\n"}, s, error), ParseOutcome::Error);
  EXPECT_EQ(error, "unexpected argument '\\x8F\\n\\x8F\\n'");
  ASSERT_EQ(Parse({"--seed", "1\x1b[2J"}, s, error), ParseOutcome::Error);
  EXPECT_EQ(error, "--seed needs a whole number from 0 to 4294967295, not '1\\x1B[2J'");
  EXPECT_EQ(Quoted("a\\b"), "'a\\\\b'");
}

// The spellings a screensaver daemon and its settings dialog use, one dash
// or two; the id decimal or 0x hexadecimal.
TEST(CommandLine, ScreensaverWindowForms) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t windowId;
  };
  const Case cases[] = {
      {{"-root"}, 0},
      {{"--root"}, 0},
      {{"-window-id", "0x1a00007"}, 0x1a00007},
      {{"--window-id", "0X1A00007"}, 0x1a00007},
      {{"--window-id=27262983"}, 27262983},
      {{"-window-id", "4294967295"}, 4294967295u},
      {{"-window-id", "0xffffffff"}, 0xffffffffu},
      {{"--window-id", "5", "-root"}, 0},  // the last one counts
  };
  for (const Case& c : cases) {
    Options s;
    std::string error;
    ASSERT_EQ(Parse(c.args, s, error), ParseOutcome::Run) << c.args[0] << ": " << error;
    EXPECT_EQ(s.display, DisplayKind::GivenWindow) << c.args[0];
    EXPECT_EQ(s.windowId, c.windowId) << c.args[0];
  }
  Options s;
  std::string error;
  ASSERT_EQ(Parse({"-root", "--fps", "30", "--seed", "7"}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.fps, 30);
  EXPECT_EQ(*s.seed, 7u);
}

TEST(CommandLine, BadWindowIdsAndOtherSingleDashWordsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  const Case cases[] = {
      {{"-window-id", "0"}, "--window-id needs an X window id, decimal or 0x hexadecimal, not '0'"},
      {{"--window-id", "0x"}, "--window-id needs an X window id, decimal or 0x hexadecimal, not '0x'"},
      {{"-window-id", "0x100000000"},
       "--window-id needs an X window id, decimal or 0x hexadecimal, not '0x100000000'"},
      {{"-window-id", "4294967296"},
       "--window-id needs an X window id, decimal or 0x hexadecimal, not '4294967296'"},
      {{"-window-id", "-5"}, "--window-id needs an X window id, decimal or 0x hexadecimal, not '-5'"},
      {{"-window-id", "12abc"},
       "--window-id needs an X window id, decimal or 0x hexadecimal, not '12abc'"},
      {{"-window-id", "0x-1"}, "--window-id needs an X window id, decimal or 0x hexadecimal, not '0x-1'"},
      {{"-window-id"}, "option '--window-id' needs a value"},
      {{"--root=yes"}, "option '--root' takes no value"},
      {{"-root=1"}, "unexpected argument '-root=1'"},
      {{"-fps", "30"}, "unexpected argument '-fps'"},
      {{"-window"}, "unexpected argument '-window'"},
  };
  for (const Case& c : cases) {
    Options s;
    std::string error;
    EXPECT_EQ(Parse(c.args, s, error), ParseOutcome::Error) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace vimba
