/*
 * Builds the title by appending to the seed, in fixed order, the parts that apply; an empty notice
 * adds no separator.
 */
#include "platform/present/window_title.h"

namespace vimba {

std::string WindowTitle(std::uint32_t seed, bool recording, bool paused, std::string_view notice) {
  std::string title = "vimba - seed " + std::to_string(seed);
  if (recording) title += " - \u25CF REC";
  if (paused) title += " - paused";
  if (!notice.empty()) {
    title += " - ";
    title += notice;
  }
  return title;
}

}  // namespace vimba
