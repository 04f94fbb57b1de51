/*
 * Checks how argument lists turn into an Options value, an outcome (Run, Help, Version or Error)
 * and an error text. The tests go through the Parse helper, many of them looping over a table that
 * puts argument lists beside the field or message expected. Where a line should be accepted, the
 * outcome is asserted before the fields are read. Some tests parse several times into one Options,
 * so they also rely on a parse not keeping settings from the one before. The words of --display
 * are taken from the display table, while those of the other word options are written out here and
 * must be kept in step by hand.
 */
#include "platform/options/command_line.h"
#include "platform/options/display_table.h"
#include "platform/process/quoted.h"

#include <gtest/gtest.h>

#include <algorithm>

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
  // Mixes both ways of giving a value in one line, so a separate value must use up exactly one
  // argument. The numbers are the largest accepted: 4294967295 is 2^32-1 and 2147483647 is 2^31-1.
  ASSERT_EQ(Parse({"--display", "none", "--seed=4294967295", "--frames", "2147483647",
                   "--screenshot=out.png"},
                  s, error),
            ParseOutcome::Run)
      << error;
  EXPECT_EQ(s.display, DisplayKind::None);
  // The seed is optional, and reading an empty one through * is undefined; the assertion above
  // ends the test first if the line was refused.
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
  // A capital X separates width and height too. The later --scale must clear the size already
  // read, so width goes from 160 back to 0 rather than staying beside scale 16.
  ASSERT_EQ(Parse({"--geometry", "160X120", "--scale=16"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 16);
  EXPECT_EQ(s.width, 0);
  ASSERT_EQ(Parse({"--scale", "2", "--geometry", "16384x16384"}, s, error), ParseOutcome::Run) << error;
  EXPECT_EQ(s.scale, 0);
  EXPECT_EQ(s.height, 16384);
  // The parse before left 16384x16384 in s. An empty line must bring width back to 0, which shows
  // that a parse starts from the defaults and not from what the caller's Options held.
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.scale, 0);  // fitted to the desktop
  EXPECT_EQ(s.width, 0);
}

// Each word of each word option, separate and joined, stands for its own kind
// (a display's word for the kind of its row in the display table).
TEST(CommandLine, EveryWordOfTheWordOptions) {
  for (const DisplayRow& row : DisplayTable()) {
    if (row.word.empty()) continue;
    const std::string word(row.word);
    // One argument list has two elements, the other a single joined one; the call below has to
    // cope with both lengths.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--display", word}, {"--display=" + word}}) {
      Options s{.display = DisplayKind::GivenWindow};
      std::string error;
      // For the joined form args[0] and args.back() are the same element, so the option is passed
      // twice, which is harmless because the last one counts. The leading --display=none makes a
      // word that is ignored show up as None, for every kind but None itself.
      ASSERT_EQ(Parse({"--display=none", args[0], args.back()}, s, error), ParseOutcome::Run)
          << error;
      EXPECT_EQ(s.display, row.kind) << word;
    }
  }
  const std::pair<const char*, TerminalGraphics> graphics[] = {
      {"auto", TerminalGraphics::Auto},
      {"kitty", TerminalGraphics::Kitty},
      {"sixel", TerminalGraphics::Sixel},
      {"blocks", TerminalGraphics::Blocks}};
  for (const auto& [word, kind] : graphics) {
    Options s;
    std::string error;
    // Auto is also the default, so "auto" alone would pass even if it were never stored. With
    // sixel set first, the word has to overwrite it.
    ASSERT_EQ(Parse({"--terminal-graphics=sixel", "--terminal-graphics", word}, s, error),
              ParseOutcome::Run)
        << error;
    EXPECT_EQ(s.terminalGraphics, kind) << word;
  }
  // --scaling: the window's and the screensaver's; the default is theirs to choose.
  const std::pair<const char*, Scaling> scalings[] = {{"integer", Scaling::Integer}, {"sharp", Scaling::Sharp}};
  for (const auto& [word, kind] : scalings) {
    Options s;
    std::string error;
    ASSERT_EQ(Parse({"--root", "--scaling", word}, s, error), ParseOutcome::Run) << error;
    EXPECT_EQ(s.scaling, kind) << word;
  }
  Options s;
  std::string error;
  ASSERT_EQ(Parse({}, s, error), ParseOutcome::Run);
  EXPECT_EQ(s.terminalGraphics, TerminalGraphics::Auto);
  // Scaling::Auto is reached only by leaving --scaling out: the word "auto" is among the refused
  // values further down.
  EXPECT_EQ(s.scaling, Scaling::Auto);
}

