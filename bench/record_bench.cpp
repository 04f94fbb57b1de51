// What one frame costs a recording or a terminal beyond writing the bytes:
// a GIF frame's change from the frame before and its LZW compression, a
// sixel image of the screen at 1x and 2x, and the screen scaled sharp to
// 1000 x 750 as a sixel or kitty image.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "bench_support.h"
#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "platform/record/gif_change.h"
#include "platform/present/frame_convert.h"
#include "platform/present/sharp_scale.h"
#include "platform/record/gif_lzw.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/pixel_fit.h"
#include "platform/terminal/sixel_encoder.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

void BM_GifFrame(benchmark::State& state) {
  if (!vimba::bench::StartHeadless(state, 1)) return;
  for (int i = 0; i < 2999; ++i) vimba::RunFrame();  // a full picture with trails
  std::vector<std::uint8_t> before(vimba::ScreenIndices(), vimba::ScreenIndices() + kWidth * kHeight);
  std::array<std::uint8_t, 768> beforeRegisters{};
  std::memcpy(beforeRegisters.data(), vimba::ColourRegisters(), beforeRegisters.size());
  vimba::RunFrame();
  vimba::GifImage image;
  vimba::GifLzwEncoder encoder;
  std::vector<std::uint8_t> blocks;
  // The loop variable of a benchmark's range-for is unused by design.
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    vimba::ChangeImage({kWidth, kHeight, before.data(), beforeRegisters.data()},
                       {kWidth, kHeight, vimba::ScreenIndices(), vimba::ColourRegisters()}, image);
    encoder.Encode(image.indices.data(), image.indices.size(), std::max(2, vimba::TableBits(image)), blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.SetItemsProcessed(state.iterations());
  vimba::bench::StopHeadless();
}
BENCHMARK(BM_GifFrame);

// The screen after 1800 frames as a sixel image, scaled as the terminal
// shows it (argument: the scale).
void BM_SixelFrame(benchmark::State& state) {
  if (!vimba::bench::StartHeadless(state, 1)) return;
  for (int i = 0; i < 1800; ++i) vimba::RunFrame();
  const auto scale = static_cast<int>(state.range(0));
  vimba::PixelGeometry geometry;
  geometry.width = kWidth * scale;
  geometry.height = kHeight * scale;
  geometry.scale = scale;
  const vimba::Picture picture{kWidth, kHeight, vimba::ScreenIndices(), vimba::ColourRegisters()};
  std::vector<std::uint8_t> scaled;
  vimba::SixelEncoder encoder;
  std::string out;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    out.clear();
    vimba::ScalePicture(picture, geometry, scaled);
    encoder.Encode(scaled.data(), geometry.width, geometry.height, picture.registers, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(out.size());
  vimba::bench::StopHeadless();
}
BENCHMARK(BM_SixelFrame)->Arg(1)->Arg(2);

// The same screen scaled sharp to 1000 x 750, as xterm's largest sixel
// image by default holds it: the scaling, and the image as sixel and as
// kitty graphics.
void BM_SharpFrame(benchmark::State& state) {
  if (!vimba::bench::StartHeadless(state, 1)) return;
  for (int i = 0; i < 1800; ++i) vimba::RunFrame();
  constexpr int kSharpWidth = 1000, kSharpHeight = 750;
  const bool kitty = state.range(0) == 1;
  vimba::SharpScaler scaler;
  scaler.Prepare(kWidth, kHeight, kSharpWidth, kSharpHeight);
  vimba::ColourTable table{};
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint32_t> sharp(static_cast<std::size_t>(kSharpWidth) * kSharpHeight);
  vimba::SixelEncoder sixel;
  vimba::KittyEncoder kittyEncoder;
  std::string out;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores)
    out.clear();
    vimba::BuildColourTable(vimba::ColourRegisters(), table);
    vimba::ConvertFrame(vimba::ScreenIndices(), kWidth, kHeight, table, rgb.data(), kWidth * 4);
    scaler.Scale(rgb.data(), sharp.data(), kSharpWidth * 4);
    if (kitty) {
      kittyEncoder.EncodeRgb(sharp.data(), kSharpWidth, kSharpHeight, out);
    } else {
      sixel.EncodeRgb(sharp.data(), kSharpWidth, kSharpHeight, 256, out);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["bytes"] = static_cast<double>(out.size());
  vimba::bench::StopHeadless();
}
BENCHMARK(BM_SharpFrame)->ArgName("kitty")->Arg(0)->Arg(1);

}  // namespace
