// The choice of display, one reading of the display table for every build.
#include "platform/host/display_choice.h"

#include "platform/host/seed_note.h"

namespace vimba {

namespace {

const DisplayRow* ChooseByProbe(std::span<const DisplayRow> rows, std::string& reason) {
  const DisplayRow* lastTried = nullptr;
  for (const DisplayRow& row : rows) {
    if (row.probe == nullptr || !InThisBuild(row)) continue;
    if (row.probe()) return &row;
    lastTried = &row;
  }
  reason = lastTried ? std::string(lastTried->noneFound) : "no display found";
  return nullptr;
}

}  // namespace

const DisplayRow* ChooseDisplay(std::span<const DisplayRow> rows, const Options& options,
                                std::string& reason) {
  if (options.display == DisplayKind::Auto) return ChooseByProbe(rows, reason);
  const DisplayRow* first = nullptr;
  for (const DisplayRow& row : rows) {
    if (row.kind != options.display || row.open == nullptr) continue;
    if (InThisBuild(row)) return &row;
    if (first == nullptr) first = &row;
  }
  if (first == nullptr) reason = "no such display";
  return first;
}

DisplayFactory MakeDisplayFactory(const Options& options) {
  return [options](std::string& reason) -> std::unique_ptr<Display> {
    const DisplayRow* row = ChooseDisplay(DisplayTable(), options, reason);
    if (row == nullptr) return nullptr;
    // Before the display is made, so that the line comes after the display
    // (and the terminal it took) is given back.
    if (row->seedLineAtEnd) NoteSeedAtExit();
    return row->open(options, reason);
  };
}

}  // namespace vimba
