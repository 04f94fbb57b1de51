// SeedTab: the run's random parameters.
#pragma once

namespace vimba {

// A seed table has 101 double-precision entries, 0..100, each one RandomReal
// draw (0 <= entry <= 1).
inline constexpr int kSeedEntries = 101;

// Allocates a new seed table (808 bytes) and fills entries 0..100, in order,
// with one RandomReal draw each.
double* MakeSeedTable();

}  // namespace vimba
