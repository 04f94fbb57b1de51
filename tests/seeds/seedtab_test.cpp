#include "seeds/seedtab.h"

#include <gtest/gtest.h>

#include "platform/services/heap.h"
#include "platform/services/random.h"

namespace vimba {
namespace {

TEST(SeedTab, OneDrawPerEntryInIndexOrder) {
  ResetHeap();
  SetRandomState(777);
  double* table = MakeSeedTable();
  SetRandomState(777);
  for (int i = 0; i < kSeedEntries; ++i) {
    EXPECT_EQ(table[i], static_cast<double>(RandomReal())) << i;
    EXPECT_GE(table[i], 0.0);
    EXPECT_LE(table[i], 1.0);
  }
  ResetHeap();
}

}  // namespace
}  // namespace vimba
