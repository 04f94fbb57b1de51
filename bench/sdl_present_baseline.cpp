// The least a window at 60 frames per second costs: a minimal SDL program
// that only fills a 640 x 480 streaming texture from a ready 32-bit buffer
// and presents it, scaled to the window, paced by clock_nanosleep before
// each frame (the texture is filled, drawn and presented back to back). Measured
// next to the demo, it shows what the demo itself adds. Prints the CPU time
// of the frames per second, start-up left out. With "sharp" it draws as a
// sharp-scaled window does: nearest-neighbour into a render target at the
// next whole multiple of 640 x 480, then down to the window with linear
// filtering (on a software renderer such as Mesa's llvmpipe, both passes are
// CPU time).
//
//   sdl_present_baseline SECONDS [FPS [WIDTH HEIGHT [sharp]]]   (window 1280 x 960 unless given)
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

std::int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void SleepUntil(std::int64_t due) {
  timespec wake{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  int fps = argc > 2 ? std::atoi(argv[2]) : 60;
  // The same window the demo opens on a 1280 x 1024 screen (scale 2) unless
  // another size is asked for, so that both are measured at one size.
  int width = argc > 4 ? std::atoi(argv[3]) : 1280;
  int height = argc > 4 ? std::atoi(argv[4]) : 960;
  const bool sharp = argc > 5 && std::strcmp(argv[5], "sharp") == 0;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, 640, 480);
  if (!window || !renderer || !texture) {
    SDL_Log("setup: %s", SDL_GetError());
    return 1;
  }
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_Texture* target = nullptr;
  if (sharp) {
    const int scale = (width + 639) / 640;
    target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 640 * scale,
                               480 * scale);
    if (!target) {
      SDL_Log("render target: %s", SDL_GetError());
      return 1;
    }
    SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
  }
  std::vector<std::uint32_t> frame(640 * 480, 0xFF000000u);
  std::int64_t period = 1000000000 / fps;
  double cpuStart = CpuSeconds();
  std::int64_t start = NowNs();
  auto frames = static_cast<std::int64_t>(seconds * fps);
  for (std::int64_t n = 0; n < frames; ++n) {
    SleepUntil(start + n * period);  // then fill, draw and present back to back, as a vsync loop does
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    frame[static_cast<std::size_t>(n % 307200)] = 0xFFFFFFFFu;  // something changes
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 480; ++y) {
        std::memcpy(static_cast<char*>(pixels) + static_cast<std::size_t>(y) * pitch,
                    frame.data() + y * 640, 640 * 4);
      }
      SDL_UnlockTexture(texture);
    }
    if (target) {
      SDL_SetRenderTarget(renderer, target);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_SetRenderTarget(renderer, nullptr);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, target ? target : texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  double wall = static_cast<double>(NowNs() - start) / 1e9, cpu = CpuSeconds() - cpuStart;
  std::printf("CPU %.1f ms per second of frames (%.2f s over %.2f s), %.3f ms per frame\n", 1000 * cpu / wall, cpu,
              wall, 1000 * cpu / static_cast<double>(frames));
  if (target) SDL_DestroyTexture(target);
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
