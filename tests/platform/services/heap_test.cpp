#include "platform/services/heap.h"

#include <gtest/gtest.h>

#include <vector>

namespace vimba {
namespace {

class HeapTest : public testing::Test {
 protected:
  void SetUp() override { ResetHeap(); }
  void TearDown() override { ResetHeap(); }
};

TEST_F(HeapTest, BlocksAreDistinctAlignedAndReturnToOneFreeBlock) {
  std::vector<std::pair<void*, std::uint16_t>> blocks;
  for (std::uint16_t size : {808, 40002, 40002, 1204, 1204, 1204, 1}) {
    void* b = AllocBlock(size);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    for (auto& [other, otherSize] : blocks) {
      auto* p = static_cast<char*>(b);
      auto* q = static_cast<char*>(other);
      EXPECT_TRUE(p + size <= q || q + otherSize <= p) << "blocks overlap";
    }
    blocks.emplace_back(b, size);
  }
  // Release in a mixed order; the free ranges merge back into one.
  for (std::size_t i : {1, 3, 0, 6, 2, 5, 4}) ReleaseBlock(blocks[i].first, blocks[i].second);
  EXPECT_EQ(LargestFreeBlock(), kHeapBytes);
}

TEST_F(HeapTest, ReleasedBlockIsReused) {
  void* a = AllocBlock(1000);
  ReleaseBlock(a, 1000);
  EXPECT_EQ(AllocBlock(1000), a);
}

using HeapDeathTest = HeapTest;

TEST_F(HeapDeathTest, RequestLargerThanTheFreeHeapIsRunTimeError203) {
  EXPECT_EXIT(
      {
        for (;;) AllocBlock(65535);
      },
      testing::ExitedWithCode(203), "");
}

TEST_F(HeapDeathTest, ReleaseOutsideTheHeapIsRunTimeError204) {
  static char outside[16];
  EXPECT_EXIT(ReleaseBlock(outside, 16), testing::ExitedWithCode(204), "");
}

}  // namespace
}  // namespace vimba
