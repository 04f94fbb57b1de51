// The frame intervals of the demo in a window: the program's start-up with
// the window display, then frames for the given time, each one timed from
// the end of the previous one (computing, converting, presenting and the
// pacer's sleep). Prints the distribution of the intervals.
//
//   window_pacing SECONDS [FPS [SIZE [sharp]]]   (run in the build directory, on a desktop;
//                                                 SIZE as --scale N, or WxH as --geometry,
//                                                 0 or none: fitted; sharp: --scaling sharp)
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "platform/graph/pacer.h"
#include "platform/host/run_setup.h"
#include "platform/options/display_table.h"
#include "platform/process/clock.h"
#include "platform/services/random.h"

namespace {

// CPU time of the whole process, every thread (renderers may have their own).
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  vimba::Options options;
  options.display = vimba::DisplayKind::Window;
  options.fps = argc > 2 ? std::atoi(argv[2]) : 60;
  if (argc > 3) {
    const char* size = argv[3];
    if (const char* x = std::strchr(size, 'x')) {
      options.width = std::atoi(size);
      options.height = std::atoi(x + 1);
    } else {
      options.scale = std::atoi(size);
    }
  }
  if (argc > 4 && std::strcmp(argv[4], "sharp") == 0) options.scaling = vimba::Scaling::Sharp;
  vimba::ConnectRun(options);
  vimba::FixClockSeed(1);
  vimba::StartUp();
  if (vimba::GraphicsState() != vimba::GraphState::Open) {
    std::fprintf(stderr, "the window did not open (a desktop and SVGA256.BGI are needed)\n");
    return 1;
  }
  std::vector<double> intervalsMs;
  double cpuStart = CpuSeconds();
  std::int64_t start = vimba::NowNs(), last = start;
  while (last - start < static_cast<std::int64_t>(seconds * 1e9)) {
    vimba::RunFrame();
    std::int64_t now = vimba::NowNs();
    intervalsMs.push_back(static_cast<double>(now - last) / 1e6);
    last = now;
  }
  double cpu = CpuSeconds() - cpuStart;
  double wall = static_cast<double>(last - start) / 1e9;
  vimba::CloseDisplay();
  intervalsMs.erase(intervalsMs.begin());  // the first frame starts the schedule
  std::vector<double> sorted = intervalsMs;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) { return sorted[static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1))]; };
  double total = 0;
  for (double v : intervalsMs) total += v;
  std::printf("frames %zu over %.3f s: %.3f frames per second (asked %d)\n", intervalsMs.size(),
              total / 1000, 1000.0 * static_cast<double>(intervalsMs.size()) / total, options.fps);
  std::printf("interval ms: min %.3f  median %.3f  p99 %.3f  max %.3f\n", sorted.front(), at(0.5),
              at(0.99), sorted.back());
  std::printf("CPU %.1f ms per second of frames (%.2f s over %.2f s), %.3f ms per frame\n", 1000 * cpu / wall, cpu,
              wall, 1000 * cpu / static_cast<double>(intervalsMs.size() + 1));  // the first frame too
  return 0;
}
