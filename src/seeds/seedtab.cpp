#include "seeds/seedtab.h"

#include "platform/services/heap.h"
#include "platform/services/random.h"

namespace vimba {

double* MakeSeedTable() {
  auto* table = static_cast<double*>(AllocBlock(kSeedEntries * sizeof(double)));
  for (int i = 0; i < kSeedEntries; ++i) {
    table[i] = static_cast<double>(RandomReal());  // exact: 31 significant bits at most
  }
  return table;
}

}  // namespace vimba
