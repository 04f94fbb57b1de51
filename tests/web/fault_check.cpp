// Makes one kind of fault in the program's arithmetic inside a computing step
// (BeginArithmetic .. EndArithmetic) and lets the run-time react. Built
// natively and for node, so the two builds' reports can be compared:
//   vimba_fault_check overflow|store|divide|zero-by-zero|infinities|underflow
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/numbers/numbers.h"

namespace {

using vimba::Extended;
using vimba::operator""_ext;  // NOLINT(misc-unused-using-decls): used; consteval calls hide it

volatile unsigned char passage[sizeof(Extended)];

// The value through memory the compiler cannot see into, so that every
// operation below happens at run time, where its faults are recorded.
template <class T>
T Opaque(T v) {
  static_assert(sizeof(T) <= sizeof passage);
  auto* bytes = reinterpret_cast<unsigned char*>(&v);
  for (std::size_t i = 0; i < sizeof(T); ++i) passage[i] = bytes[i];
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = passage[i];
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::string_view what = argv[1];
  Extended big = Opaque(1e4000_ext);
  Extended zero = Opaque(Extended{0});
  Extended one = Opaque(Extended{1});
  Extended tiny = Opaque(1e-4000_ext);
  vimba::BeginArithmetic();
  if (what == "overflow") {
    Opaque(big * big);
  } else if (what == "store") {
    Opaque(static_cast<float>(big / 1e3961_ext));  // 1e39: beyond single precision
  } else if (what == "divide") {
    Opaque(one / zero);
  } else if (what == "zero-by-zero") {
    Opaque(zero / zero);
  } else if (what == "infinities") {
    Opaque((big * big) * zero);  // overflow first: reported as 205
  } else if (what == "underflow") {
    Opaque(tiny * tiny);
  } else {
    return 2;
  }
  vimba::EndArithmetic();
  std::puts("no fault");
  return 0;
}
