#include "platform/numbers/extended_sine.h"

#include <span>

#include "platform/numbers/extended_rounding.h"
#include "platform/numbers/wide_integer.h"

namespace vimba {

// 2/pi = 0.A2F9836E4E441529FC2757D1F534DDC0DB6295993C439041FE5163ABDEBBC561...
// (hexadecimal), and pi/2 - 1 = 0.921FB54442D18469898CC51701B839A2..., made
// from pi by Machin's formula in integer arithmetic.
const std::array<std::uint64_t, kTwoOverPiWords> kTwoOverPi = {
    0xA2F9836E4E441529, 0xFC2757D1F534DDC0, 0xDB6295993C439041,
    0xFE5163ABDEBBC561, 0xB7246E3A424DD2E0, 0x06492EEA09D1921C,
    0xFE1DEB1CB129A73E, 0xE88235F52EBB4484, 0xE99C7026B45F7E41,
    0x3991D639835339F4, 0x9C845F8BBDF9283B, 0x1FF897FFDE05980F,
    0xEF2F118B5A0A6D1F, 0x6D367ECF27CB09B7, 0x4F463F669E5FEA2D,
    0x7527BAC7EBE5F17B, 0x3D0739F78A5292EA, 0x6BFB5FB11F8D5D08,
    0x56033046FC7B6BAB, 0xF0CFBC209AF4361D, 0xA9E391615EE61B08,
    0x6599855F14A06840, 0x8DFFD8804D732731, 0x06061556CA73A8C9,
    0x60E27BC08C6B47C4, 0x19C367CDDCE8092A, 0x8359C4768B961CA6,
    0xDDAF44D15719053E, 0xA5FF07053F7E33E8, 0x32C2DE4F98327DBB,
    0xC33D26EF6B1E5EF8, 0x9F3A1F35CAF27F1D, 0x87F121907C7C246A,
    0xFA6ED5772D30433B,
};
const std::array<std::uint64_t, kHalfPiWords> kHalfPiMinusOne = {
    0x921FB54442D18469, 0x898CC51701B839A2, 0x52049C1114CF98E8,
    0x04177D4C76273644, 0xA29410F31C6809BB, 0xDF2A33679A748636,
    0x605614DBE4BE286E, 0x9FC26ADADAA3848B, 0xC90B6AECC4BCFD8D,
    0xE89885D34C6FDAD6, 0x17FEB96DE80D6FDB, 0xDC70D7F6B5133F4B,
    0x5D3E4822F8963FCC, 0x9250CCA3D9C8B67B, 0x8400F97142C77E0B,
    0x31B4906C38ABA734, 0xD22C7F51FA499EBF, 0x06CABA47B9475B2C,
    0x38C5E6AC410AA577, 0x3DAA520EE12D2CDA, 0xCE186A9C95793009,
    0xE2E8D811943042F8, 0x6520BC8C5C6D9C77, 0xC73CEE58301D0C07,
    0x364F0745D80F451F, 0x6B8ABBE0DE98A593, 0xBC5797ED2AB02E30,
    0x732A92F9D52AD5CA, 0x2BA44C3131F40A20, 0x2AE51CB51555885B,
    0x5A662E1A08A0F467, 0x50AA4357BE3974C9,
};

namespace {

int passes = 0;

// A fraction in [0, 1) of N 64-bit words, the most significant first: word
// i weighs 2^(-64(i + 1)). An "ulp" below is one unit of the last word.
template <int N>
struct Fixed {
  std::array<std::uint64_t, N> w{};
};

template <int N>
constexpr Fixed<N> Add(const Fixed<N>& a, const Fixed<N>& b) {  // no overflow: a + b < 1
  Fixed<N> s;
  unsigned carry = 0;
  for (int i = N - 1; i >= 0; --i) s.w[i] = AddWithCarry(a.w[i], b.w[i], carry);
  return s;
}

template <int N>
constexpr Fixed<N> Subtract(const Fixed<N>& a, const Fixed<N>& b) {  // a >= b
  Fixed<N> d;
  unsigned borrow = 0;
  for (int i = N - 1; i >= 0; --i) d.w[i] = SubtractWithBorrow(a.w[i], b.w[i], borrow);
  return d;
}

// 1 - a, for a > 0.
template <int N>
constexpr Fixed<N> Complement(const Fixed<N>& a) {
  return Subtract(Fixed<N>{}, a);  // modulo 1
}

// a * b, truncated: less than one ulp below the exact product.
template <int N>
constexpr Fixed<N> Multiply(const Fixed<N>& a, const Fixed<N>& b) {
  std::array<std::uint64_t, 2 * N> p{};  // p[k] weighs 2^(-64(k + 1))
  for (int i = N - 1; i >= 0; --i) {
    std::uint64_t high = 0;  // carried into the next more significant word
    for (int j = N - 1; j >= 0; --j) {
      Wide m = MultiplyWide(a.w[i], b.w[j]);
      unsigned c = 0;
      p[i + j + 1] = AddWithCarry(p[i + j + 1], m.low, c);
      unsigned c2 = 0;
      p[i + j + 1] = AddWithCarry(p[i + j + 1], high, c2);
      high = m.high + c + c2;  // m.high <= 2^64 - 2: no overflow
    }
    p[i] = high;  // p[i] is untouched so far in this row order
  }
  Fixed<N> r;
  for (int i = 0; i < N; ++i) r.w[i] = p[i];
  return r;
}

// a / d, truncated: less than one ulp below the exact quotient.
template <int N>
constexpr Fixed<N> DivideSmall(const Fixed<N>& a, std::uint64_t d) {
  Fixed<N> q;
  std::uint64_t remainder = 0;
  for (int i = 0; i < N; ++i) {
    Quotient s = DivideWide(remainder, a.w[i], d);
    q.w[i] = s.quotient;
    remainder = s.remainder;
  }
  return q;
}

// The last j for which a series term (pi/4)^j / j! reaches a sixteenth of
// an ulp: every later term is smaller, and together they stay below it.
template <int N>
constexpr int LastTerm() {
  double term = 1;  // times 2^exponent
  int exponent = 0;
  int j = 0;
  while (exponent > -(64 * N + 4)) {
    ++j;
    term *= 0.7854 / j;  // 0.7854 > pi/4, and r stays below it
    while (term < 0.5) {
      term *= 2;
      --exponent;
    }
  }
  return j;
}

// 1/k! for k = first, first + 2, ..., up to the last term: the coefficients of
// the 128-bit pass's polynomials.
template <int N, int First>
constexpr auto InverseFactorials() {
  constexpr int kCount = (LastTerm<N>() - First) / 2 + 1;
  std::array<Fixed<N>, kCount> c{};
  Fixed<N> f;
  f.w[0] = kIntegerBit;  // 1/2!
  for (int k = 2; k <= First + 2 * (kCount - 1); ++k) {
    if (k > 2) f = DivideSmall(f, static_cast<std::uint64_t>(k));
    if (k >= First && (k - First) % 2 == 0) c[(k - First) / 2] = f;
  }
  return c;
}

// The reduced argument: |x| = quadrant * pi/2 + (negative ? -r : r), with
// 0 <= r <= pi/4 (plus the error) and r at most `errorUlps` ulps from exact.
template <int N>
struct Reduced {
  Fixed<N> r;
  unsigned quadrant = 0;
  bool negative = false;
  int errorUlps = 0;
};

// |x| = significand * 2^(power - 63), power in [-32, 62].
template <int N>
Reduced<N> Reduce(std::uint64_t significand, int power) {
  Reduced<N> out;
  if (power <= -2) {  // |x| < 1/2 <= pi/4: r is x itself, exactly
    int offset = -power - 1;  // 1..31 bits below the binary point
    out.r.w[0] = significand >> offset;
    out.r.w[1] = significand << (64 - offset);
    return out;
  }
  // Y = significand * 2/pi, with 2/pi cut after L words: y[0] is Y's integer
  // word, y[j] weighs 2^(-64j). The cut costs less than 2^(64 - 64L).
  constexpr int kL = N + 2;
  std::array<std::uint64_t, kL + 1> y{};
  std::uint64_t pending = 0;
  for (int i = kL - 1; i >= 0; --i) {
    Wide p = MultiplyWide(significand, kTwoOverPi[i]);
    unsigned c = 0;
    y[i + 1] = AddWithCarry(p.low, pending, c);
    pending = p.high + c;
  }
  y[0] = pending;
  // |x| * 2/pi = Y * 2^(power - 63) = Y * 2^k / 2^64 with k = power + 1 in
  // [0, 63]: the words of Y shifted left by k bits give its integer part and
  // then its fraction F.
  int k = power + 1;
  std::uint64_t whole = k == 0 ? 0 : y[0] >> (64 - k);
  Fixed<N> f;
  for (int i = 0; i < N; ++i) {
    f.w[i] = k == 0 ? y[i] : (y[i] << k) | (y[i + 1] >> (64 - k));
  }
  out.quadrant = static_cast<unsigned>(whole & 3);
  Fixed<N> u = f;
  if ((f.w[0] & kIntegerBit) != 0) {  // F >= 1/2: the nearest multiple is the next one
    ++out.quadrant;
    out.negative = true;
    u = Complement(f);
  }
  out.quadrant &= 3;
  // r = u * pi/2 = u + u * (pi/2 - 1). u is within an ulp of exact (the cut
  // of F), pi/2 - 1 too, the product's truncation adds one: 3.1 ulps at most.
  Fixed<N> c;
  for (int i = 0; i < N; ++i) c.w[i] = kHalfPiMinusOne[i];
  out.r = Add(u, Multiply(u, c));
  out.errorUlps = 4;
  return out;
}

// sin r, or 1 - cos r, for the 128-bit pass: polynomials in z = r^2 with
// coefficients made by the compiler, summed by Horner's rule:
//   sin r = r - r z (1/3! - z (1/5! - z (1/7! - ...)))
//   1 - cos r = z (1/2! - z (1/4! - z (1/6! - ...)))
// Every partial sum is positive, so the sums stay unsigned. The error, from
// r's and from each truncation, stays below 16 ulps.
template <int N>
Fixed<N> SeriesByTable(const Fixed<N>& r, bool sine, int& errorUlps) {
  static constexpr auto kSine = InverseFactorials<N, 3>();
  static constexpr auto kVersine = InverseFactorials<N, 2>();
  Fixed<N> z = Multiply(r, r);
  const auto& c = sine ? std::span<const Fixed<N>>(kSine) : std::span<const Fixed<N>>(kVersine);
  Fixed<N> p = c.back();
  for (int i = static_cast<int>(c.size()) - 2; i >= 0; --i) p = Subtract(c[i], Multiply(z, p));
  errorUlps += 16;
  if (sine) return Subtract(r, Multiply(Multiply(r, z), p));
  return Multiply(z, p);
}

// The same by the nested form, with a division by a small integer at each
// step instead of a table of coefficients, for the wider passes:
//   sin r = r (1 - z/(2*3) (1 - z/(4*5) (1 - ...)))
//   1 - cos r = z/(1*2) (1 - z/(3*4) (1 - z/(5*6) (1 - ...)))
template <int N>
Fixed<N> SeriesByDivision(const Fixed<N>& r, bool sine, int& errorUlps) {
  Fixed<N> z = Multiply(r, r);
  Fixed<N> a;  // the tail, 0 beyond the last term
  for (int j = LastTerm<N>() / 2 + 1; j >= 1; --j) {
    std::uint64_t k = sine ? 2 * static_cast<std::uint64_t>(j) : 2 * static_cast<std::uint64_t>(j) - 1;
    a = DivideSmall(Subtract(z, Multiply(z, a)), k * (k + 1));
  }
  errorUlps += 16;
  if (sine) return Subtract(r, Multiply(r, a));
  return a;
}

// The words of a value in [0, 2): word 0 the integer part, then N fraction words.
template <int N>
using Wider = std::array<std::uint64_t, N + 1>;

// Rounds a value of Wider form to the extended format.
template <int N>
ExtendedBits RoundWider(const Wider<N>& v, bool negative) {
  int first = 0;
  while (first <= N && v[first] == 0) ++first;
  if (first > N) return MakeBits(negative, 0, 0);
  int lead = LeadingZeros(v[first]);
  // 128 bits from the leading one on, then a sticky bit for the rest: the
  // bits of word first + 2 not taken, and every later word.
  auto word = [&](int i) { return i <= N ? v[i] : std::uint64_t{0}; };
  auto bits = [&](int i) {
    return lead == 0 ? word(i) : (word(i) << lead) | (word(i + 1) >> (64 - lead));
  };
  std::uint64_t high = bits(first);
  std::uint64_t low = bits(first + 1);
  bool sticky = (word(first + 2) << lead) != 0;
  for (int i = first + 3; i <= N; ++i) sticky = sticky || v[i] != 0;
  // The leading one weighs 2^(63 - lead - 64 first).
  unsigned faults = 0;
  return RoundToExtended(negative, kExtendedBias + 63 - lead - 64 * first, high,
                         low | (sticky ? 1 : 0), faults);
}

// The value (S, or 1 - W) rounded, when every value within `errorUlps` of it
// rounds the same; false when the rounding is undecided at this precision.
template <int N>
bool RoundIfDecided(const Fixed<N>& s, bool oneMinus, int errorUlps, bool negative,
                    ExtendedBits& out, bool force) {
  Wider<N> v{};
  if (oneMinus) {
    bool zero = true;
    for (std::uint64_t word : s.w) zero = zero && word == 0;
    Fixed<N> c = Complement(s);
    v[0] = zero ? 1 : 0;
    for (int i = 0; i < N; ++i) v[i + 1] = c.w[i];
  } else {
    for (int i = 0; i < N; ++i) v[i + 1] = s.w[i];
  }
  if (force) {
    out = RoundWider<N>(v, negative);
    return true;
  }
  Wider<N> low = v;
  Wider<N> high = v;
  unsigned borrow = 0;
  unsigned carry = 0;
  auto e = static_cast<std::uint64_t>(errorUlps);
  for (int i = N; i >= 0; --i) {
    low[i] = SubtractWithBorrow(low[i], i == N ? e : 0, borrow);
    high[i] = AddWithCarry(high[i], i == N ? e : 0, carry);
  }
  if (borrow != 0 || carry != 0) return false;  // the interval reaches below 0 or to 2
  // Rounding is monotonic: when both ends round alike, so does everything between.
  ExtendedBits a = RoundWider<N>(low, negative);
  if (!(a == RoundWider<N>(high, negative))) return false;
  out = a;
  return true;
}

// One pass at N words. True with `out` set when the rounding is decided.
template <int N>
bool Attempt(std::uint64_t significand, int power, bool negativeX, bool sine, ExtendedBits& out,
             bool force) {
  Reduced<N> reduced = Reduce<N>(significand, power);
  int errorUlps = reduced.errorUlps;
  // sin |x| and cos |x| from the quadrant: which of sin r and cos r, and its sign.
  unsigned q = (reduced.quadrant + (sine ? 0u : 1u)) & 3;
  bool useSine = (q & 1) == 0;
  bool negative = q >= 2;
  if (useSine && reduced.negative) negative = !negative;
  if (sine && negativeX) negative = !negative;
  Fixed<N> value;
  if constexpr (N == 2) {
    value = SeriesByTable(reduced.r, useSine, errorUlps);
  } else {
    value = SeriesByDivision(reduced.r, useSine, errorUlps);
  }
  return RoundIfDecided(value, !useSine, errorUlps, negative, out, force);
}

ExtendedBits SineOrCosine(ExtendedBits x, bool sine, int firstPass) {
  passes = 0;
  int exponent = ExponentOf(x);
  int power = exponent - kExtendedBias;
  if (exponent == kExtendedMaxExponent || power >= 63) return kIndefinite;
  const ExtendedBits one = MakeBits(false, kExtendedBias, kIntegerBit);
  // Below 2^-32 (zero and denormals included) sin x lies within x^3/6 <
  // 2^-66 |x| of x, and cos x within x^2/2 < 2^-65 of 1 on the side of 1:
  // both round to x and 1.
  if (power < -32) return sine ? x : one;
  // Passes of 128 to 2048 bits. No argument is known to need the last: its
  // sine would have to lie within 2^-1900 of a rounding boundary, and the
  // last pass then rounds its own result as it stands.
  using Pass = bool (*)(std::uint64_t, int, bool, bool, ExtendedBits&, bool);
  constexpr Pass kPasses[] = {Attempt<2>, Attempt<4>, Attempt<8>, Attempt<16>, Attempt<32>};
  constexpr int kCount = sizeof kPasses / sizeof kPasses[0];
  ExtendedBits out{};
  for (int i = firstPass < kCount ? firstPass : kCount - 1; i < kCount; ++i) {
    passes = i + 1;
    if (kPasses[i](x.significand, power, SignOf(x), sine, out, i == kCount - 1)) break;
  }
  return out;
}

}  // namespace

ExtendedBits ExtendedSine(ExtendedBits x) { return SineOrCosine(x, true, 0); }
ExtendedBits ExtendedCosine(ExtendedBits x) { return SineOrCosine(x, false, 0); }
ExtendedBits ExtendedSineOrCosineFromPass(ExtendedBits x, bool sine, int firstPass) {
  return SineOrCosine(x, sine, firstPass);
}
int ExtendedSinePasses() { return passes; }

}  // namespace vimba
