#include "platform/services/heap.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/process/termination.h"

namespace vimba {

namespace {

// Blocks are handed out in 16-byte units, so every block is aligned for any
// element type. The free list is an array of [start, end) unit ranges, kept
// sorted and coalesced.
constexpr std::size_t kUnit = 16;
constexpr std::size_t kUnits = kHeapBytes / kUnit;
constexpr std::size_t kMaxFreeRanges = 256;
constexpr unsigned char kJunk = 0xA5;

struct Range {
  std::size_t start, end;
};

alignas(kUnit) unsigned char arena[kHeapBytes];
std::array<Range, kMaxFreeRanges> freeRanges{{{0, kUnits}}};
std::size_t freeCount = 1;

std::size_t UnitsFor(std::uint16_t size) { return (std::size_t{size} + kUnit - 1) / kUnit; }

}  // namespace

void ResetHeap() {
  freeRanges[0] = {0, kUnits};
  freeCount = 1;
}

std::size_t LargestFreeBlock() {
  std::size_t best = 0;
  for (std::size_t i = 0; i < freeCount; ++i) {
    best = std::max(best, freeRanges[i].end - freeRanges[i].start);
  }
  return best * kUnit;
}

void* AllocBlock(std::uint16_t size, CodeLocation where) {
  std::size_t units = std::max<std::size_t>(1, UnitsFor(size));
  for (std::size_t i = 0; i < freeCount; ++i) {
    Range& r = freeRanges[i];
    if (r.end - r.start < units) continue;
    unsigned char* block = arena + r.start * kUnit;
    r.start += units;
    if (r.start == r.end) {
      std::copy(freeRanges.begin() + static_cast<std::ptrdiff_t>(i + 1),
                freeRanges.begin() + static_cast<std::ptrdiff_t>(freeCount),
                freeRanges.begin() + static_cast<std::ptrdiff_t>(i));
      --freeCount;
    }
    std::memset(block, kJunk, units * kUnit);
    return block;
  }
  RunTimeError(203, where);
}

void ReleaseBlock(void* block, std::uint16_t size, CodeLocation where) {
  auto* p = static_cast<unsigned char*>(block);
  if (p < arena || p >= arena + kHeapBytes ||
      static_cast<std::size_t>(p - arena) % kUnit != 0) {
    RunTimeError(204, where);
  }
  std::size_t start = static_cast<std::size_t>(p - arena) / kUnit;
  std::size_t end = std::min(kUnits, start + std::max<std::size_t>(1, UnitsFor(size)));
  // Insert in order, then merge with the neighbours.
  std::size_t i = 0;
  while (i < freeCount && freeRanges[i].start < start) ++i;
  if (freeCount == kMaxFreeRanges) return;  // too fragmented to track: the block stays lost
  std::copy_backward(freeRanges.begin() + static_cast<std::ptrdiff_t>(i),
                     freeRanges.begin() + static_cast<std::ptrdiff_t>(freeCount),
                     freeRanges.begin() + static_cast<std::ptrdiff_t>(freeCount + 1));
  freeRanges[i] = {start, end};
  ++freeCount;
  auto merge = [](std::size_t at) {
    if (at + 1 >= freeCount || freeRanges[at].end < freeRanges[at + 1].start) return;
    freeRanges[at].end = std::max(freeRanges[at].end, freeRanges[at + 1].end);
    std::copy(freeRanges.begin() + static_cast<std::ptrdiff_t>(at + 2),
              freeRanges.begin() + static_cast<std::ptrdiff_t>(freeCount),
              freeRanges.begin() + static_cast<std::ptrdiff_t>(at + 1));
    --freeCount;
  };
  merge(i);
  if (i > 0) merge(i - 1);
}

}  // namespace vimba
