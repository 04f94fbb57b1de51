#include "seeds/seedtab.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "platform/services/heap.h"
#include "platform/services/random.h"

namespace vimba {
namespace {

// Known values of the generator, worked out apart from the program: from
// state 777, state * 1664525 + 1013904223 (mod 2^32) steps to 2307240148,
// 3244385827, 3598587174, 1845045837, ...; each new state read as signed
// 32-bit, its magnitude over 2^31, is one draw. Given here for the entries
// the animation reads (0..3 and 7) and the last one, with the state after
// the 101st step.
TEST(SeedTab, OneDrawPerEntryInIndexOrder) {
  const std::pair<int, std::uint32_t> known[] = {
      {0, 1987727148u},  // state 2307240148, that is -1987727148
      {1, 1050581469u},  // state 3244385827
      {2, 696380122u},   // state 3598587174
      {3, 1845045837u}, {7, 2108343249u}, {100, 512104744u}};
  ResetHeap();
  SetRandomState(777);
  const double* table = MakeSeedTable();
  for (auto [entry, magnitude] : known) {
    EXPECT_EQ(table[entry], magnitude / 2147483648.0) << entry;
  }
  EXPECT_EQ(RandomState(), 512104744u) << "not one draw per entry";
  for (int i = 0; i < kSeedEntries; ++i) {
    EXPECT_GE(table[i], 0.0) << i;
    EXPECT_LE(table[i], 1.0) << i;
  }
  ResetHeap();
}

}  // namespace
}  // namespace vimba
