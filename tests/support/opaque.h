// A value passed through memory the compiler cannot see into, so that the
// arithmetic done with it happens at run time, where its faults are
// recorded, and is not folded into a constant by the compiler.
#pragma once

#include <cstddef>

namespace vimba::test {

template <class T>
T Opaque(T v) {
  static volatile unsigned char passage[sizeof(T)];
  auto* bytes = reinterpret_cast<unsigned char*>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i) passage[i] = bytes[i];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = passage[i];
  return v;
}

}  // namespace vimba::test
