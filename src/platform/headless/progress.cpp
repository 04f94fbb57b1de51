#include "platform/headless/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "platform/host/clock.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

constexpr std::int64_t kUpdateNs = 250'000'000;  // four times a second

void WriteError(const std::string& text) {
  [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

ProgressLine::ProgressLine(std::uint64_t total, bool enabled)
    : total_(total), enabled_(enabled && total > 0), start_(NowNs()) {}

ProgressLine::~ProgressLine() { Clear(); }

std::string ProgressLine::Format(std::uint32_t seed, std::uint64_t done, std::uint64_t total, double fps) {
  char buf[128];
  if (fps > 0) {
    auto left = static_cast<std::uint64_t>(std::llround(static_cast<double>(total - done) / fps));
    std::snprintf(buf, sizeof buf, "vimba: seed %lu, frame %llu/%llu, %.0f fps, %llu:%02llu left",
                  static_cast<unsigned long>(seed), static_cast<unsigned long long>(done),
                  static_cast<unsigned long long>(total), fps, static_cast<unsigned long long>(left / 60),
                  static_cast<unsigned long long>(left % 60));
  } else {
    std::snprintf(buf, sizeof buf, "vimba: seed %lu, frame %llu/%llu", static_cast<unsigned long>(seed),
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total));
  }
  return buf;
}

void ProgressLine::Update(std::uint64_t done) {
  if (!enabled_) return;
  std::int64_t now = NowNs();
  if (now - lastUpdate_ < kUpdateNs) return;
  lastUpdate_ = now;
  double seconds = static_cast<double>(now - start_) / 1e9;
  double fps = seconds > 0 ? static_cast<double>(done) / seconds : 0;
  WriteError("\r" + Format(RunSeed(), done, total_, fps) + "\x1b[K");
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteError("\r\x1b[K");
  shown_ = false;
}

}  // namespace vimba
