// Heap blocks, from a fixed-size arena of the program's own.
//
// AllocBlock never returns null: when the arena cannot supply a block the
// program ends with run-time error 203. ReleaseBlock of an address outside
// the arena ends it with run-time error 204. A new block's content is
// undefined (filled with a junk pattern, so a read before write shows).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/process/termination.h"

namespace vimba {

// Bytes in the arena: what a DOS program of this size had left after its code,
// data and a 16 KB stack.
inline constexpr std::size_t kHeapBytes = 512 * 1024;

void* AllocBlock(std::uint16_t size, CodeLocation where = Here());
void ReleaseBlock(void* block, std::uint16_t size,
                  CodeLocation where = Here());

// Bytes that a single AllocBlock could still get.
std::size_t LargestFreeBlock();

// Forgets every block: the arena is one free block again (for tests).
void ResetHeap();

}  // namespace vimba
