// Does the correctly rounded sine change any stored value of the animation,
// compared with the C library's sinl that the x87 build used before? Where
// both round a stored result to the same single, the screens cannot tell
// them apart.
//
// The two sines differ by at most an ulp of the 64-bit significand (measured
// here too), so a store can differ only where the stored expression lies
// within a few ulps of a rounding boundary of the single. Every argument is
// checked for that with the project's sine alone; only those near a
// boundary are computed again with sinl and compared.
//
//   sine_agreement angles        every single below 2^19 (the view angles
//                                stop growing below 2^18): sin and cos stored
//   sine_agreement phase         every single below 65536 (Phase stops
//                                there): the time step, the re-injection
//   sine_agreement offset N      N random depth offsets:
//                                sin(Phase * Seeds[7] / 100) * 6 stored
// Prints the counts as one line of JSON. x87 builds only.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/numbers/numbers.h"

namespace {

using vimba::Extended;
using vimba::operator""_ext;  // NOLINT(misc-unused-using-decls): used; consteval calls hide it

// Within `ulps` ulps of the 64-bit significand of a rounding boundary of the
// single: the midpoints between singles (the 40 bits below a single's 24).
bool NearSingleBoundary(Extended v, std::uint64_t ulps) {
  std::uint64_t low = vimba::ToBits(v).significand & ((std::uint64_t{1} << 40) - 1);
  std::uint64_t half = std::uint64_t{1} << 39;
  return (low > half ? low - half : half - low) <= ulps;
}

constexpr std::uint64_t kNear = 16;  // ulps: sixteen times the sines' largest difference

struct Counts {
  std::uint64_t arguments = 0;
  std::uint64_t near = 0;           // compared with sinl
  std::uint64_t sineDiffers = 0;    // the 64-bit sines differ (among the near ones)
  std::uint64_t storeDiffers = 0;   // a stored single differs
  std::uint64_t largestUlps = 0;    // the sines' largest difference seen
  std::vector<std::string> examples;
};

std::uint64_t UlpsApart(Extended a, Extended b) {
  std::uint64_t n = 0;
  while (a != b && n < 1000) {
    a = std::nextafter(a, b);
    ++n;
  }
  return n;
}

// One stored expression of a sine s: the singles it stores, through f.
template <class Stored>
void Check(Extended x, Extended mine, Extended libc, Stored stored, Counts& c) {
  ++c.near;
  if (mine != libc) {
    ++c.sineDiffers;
    std::uint64_t ulps = UlpsApart(mine, libc);
    if (ulps > c.largestUlps) c.largestUlps = ulps;
  }
  if (stored(mine) != stored(libc)) {
    ++c.storeDiffers;
    if (c.examples.size() < 10) {
      char text[80];
      std::snprintf(text, sizeof text, "%.21Lg", static_cast<long double>(x));
      c.examples.emplace_back(text);
    }
  }
}

std::uint32_t Single(Extended v) { return std::bit_cast<std::uint32_t>(static_cast<float>(v)); }

// Every single from `from` up to `to` (bit patterns), split among threads.
template <class Work>
Counts ForSingles(std::uint32_t from, std::uint32_t to, Work work) {
  unsigned threads = std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  std::vector<Counts> counts(threads);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (std::uint32_t b = from + t; b < to; b += threads) work(std::bit_cast<float>(b), counts[t]);
    });
  }
  for (auto& thread : pool) thread.join();
  Counts total;
  for (Counts& c : counts) {
    total.arguments += c.arguments;
    total.near += c.near;
    total.sineDiffers += c.sineDiffers;
    total.storeDiffers += c.storeDiffers;
    if (c.largestUlps > total.largestUlps) total.largestUlps = c.largestUlps;
    for (auto& e : c.examples) total.examples.push_back(e);
  }
  return total;
}

// Every 4096th argument is compared whatever its distance to a boundary, for
// the sines' largest difference.
bool Sampled(float v) { return (std::bit_cast<std::uint32_t>(v) & 4095) == 0; }

