#include "platform/window/sdl_window.h"

#include <string>

#include "platform/services/random.h"
#include "platform/window/letterbox.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window_icon.h"
#include "platform/host/clock.h"

namespace vimba {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

// The refresh period of the window's monitor, or 1/60 s when it is unknown.
std::int64_t RefreshPeriodNs(SDL_Window* window) {
  SDL_DisplayMode mode{};
  int display = SDL_GetWindowDisplayIndex(window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
    return kNsPerSecond / mode.refresh_rate;
  }
  return kNsPerSecond / 60;
}

// The icon the program embeds, if any, for the title bar and the task list.
void ShowIcon(SDL_Window* window) {
  WindowIcon icon = OfferedWindowIcon();
  if (icon.size <= 0 || !icon.rgba) return;
  // SDL only reads the pixels: it copies them into the window's icon.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon.rgba), icon.size, icon.size, 32, icon.size * 4,
      SDL_PIXELFORMAT_RGBA32);
  if (!surface) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

}  // namespace

SdlWindow::SdlWindow(int fps, bool fullscreen) : fullscreen_(fullscreen), pacer_(fps) {}

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(int width, int height, std::string& reason) {
  if (!StartVideo(reason)) return false;
  width_ = width;
  height_ = height;
  std::string title = "vimba - seed " + std::to_string(RunSeed());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    reason = std::string("the window could not be created: ") + SDL_GetError();
    Close();
    return false;
  }
  ShowIcon(window_);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_ || !CreateTexture(reason)) {
    if (!renderer_) reason = std::string("no renderer for the window: ") + SDL_GetError();
    Close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, width / 4, height / 4);
  SizeForDesktop();
  if (fullscreen_) {
    fullscreen_ = false;
    ToggleFullscreen();
  }
  SDL_StopTextInput();  // keys are read as physical keys, no input method
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  Draw();
  SDL_RenderPresent(renderer_);
  unpacedPresentNs_ = RefreshPeriodNs(window_);
  return true;
}

bool SdlWindow::CreateTexture(std::string& reason) {
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                               width_, height_);
  if (!texture_) {
    reason = std::string("no texture for the window: ") + SDL_GetError();
    return false;
  }
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

// The first size: the largest whole-number scale that fits the usable area
// (the desktop less its panels) of the monitor the window opens on, less the
// window's frame where the window manager says how large it is.
void SdlWindow::SizeForDesktop() {
  SDL_Rect usable{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right);
  int scale = WholeScaleThatFits(usable.w - left - right, usable.h - top - bottom, width_, height_);
  SDL_SetWindowSize(window_, width_ * scale, height_ * scale);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}

void SdlWindow::Upload(const Picture& picture) {
  BuildColourTable(picture.registers, colours_);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
  ConvertFrame(picture.indices, picture.width, picture.height, colours_,
               static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch));
  SDL_UnlockTexture(texture_);
}

// Black borders around the picture at its letterboxed place, in the
// renderer's own pixels (more than the window's points on a high-DPI screen).
void SdlWindow::Draw() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  ScreenRect place = Letterbox(outW, outH, width_, height_);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (shown_.indices && place.w > 0) {
    SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  }
}

// Desktop fullscreen only: the monitor keeps its mode, the picture is
// letterboxed in it, and the mouse cursor hides.
void SdlWindow::ToggleFullscreen() {
  bool want = !fullscreen_;
  if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = want;
  SDL_ShowCursor(want ? SDL_DISABLE : SDL_ENABLE);
}

// Unpaced (--fps 0), frames come faster than any monitor shows them: only
// one per refresh period reaches the screen; every frame is still computed.
bool SdlWindow::PresentDue() {
  if (pacer_.PeriodNs() != 0) return true;
  std::int64_t now = NowNs();
  if (now - lastPresentNs_ < unpacedPresentNs_) return false;
  lastPresentNs_ = now;
  return true;
}

void SdlWindow::Show(const Picture& picture) {
  if (!window_) return;
  shown_ = picture;
  if (!PresentDue()) {
    DrainEvents();
    return;
  }
  Upload(picture);
  Draw();
  pacer_.WaitForNextFrame();
  SDL_RenderPresent(renderer_);
  DrainEvents();
}

void SdlWindow::Close() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  shown_ = {};
  StopVideo();
}

}  // namespace vimba
