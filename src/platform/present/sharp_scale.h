// Sharp scaling on the CPU: a picture scaled nearest-neighbour to the next
// whole multiple at least as large as its place, then down to the place with
// linear filtering (two taps per axis, as a graphics card's linear sampling
// does), in one pass over precomputed column and row weights. A place
// pixel whose two taps fall in the same picture pixel is that pixel's
// colour exactly; only pixels across an edge of the picture's pixels mix.
//
// Used where the picture is not drawn by a graphics card: the screensaver's
// X window, the window's text screen (drawn once, exactly), and the
// terminal's sixel and kitty pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vimba {

class SharpScaler {
 public:
  // Computes the weights for a `sourceW` x `sourceH` picture shown at
  // `targetW` x `targetH` (each axis scaled by its own whole multiple).
  void Prepare(int sourceW, int sourceH, int targetW, int targetH);

  // `source`: sourceW x sourceH pixels 0xAARRGGBB, row by row; `out`:
  // targetW x targetH pixels, `pitch` bytes from one row's start to the next.
  // The alpha byte of the result is 0xFF.
  void Scale(const std::uint32_t* source, std::uint32_t* out, std::size_t pitch);

  int targetWidth() const { return static_cast<int>(columns_.size()); }
  int targetHeight() const { return static_cast<int>(rows_.size()); }

 private:
  // A target column's (or row's) two source pixels, and the second's weight
  // out of 256.
  struct Tap {
    int first = 0;
    int second = 0;
    std::uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int source, int target);

  int sourceW_ = 0, sourceH_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> across_;  // each source row filtered across: sourceH x targetW
};

}  // namespace vimba
