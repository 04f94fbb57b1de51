// Pieces of the random gradient palette that have rules of their own.
#pragma once

#include <cstdint>

namespace vimba {

struct GradientColour {
  double red, green, blue;  // double precision, 0..63.25
};

// A target is accepted when its channel sum differs from the current colour's
// by strictly more than 90 (sums formed in extended precision, left to right).
bool TargetAccepted(const GradientColour& current, const GradientColour& target);

// The clamp of the last run: a run that would pass entry 250 is stretched or
// cut to end exactly at entry 254.
std::int16_t ClampRunLength(std::int16_t next, std::int16_t length);

}  // namespace vimba
