#include "platform/host/seed_note.h"

#include <cstdio>

#include "platform/graph/graph_setup.h"
#include "platform/process/exit_hooks.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

// An exit hook: after the display has been given back, so the line stays
// readable below whatever the program wrote last.
void WriteSeedIfAnimated() {
  if (GraphicsState() == GraphState::NeverOpened) return;  // no animation, nothing to repeat
  std::fputs(SeedLine(RunSeed()).c_str(), stderr);
}

}  // namespace

std::string SeedLine(std::uint32_t seed) { return "vimba: seed " + std::to_string(seed) + "\n"; }

void NoteSeedAtExit() {
  static bool noted = false;
  if (noted) return;
  noted = true;
  AddExitHook(WriteSeedIfAnimated);
}

}  // namespace vimba
