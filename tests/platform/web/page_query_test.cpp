#include "platform/web/page_query.h"

#include <gtest/gtest.h>

#include "platform/host/command_line.h"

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
      {"?seed=5", {"--seed=5"}},
      {"seed=5", {"--seed=5"}},
      {"?seed=5&fps=30&frames=100", {"--seed=5", "--fps=30", "--frames=100"}},
      {"?utm_source=mail&seed=7&display=none&screenshot=x", {"--seed=7"}},  // not the program's
      {"?seed", {"--seed"}},
      {"?frames=", {"--frames="}},
      {"?frames=1%30&f%70s=2", {"--frames=10", "--fps=2"}},
      {"?seed=1&seed=2", {"--seed=1", "--seed=2"}},
      {"?seed=%zz", {"--seed=%zz"}},
  };
  for (const Case& c : cases) EXPECT_EQ(PageQueryOptions(c.query), c.options) << c.query;
}

// The page's options go through the command line's own parser.
TEST(PageQuery, TheCommandLineParserJudgesTheValues) {
  vimba::Options settings;
  std::string error;
  ASSERT_EQ(ParseCommandLine(PageQueryOptions("?seed=4294967295&fps=0&frames=9"), settings, error),
            ParseOutcome::Run);
  EXPECT_EQ(settings.seed, 4294967295u);
  EXPECT_EQ(settings.fps, 0);
  EXPECT_EQ(settings.frames, 9u);

  for (const char* bad : {"?seed=abc", "?frames=0", "?fps=1001", "?seed", "?seed=-1"}) {
    EXPECT_EQ(ParseCommandLine(PageQueryOptions(bad), settings, error), ParseOutcome::Error) << bad;
    EXPECT_NE(error.find("--"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vimba
