#include "support/credits_text_screen.h"

#include "main/credits.h"
#include "platform/present/text_render.h"
#include "platform/services/console_sink.h"
#include "support/fixtures.h"

namespace vimba::test {

std::array<std::vector<std::uint32_t>, 2> CreditsTextScreens() {
  static CaptureSink sink;  // the console keeps writing to it
  sink = {};
  UseConsoleSink(&sink, 80, 25);
  ShowCredits();
  std::array<std::vector<std::uint32_t>, 2> screens;
  DrawTextScreen(ConsoleTextScreen(), true, true, screens[0]);
  DrawTextScreen(ConsoleTextScreen(), false, true, screens[1]);
  return screens;
}

}  // namespace vimba::test
