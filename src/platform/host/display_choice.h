// Which display the graphics library opens: the row of the display table
// (options/display_table.h) that the options ask for, in every build.
#pragma once

#include <span>
#include <string>

#include "platform/graph/graph_setup.h"
#include "platform/options/display_table.h"
#include "platform/options/options.h"

namespace vimba {

// The row of `rows` that opens for `options`: the one of the chosen kind
// that this build has, else the first of that kind (whose stand-in says why
// it cannot open); for auto, the first row with a probe that this build has
// and whose probe finds its display. Null when auto finds none, with the
// reason of the last row auto tried.
const DisplayRow* ChooseDisplay(std::span<const DisplayRow> rows, const Options& options,
                                std::string& reason);

// Makes the display the options ask for when the graphics library opens:
// the probes run then, not before.
DisplayFactory MakeDisplayFactory(const Options& options);

}  // namespace vimba
