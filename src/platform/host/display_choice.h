// Which display the graphics library opens: the one the options ask for,
// each back-end built from the options it needs.
#pragma once

#include "platform/graph/graph_setup.h"
#include "platform/options/options.h"

namespace vimba {

DisplayFactory MakeDisplayFactory(const Options& options);

}  // namespace vimba
