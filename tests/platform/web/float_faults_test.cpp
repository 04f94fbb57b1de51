// The web build's fault rules judged against the x87 coprocessor itself: the
// same operations on the native extended type, with the status flags read.
#include "platform/web/float_faults.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>

namespace vimba {
namespace {

using Ld = long double;
constexpr Ld kMax = std::numeric_limits<Ld>::max();
constexpr Ld kInf = std::numeric_limits<Ld>::infinity();
const Ld kNan = std::numeric_limits<Ld>::quiet_NaN();

unsigned HardwareFaults() {
  int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) ? kFaultInvalid : 0u) |
         ((raised & FE_DIVBYZERO) ? kFaultDivideByZero : 0u) |
         ((raised & FE_OVERFLOW) ? kFaultOverflow : 0u);
}

TEST(FloatFaults, ArithmeticFaultsAreTheCoprocessors) {
  struct Case {
    char op;
    Ld a, b;
  };
  const Case cases[] = {
      {'+', 1, 2},
      {'+', kMax, kMax},
      {'+', kInf, -kInf},
      {'+', kInf, 1},
      {'+', kNan, 1},
      {'-', kInf, kInf},
      {'-', -kMax, kMax},
      {'-', 3, 3},
      {'*', 0, kInf},
      {'*', kMax, 2},
      {'*', 1e-4000L, 1e-4000L},
      {'*', kNan, kInf},
      {'/', 1, 0},
      {'/', -5, 0},
      {'/', 0, 0},
      {'/', kInf, kInf},
      {'/', kInf, 0},
      {'/', kNan, 0},
      {'/', kMax, 0.5L},
      {'/', 1, 3},
      {'/', 1e-4000L, 1e4000L},
  };
  for (const Case& c : cases) {
    volatile Ld a = c.a;
    volatile Ld b = c.b;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile Ld r = 0;
    switch (c.op) {
      case '+':
        r = a + b;
        break;
      case '-':
        r = a - b;
        break;
      case '*':
        r = a * b;
        break;
      default:
        r = a / b;
        break;
    }
    unsigned hardware = HardwareFaults();
    unsigned judged = c.op == '/' ? FaultOfDivision<Ld>(a, b, r) : FaultOfArithmetic<Ld>(a, b, r);
    EXPECT_EQ(judged, hardware) << static_cast<double>(c.a) << ' ' << c.op << ' '
                                << static_cast<double>(c.b);
  }
}

TEST(FloatFaults, StoringFaultsAreTheCoprocessors) {
  for (Ld v : {1e39L, -1e39L, 3.0e38L, 1e-50L, 1e309L, kInf, kNan, 0.0L}) {
    volatile Ld wide = v;
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile float single = wide;
    EXPECT_EQ((FaultOfNarrowing<Ld, float>(wide, single)), HardwareFaults())
        << static_cast<double>(v);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double dbl = wide;
    EXPECT_EQ((FaultOfNarrowing<Ld, double>(wide, dbl)), HardwareFaults())
        << static_cast<double>(v);
  }
}

}  // namespace
}  // namespace vimba
