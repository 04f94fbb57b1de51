// The progress line of a headless run: the seed, frames done (and the total,
// with a frame limit), frames per second, the recording's size when there is
// one, and the time left when the total is known; rewritten a few times a second
// on standard error when it is a terminal, and cleared when the display
// closes. A frame observer of the graphics library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graph/graph_setup.h"

namespace vimba {

class ProgressLine final : public FrameObserver {
 public:
  // Shows nothing unless `enabled`. `total` 0: the run has no frame limit.
  ProgressLine(std::uint64_t total, bool enabled);
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  // Where the size of the file being written comes from.
  void SetFileSize(std::uint64_t (*bytes)()) { bytes_ = bytes; }
  void Update(std::uint64_t done);
  void Clear();

  void OnFrame(const Picture& /*picture*/, std::uint64_t frame) override { Update(frame); }
  void OnClose(const Picture& /*picture*/, std::uint64_t /*frames*/, bool /*normal*/) override { Clear(); }

  // The text of the line, e.g. "vimba: seed 7, frame 500/1000, 250 fps, 12.5 MB, 0:02 left";
  // `total` 0 leaves out the total and the time left, no `bytes` the size.
  static std::string Format(std::uint32_t seed, std::uint64_t done, std::uint64_t total, double fps,
                            std::optional<std::uint64_t> bytes);

 private:
  std::uint64_t total_;
  bool enabled_;
  bool shown_ = false;
  std::uint64_t (*bytes_)() = nullptr;
  std::int64_t start_ = 0;
  std::int64_t lastUpdate_ = 0;
};

}  // namespace vimba
