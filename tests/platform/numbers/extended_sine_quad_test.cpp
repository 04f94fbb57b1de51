// The sine and cosine against quadruple precision: libquadmath's 113-bit
// values, within about one of their own units of the exact ones, rounded to
// the 64-bit significand. Where that rounding is certain (the 113-bit value
// lies clearly off the rounding boundary) it must be ours. Built where the
// compiler has libquadmath (x86).
#include <gtest/gtest.h>

// libquadmath's header is GCC's own: clang (and clang-tidy) does not see it.
#if __has_include(<quadmath.h>)
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/numbers/extended_sine.h"
#include "platform/numbers/sine_known_values.h"
#include "platform/numbers/x87_extended.h"

namespace vimba {
namespace {

// The rounding of q to the 64-bit significand, or false when q lies too
// close to a rounding boundary for its own error to leave it certain.
bool CertainRounding(__float128 q, long double& rounded) {
  rounded = static_cast<long double>(q);
  __float128 toward = static_cast<__float128>(std::nextafter(rounded, q > rounded ? INFINITY : -INFINITY));
  __float128 half = fabsq(toward - static_cast<__float128>(rounded)) / 2;
  __float128 off = fabsq(q - static_cast<__float128>(rounded));
  return fabsq(off - half) > ldexpq(half, -40);
}

// Arguments of every kind the program and the number rules meet.
std::vector<long double> Arguments() {
  std::mt19937_64 random(4242);
  std::vector<long double> xs;
  std::uniform_real_distribution<float> angle(0, 262144);
  std::uniform_real_distribution<float> phase(0, 65536);
  for (int i = 0; i < 40000; ++i) {
    float p = phase(random);
    long double seed = static_cast<long double>(random() >> 33) / 2147483648.0L;
    xs.push_back(angle(random));                  // the view angles
    xs.push_back(0.11L * p);                      // the time step's and re-injection's
    xs.push_back(static_cast<long double>(p) * seed / 100);  // the depth offset's
    xs.push_back(std::ldexp(static_cast<long double>((random() >> 1) | 1), -static_cast<int>(random() % 96)));
  }
  // The hardest reductions: the extended values nearest to multiples of pi/2.
  const __float128 halfPi = 2 * atanq(1);
  for (int k = 1; k <= 20000; ++k) {
    __float128 multiple = halfPi * k;
    long double x = static_cast<long double>(multiple);
    xs.push_back(x);
    xs.push_back(std::nextafter(x, INFINITY));
  }
  for (int e = 20; e < 63; ++e) xs.push_back(static_cast<long double>(ldexpq(halfPi, e)));
  for (const test::KnownSine& k : test::kKnownSines) xs.push_back(X87FromBits(k.x));
  return xs;
}

TEST(ExtendedSineQuad, CorrectlyRounded) {
  int uncertain = 0;
  int compared = 0;
  for (long double x : Arguments()) {
    for (bool sine : {true, false}) {
      __float128 q = sine ? sinq(x) : cosq(x);
      long double expected = 0;
      if (!CertainRounding(q, expected)) {
        ++uncertain;
        continue;
      }
      ++compared;
      ExtendedBits got = sine ? ExtendedSine(ToBits(x)) : ExtendedCosine(ToBits(x));
      ASSERT_EQ(got, ToBits(expected)) << (sine ? "sine" : "cosine") << " of " << static_cast<double>(x);
    }
  }
  EXPECT_LT(uncertain, 5);
  EXPECT_GT(compared, 300000);
}

}  // namespace
}  // namespace vimba

#endif  // __has_include(<quadmath.h>)