// Both ends of every range are taken, as written.
TEST(CommandLine, TheEndsOfEachRange) {
  struct Case {
    std::vector<std::string> args;
    // A plain function pointer is enough because the lambdas below capture nothing. Widening every
    // field to 64 bits lets one table compare fields of different types.
    std::uint64_t (*field)(const Options&);
    std::uint64_t expected;
  };
  // An unset seed reads as 12345, which no case expects, so a seed that was never stored cannot
  // pass for the valid seed 0.
  auto seed = [](const Options& o) -> std::uint64_t { return o.seed.value_or(12345); };
  auto frames = [](const Options& o) -> std::uint64_t { return o.frames; };
  // A negative value would become a huge number in this cast and fail the comparison, not slip
  // through.
  auto fps = [](const Options& o) -> std::uint64_t { return static_cast<std::uint64_t>(o.fps); };
  auto scale = [](const Options& o) -> std::uint64_t {
    return static_cast<std::uint64_t>(o.scale);
  };
  auto width = [](const Options& o) -> std::uint64_t {
    return static_cast<std::uint64_t>(o.width);
  };
  auto height = [](const Options& o) -> std::uint64_t {
    return static_cast<std::uint64_t>(o.height);
  };
  auto window = [](const Options& o) -> std::uint64_t { return o.windowId; };
  // Each case reads one field, so a geometry appears twice, once for its width and once for its
  // height. "007" shows that leading zeros are allowed.
  const Case cases[] = {
      {{"--seed", "0"}, seed, 0},
      {{"--seed", "4294967295"}, seed, 4294967295u},
      {{"--seed", "007"}, seed, 7},
      {{"--frames", "1"}, frames, 1},
      {{"--frames", "2147483647"}, frames, 2147483647u},
      {{"--fps", "0"}, fps, 0},
      {{"--fps", "1000"}, fps, 1000},
      {{"--scale", "1"}, scale, 1},
      {{"--scale", "16"}, scale, 16},
      {{"--geometry", "160x120"}, width, 160},
      {{"--geometry", "160x120"}, height, 120},
      {{"--geometry", "16384x16384"}, width, 16384},
      {{"--geometry", "16384x16384"}, height, 16384},
      {{"--window-id", "1"}, window, 1},
      {{"--window-id", "0xFFFFFFFF"}, window, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    Options s;
    std::string error;
    // Both the messages here index args[1], so each case needs at least two arguments; a joined
    // "--seed=0" would read past the end.
    ASSERT_EQ(Parse(c.args, s, error), ParseOutcome::Run)
        << c.args[0] << " " << c.args[1] << ": " << error;
    EXPECT_EQ(c.field(s), c.expected) << c.args[0] << " " << c.args[1];
  }
}

TEST(CommandLine, HelpAndVersion) {
  Options s;
  std::string error;
  EXPECT_EQ(Parse({"--help"}, s, error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"-h"}, s, error), ParseOutcome::Help);
  EXPECT_EQ(Parse({"--version"}, s, error), ParseOutcome::Version);
}

