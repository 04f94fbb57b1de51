// The progress line of a headless run with a known frame count: the seed,
// frames done and total, frames per second and time left, rewritten a few times a second
// on standard error when it is a terminal, and cleared when the display
// closes. A frame observer of the graphics library.
#pragma once

#include <cstdint>
#include <string>

#include "platform/graph/graph_setup.h"

namespace vimba {

class ProgressLine final : public FrameObserver {
 public:
  // Shows nothing unless `enabled` and `total` > 0.
  ProgressLine(std::uint64_t total, bool enabled);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  void Update(std::uint64_t done);
  void Clear();

  void OnFrame(const Picture& /*picture*/, std::uint64_t frame) override { Update(frame); }
  void OnClose(const Picture& /*picture*/, std::uint64_t /*frames*/, bool /*normal*/) override { Clear(); }

  // The text of the line, e.g. "vimba: seed 7, frame 500/1000, 250 fps, 0:02 left".
  static std::string Format(std::uint32_t seed, std::uint64_t done, std::uint64_t total, double fps);

 private:
  std::uint64_t total_;
  bool enabled_;
  bool shown_ = false;
  std::int64_t start_ = 0;
  std::int64_t lastUpdate_ = 0;
};

}  // namespace vimba
