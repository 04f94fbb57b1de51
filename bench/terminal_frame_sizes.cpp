// The terminal's pixel images, frame by frame: the bytes of the sixel and
// kitty images of chosen frames at 1x and 2x (as the terminal display
// encodes them), and the mean and largest sixel image at 1x over every
// frame up to the last one chosen.
//
//   terminal_frame_sizes SEED FRAME...     (run in the build directory)
// Prints one line per chosen frame, "FRAME SIXEL_1X SIXEL_2X KITTY_1X
// KITTY_2X", then "sixel1x MEAN MAX FRAME_OF_MAX".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "platform/host/run_setup.h"
#include "platform/options/display_table.h"
#include "platform/services/random.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/pixel_fit.h"
#include "platform/terminal/sixel_encoder.h"

namespace {

class SizeCounter : public vimba::FrameObserver {
 public:
  explicit SizeCounter(std::set<std::uint64_t> chosen) : chosen_(std::move(chosen)) {}

  void OnFrame(const vimba::Picture& picture, std::uint64_t frame) override {
    const std::size_t sixel1 = Sixel(picture, 1);
    total_ += static_cast<double>(sixel1);
    ++frames_;
    if (sixel1 > largest_) {
      largest_ = sixel1;
      largestAt_ = frame;
    }
    if (chosen_.count(frame) == 0) return;
    std::printf("%llu %zu %zu %zu %zu\n", static_cast<unsigned long long>(frame), sixel1, Sixel(picture, 2),
                Kitty(picture, 1), Kitty(picture, 2));
  }

  void Summary() const {
    std::printf("sixel1x %.0f %zu %llu\n", frames_ > 0 ? total_ / static_cast<double>(frames_) : 0.0, largest_,
                static_cast<unsigned long long>(largestAt_));
  }

 private:
  void Scale(const vimba::Picture& picture, int scale) {
    vimba::PixelGeometry geometry;
    geometry.width = picture.width * scale;
    geometry.height = picture.height * scale;
    geometry.scale = scale;
    vimba::ScalePicture(picture, geometry, scaled_);
  }
  std::size_t Sixel(const vimba::Picture& picture, int scale) {
    Scale(picture, scale);
    out_.clear();
    sixel_.Encode(scaled_.data(), picture.width * scale, picture.height * scale, picture.registers, out_);
    return out_.size();
  }
  std::size_t Kitty(const vimba::Picture& picture, int scale) {
    Scale(picture, scale);
    out_.clear();
    kitty_.Encode(scaled_.data(), picture.width * scale, picture.height * scale, picture.registers, out_);
    return out_.size();
  }

  std::set<std::uint64_t> chosen_;
  std::vector<std::uint8_t> scaled_;
  std::string out_;
  vimba::SixelEncoder sixel_;
  vimba::KittyEncoder kitty_;
  double total_ = 0;
  std::uint64_t frames_ = 0;
  std::size_t largest_ = 0;
  std::uint64_t largestAt_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: terminal_frame_sizes SEED FRAME...\n");
    return 2;
  }
  std::set<std::uint64_t> chosen;
  for (int i = 2; i < argc; ++i) chosen.insert(std::strtoull(argv[i], nullptr, 10));
  const std::uint64_t last = *chosen.rbegin();
  SizeCounter counter(chosen);
  vimba::Options options;
  options.display = vimba::DisplayKind::None;
  vimba::ConnectRun(options);
  vimba::AddFrameObserver(&counter);
  vimba::FixClockSeed(static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)));
  vimba::StartUp();
  if (vimba::GraphicsState() != vimba::GraphState::Open) {
    std::fprintf(stderr, "terminal_frame_sizes: graphics did not open (SVGA256.BGI is needed here)\n");
    return 1;
  }
  for (std::uint64_t n = 0; n < last; ++n) vimba::RunFrame();
  counter.Summary();
  return 0;
}