void Sample(Extended mine, Extended libc, Counts& c) {
  std::uint64_t ulps = UlpsApart(mine, libc);
  if (ulps > c.largestUlps) c.largestUlps = ulps;
}

void AngleWork(float angle, Counts& c) {
  for (bool sine : {true, false}) {
    ++c.arguments;
    Extended x = angle;
    Extended mine = sine ? vimba::Sine(x) : vimba::Cosine(x);
    if (Sampled(angle)) Sample(mine, sine ? sinl(x) : cosl(x), c);
    if (!NearSingleBoundary(mine, kNear)) continue;
    Extended libc = sine ? sinl(x) : cosl(x);
    Check(x, mine, libc, Single, c);
  }
}

void PhaseWork(float phase, Counts& c) {
  static const Extended kFrequencies[] = {0.11_ext, 0.105_ext, 0.151_ext, 0.21_ext};
  for (int k = 0; k < 4; ++k) {
    ++c.arguments;
    Extended x = kFrequencies[k] * phase;
    Extended mine = vimba::Sine(x);
    if (Sampled(phase)) Sample(mine, sinl(x), c);
    // The stores of each: the time step; particle re-injection's x, y and z.
    auto stored = [k](Extended s) -> std::uint32_t {
      switch (k) {
        case 0: return Single(s * s * 0.02_ext + 0.025_ext);
        case 1: return Single(s * 8);
        case 2: return Single(s * 10);
        default: return Single(s * 5 + 15.1_ext);
      }
    };
    Extended probe = k == 0 ? mine * mine * 0.02_ext + 0.025_ext
                   : k == 1 ? mine * 8
                   : k == 2 ? mine * 10
                            : mine * 5 + 15.1_ext;
    // The time step's store moves with 2 s * 0.02 ulps of s, the others with up to ten.
    if (!NearSingleBoundary(probe, 10 * kNear)) continue;
    Check(x, mine, sinl(x), stored, c);
  }
}

void Print(const char* what, const Counts& c) {
  std::printf("{\"set\": \"%s\", \"arguments\": %llu, \"near_a_boundary\": %llu, "
              "\"sines_differ\": %llu, \"largest_difference_ulps\": %llu, \"stores_differ\": %llu",
              what, static_cast<unsigned long long>(c.arguments), static_cast<unsigned long long>(c.near),
              static_cast<unsigned long long>(c.sineDiffers), static_cast<unsigned long long>(c.largestUlps),
              static_cast<unsigned long long>(c.storeDiffers));
  std::printf(", \"examples\": [");
  for (std::size_t i = 0; i < c.examples.size(); ++i) {
    std::printf("%s\"%s\"", i == 0 ? "" : ", ", c.examples[i].c_str());
  }
  std::printf("]}\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "";
  if (what == "angles") {
    // From the smallest angle step, 2^-31 / 100, to 2^19.
    Print("angles", ForSingles(std::bit_cast<std::uint32_t>(0x1p-38f), std::bit_cast<std::uint32_t>(0x1p19f),
                               AngleWork));
  } else if (what == "phase") {
    // From the smallest start, 100 * 2^-31, to 65536.
    Print("phase", ForSingles(std::bit_cast<std::uint32_t>(0x1p-25f),
                              std::bit_cast<std::uint32_t>(65536.0f) + 1, PhaseWork));
  } else if (what == "offset" && argc > 2) {
    long long n = std::atoll(argv[2]);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<float> phase(0, 65536);
    Counts c;
    for (long long i = 0; i < n; ++i) {
      ++c.arguments;
      Extended seed = static_cast<Extended>(random() >> 33) / 2147483648_ext;
      Extended x = static_cast<Extended>(phase(random)) * seed / 100;
      Extended mine = vimba::Sine(x);
      if (!NearSingleBoundary(mine * 6, 10 * kNear)) continue;
      Check(x, mine, sinl(x), [](Extended s) { return Single(s * 6); }, c);
    }
    Print("offset", c);
  } else {
    std::fprintf(stderr, "usage: sine_agreement angles|phase|offset N\n");
    return 2;
  }
  return 0;
}
