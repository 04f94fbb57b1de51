#include "platform/headless/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "platform/process/clock.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

constexpr std::int64_t kUpdateNs = 250'000'000;  // four times a second

void WriteError(const std::string& text) {
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

ProgressLine::ProgressLine(std::uint64_t total, bool enabled)
    : total_(total), enabled_(enabled), start_(NowNs()) {}

ProgressLine::~ProgressLine() { Clear(); }

std::string ProgressLine::Format(std::uint32_t seed, std::uint64_t done, std::uint64_t total,
                                 double fps, std::optional<std::uint64_t> bytes) {
  char buf[64];
  std::string line = "vimba: seed " + std::to_string(seed) + ", frame " + std::to_string(done);
  if (total > 0) line += "/" + std::to_string(total);
  if (fps > 0) {
    std::snprintf(buf, sizeof buf, ", %.0f fps", fps);
    line += buf;
  }
  if (bytes) {
    std::snprintf(buf, sizeof buf, ", %.1f MB", static_cast<double>(*bytes) / 1e6);
    line += buf;
  }
  if (fps > 0 && total > done) {
    auto left = static_cast<std::uint64_t>(std::llround(static_cast<double>(total - done) / fps));
    std::snprintf(buf, sizeof buf, ", %llu:%02llu left", static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
    line += buf;
  }
  return line;
}

void ProgressLine::Update(std::uint64_t done) {
  if (!enabled_) return;
  std::int64_t now = NowNs();
  if (now - lastUpdate_ < kUpdateNs) return;
  lastUpdate_ = now;
  double seconds = static_cast<double>(now - start_) / 1e9;
  double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  std::optional<std::uint64_t> bytes;
  if (bytes_) bytes = bytes_();
  WriteError("\r" + Format(RunSeed(), done, total_, fps, bytes) + "\x1b[K");
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteError("\r\x1b[K");
  shown_ = false;
}

}  // namespace vimba
