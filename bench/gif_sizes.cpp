// What the change rectangles save: the demo's frames written as GIF images
// both ways with the recorder's own LZW encoder and colour tables (by the
// colours pixels show), whole screens and changed rectangles with
// transparency (as the recording writes them). Prints the two file sizes in
// bytes.
//
//   gif_sizes FRAMES SEED     (run in the build directory)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "platform/host/run_setup.h"
#include "platform/options/display_table.h"
#include "platform/record/gif_change.h"
#include "platform/record/gif_lzw.h"
#include "platform/services/random.h"

namespace {

// Each image's bytes beside its LZW data and its colour table: the graphic
// control extension (8), the image descriptor (10), the minimum code size
// and the closing empty sub-block (2).
constexpr std::size_t kImageOverhead = 8 + 10 + 2;
// The file's own: header (6), screen descriptor (7), looping extension (19),
// trailer (1).
constexpr std::size_t kFileOverhead = 6 + 7 + 19 + 1;

class SizeCounter : public vimba::FrameObserver {
 public:
  void OnFrame(const vimba::Picture& picture, std::uint64_t /*frame*/) override {
    auto count = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
    vimba::WholeImage(picture, image_);
    whole += ImageBytes();
    if (indices_.empty()) {
      changed += ImageBytes();
    } else {
      vimba::Picture previous{picture.width, picture.height, indices_.data(), registers_.data()};
      vimba::ChangeImage(previous, picture, image_);
      changed += ImageBytes();
    }
    indices_.assign(picture.indices, picture.indices + count);
    registers_.assign(picture.registers, picture.registers + 768);
  }

  std::size_t whole = kFileOverhead;
  std::size_t changed = kFileOverhead;

 private:
  // The bytes of image_ in the file.
  std::size_t ImageBytes() {
    const int bits = vimba::TableBits(image_);
    encoder_.Encode(image_.indices.data(), image_.indices.size(), std::max(2, bits), blocks_);
    return kImageOverhead + (std::size_t{3} << bits) + blocks_.size();
  }

  vimba::GifLzwEncoder encoder_;
  vimba::GifImage image_;
  std::vector<std::uint8_t> blocks_, indices_, registers_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gif_sizes FRAMES SEED\n");
    return 2;
  }
  long frames = std::atol(argv[1]);
  SizeCounter counter;
  vimba::Options options;
  options.display = vimba::DisplayKind::None;
  vimba::ConnectRun(options);
  vimba::AddFrameObserver(&counter);
  vimba::FixClockSeed(static_cast<unsigned>(std::atol(argv[2])));
  vimba::StartUp();
  if (vimba::GraphicsState() != vimba::GraphState::Open) {
    std::fprintf(stderr, "gif_sizes: graphics did not open (SVGA256.BGI is needed here)\n");
    return 1;
  }
  for (long n = 0; n < frames; ++n) vimba::RunFrame();
  std::printf("%zu %zu\n", counter.whole, counter.changed);
  return 0;
}