TEST(CommandLine, BadCommandLinesAreRefusedWithAMessage) {
  // Many values lie one step outside a range: 4294967296 for the seed, 2147483648 for frames, 17
  // for the scale, 159 or 16385 for a width. The 23-digit frame count does not fit in 64 bits
  // either, so it must be refused and not wrap round to something valid. "6O" ends in the letter
  // O, and "Sharp" shows that words are matched by case.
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
    // A failed expectation does not end the test, so one run reports every line that is wrongly
    // accepted.
    EXPECT_EQ(Parse(args, s, error), ParseOutcome::Error) << args[0];
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// The messages, word for word: each kind of value, an unknown word, a
// missing or unwanted value, an unknown option.
TEST(CommandLine, EachRefusalSaysWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // "auto, window, terminal or none": the display table's words, each once.
  std::vector<std::string> words;
  for (const DisplayRow& row : DisplayTable()) {
    const std::string word(row.word);
    // A word can stand in more than one row, when several back-ends answer to it. Searching a
    // vector keeps the words in table order, which a sorted set would lose.
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
      words.push_back(word);
    }
  }
  std::string displays;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // The first word gets no separator, the last " or " and the others ", ". Testing i == 0 first
    // keeps a lone word free of " or ".
    displays += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  }
  // rfind from position 0 matches only at the start. The comma after "window" also means that at
  // least two more words follow, since with three words the text would read "auto, window or ...".
  ASSERT_EQ(displays.rfind("auto, window, ", 0), 0u) << displays;
  // An unrecognized option is quoted whole, with its "=1", and shortened names such as --disp are
  // not completed. --help=x counts as unrecognized, while --fullscreen=yes is told that it takes
  // no value. An empty value differs from a missing one: --record "" lacks a file name, a final
  // --record lacks a value. The last case shows that a good option earlier in the line does not
  // save it.
  const Case cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"--bogus=1"}, "unrecognized option '--bogus=1'"},
      {{"--help=x"}, "unrecognized option '--help=x'"},
      {{"--version="}, "unrecognized option '--version='"},
      {{"--disp", "none"}, "unrecognized option '--disp'"},
      {{"-h=1"}, "unexpected argument '-h=1'"},
      {{"file"}, "unexpected argument 'file'"},
      {{"--"}, "unexpected argument '--'"},
      {{"--display", "vga"}, "unknown display 'vga' (choose " + displays + ")"},
      {{"--display="}, "unknown display '' (choose " + displays + ")"},
      {{"--display", "Window"}, "unknown display 'Window' (choose " + displays + ")"},
      {{"--terminal-graphics", "iterm"},
       "unknown terminal graphics 'iterm' (choose auto, kitty, sixel or blocks)"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 4294967295, not '-1'"},
      {{"--frames", "0"}, "--frames needs a whole number from 1 to 2147483647, not '0'"},
      {{"--fps", "1001"}, "--fps needs a whole number from 0 to 1000, not '1001'"},
      {{"--scale", "17"}, "--scale needs a whole number from 1 to 16, not '17'"},
      {{"--geometry", "159x120"},
       "--geometry needs WIDTHxHEIGHT in pixels, from 160x120 to 16384x16384, not '159x120'"},
      {{"--screenshot="}, "--screenshot needs a file name"},
      {{"--record", ""}, "--record needs a file name"},
      {{"--fullscreen=yes"}, "option '--fullscreen' takes no value"},
      {{"--fullscreen="}, "option '--fullscreen' takes no value"},
      {{"--seed"}, "option '--seed' needs a value"},
      {{"--display"}, "option '--display' needs a value"},
      {{"--frames", "9", "--record"}, "option '--record' needs a value"},
  };
  for (const Case& c : cases) {
    Options s;
    std::string error;
    EXPECT_EQ(Parse(c.args, s, error), ParseOutcome::Error) << c.args[0];
    EXPECT_EQ(error, c.error);
  }
}

TEST(CommandLine, MessagesQuoteArgumentsOnOneLine) {
  Options s;
  std::string error;
  // Found by fuzzing: an argument with a line break made a two-line message.
  ASSERT_EQ(Parse({"\x8f\n\x8f\n"}, s, error), ParseOutcome::Error);
  // The doubled backslashes are C++ escapes: the message holds the visible characters \x8F and \n,
  // not the raw byte and line break.
  EXPECT_EQ(error, "unexpected argument '\\x8F\\n\\x8F\\n'");
  // ESC followed by [2J clears the screen on common terminals, so printing the argument raw would
  // act on the user's terminal instead of showing it.
  ASSERT_EQ(Parse({"--seed", "1\x1b[2J"}, s, error), ParseOutcome::Error);
  EXPECT_EQ(error, "--seed needs a whole number from 0 to 4294967295, not '1\\x1B[2J'");
  // A backslash is doubled as well, so an argument with a typed \n stays distinct from one with a
  // real line break.
  EXPECT_EQ(Quoted("a\\b"), "'a\\\\b'");
}

// The spellings a screensaver daemon and its settings dialog use, one dash
// or two; the id decimal or 0x hexadecimal.
TEST(CommandLine, ScreensaverWindowForms) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t windowId;
  };
  // 27262983 is 0x1a00007 in decimal: 26 * 1048576 + 7. The root forms leave the id at 0, which
  // cannot clash with a given id because --window-id refuses 0. In the last case -root must
  // therefore clear the 5 stored before it.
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
    // These spellings choose the display by themselves; no --display is given.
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
  // Messages name --window-id even when one dash was typed. 0x100000000 and 4294967296 are the
  // same number, one past the largest 32-bit id. C conversions such as strtoul take a sign, so
  // "-5" and the "-1" after 0x are worth their own cases. A single dash works for the whole words
  // -root and -window-id, but not with a joined value, for a part such as -window, or for other
  // options such as -fps.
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
