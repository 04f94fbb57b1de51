// Chooses the display back-end that the command line asked for.
#include <unistd.h>

#include "platform/graph/display.h"
#include "platform/headless/headless_display.h"
#include "platform/settings.h"

namespace vimba {

std::unique_ptr<Display> MakeDisplay(std::string& reason) {
  switch (CurrentSettings().display) {
    case DisplayKind::None:
      return std::make_unique<HeadlessDisplay>(STDIN_FILENO);
    case DisplayKind::Auto:
      break;
  }
  reason = "no display found (try --display none for a headless run)";
  return nullptr;
}

}  // namespace vimba
