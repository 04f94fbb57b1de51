#include "platform/web/page_query.h"

#include <gtest/gtest.h>

#include "platform/options/command_line.h"

namespace vimba {
namespace {

using Options = std::vector<std::string>;

TEST(PageQuery, AddressOptionsBecomeCommandLineOptions) {
  struct Case {
    const char* query;
    Options options;
  };
  const Case cases[] = {
      {"", {}},
      {"?", {}},
      {"?&", {}},
      {"?seed=5", {"--seed=5"}},
      {"seed=5", {"--seed=5"}},
      {"?seed=5&fps=30&frames=100", {"--seed=5", "--fps=30", "--frames=100"}},
      {"?seed", {"--seed="}},
      {"?frames=", {"--frames="}},
      {"?frames=1%30&f%70s=2", {"--frames=10", "--fps=2"}},
      {"?seed=1&seed=2", {"--seed=1", "--seed=2"}},
      {"?seed=%zz", {"--seed=%zz"}},
      {"?&seed=3&", {"--seed=3"}},
  };
  for (const Case& c : cases) {
    PageQuery query = ReadPageQuery(c.query);
    EXPECT_EQ(query.options, c.options) << c.query;
    EXPECT_EQ(query.error, "") << c.query;
  }
}

// A parameter the page does not know is refused, as the command line
// refuses an unknown option, in words for a page.
TEST(PageQuery, UnknownParametersAreRefused) {
  struct Case {
    const char* query;
    const char* name;
  };
  const Case cases[] = {
      {"?foo=1", "'foo'"},
      {"?seed=7&utm_source=mail", "'utm_source'"},
      {"?display=none", "'display'"},      // command-line options the page does not take
      {"?screenshot=x.png", "'screenshot'"},
      {"?Seed=1", "'Seed'"},               // names are exact
      {"?=5", "''"},
      {"?s%0Aeed=1", "'s\\need'"},         // a decoded control character stays on one line
  };
  for (const Case& c : cases) {
    PageQuery query = ReadPageQuery(c.query);
    EXPECT_EQ(query.error, std::string("unknown parameter ") + c.name + " in the address; known: seed, fps, frames")
        << c.query;
    EXPECT_TRUE(query.options.empty()) << c.query;
  }
}

// The page's options go through the command line's own parser, and its
// messages are worded for the page.
TEST(PageQuery, TheCommandLineParserJudgesTheValues) {
  vimba::Options settings;
  std::string error;
  ASSERT_EQ(ParseCommandLine(ReadPageQuery("?seed=4294967295&fps=0&frames=9").options, settings, error),
            ParseOutcome::Run);
  EXPECT_EQ(settings.seed, 4294967295u);
  EXPECT_EQ(settings.fps, 0);
  EXPECT_EQ(settings.frames, 9u);

  struct Case {
    const char* query;
    const char* message;
  };
  const Case cases[] = {
      {"?seed=abc", "parameter 'seed' in the address needs a whole number from 0 to 4294967295, not 'abc'"},
      {"?seed", "parameter 'seed' in the address needs a whole number from 0 to 4294967295, not ''"},
      {"?frames=0", "parameter 'frames' in the address needs a whole number from 1 to 2147483647, not '0'"},
      {"?fps=1001", "parameter 'fps' in the address needs a whole number from 0 to 1000, not '1001'"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ParseCommandLine(ReadPageQuery(c.query).options, settings, error), ParseOutcome::Error) << c.query;
    EXPECT_EQ(PageWordedError(error), c.message);
  }
  EXPECT_EQ(PageWordedError("unexpected argument 'x'"), "unexpected argument 'x'");
}

}  // namespace
}  // namespace vimba
