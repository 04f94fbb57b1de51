#include "platform/window/sdl_window.h"

#include <string>

#include "platform/graph/brightest.h"
#include "platform/present/window_title.h"
#include "platform/process/clock.h"
#include "platform/services/console_sink.h"
#include "platform/services/random.h"
#include "platform/window/canvas.h"
#include "platform/window/sdl_video.h"
#include "platform/window/text_mode_window.h"
#include "platform/window/window_changes.h"
#include "platform/window/window_icon.h"
#include "platform/window/x_connection.h"

namespace vimba {

namespace {

constexpr std::int64_t kNsPerSecond = 1000000000;

// How long a new window waits for the window manager to say how large its
// frame is. A window manager says it as it maps the window; without one
// nobody ever does.
constexpr Uint32 kDecorationWaitMs = 100;

Decoration DecorationOf(SDL_Window* window) {
  Decoration d;
  if (SDL_GetWindowBordersSize(window, &d.top, &d.left, &d.bottom, &d.right) != 0) return {};
  return d;
}

bool Known(const Decoration& d) { return d.top != 0 || d.left != 0 || d.bottom != 0 || d.right != 0; }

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

SdlWindow::SdlWindow(int fps, bool fullscreen, WindowSizeChoice size, Scaling scaling)
    : startFullscreen_(fullscreen), size_(size), scaling_(scaling), pacer_(fps) {}

SdlWindow::~SdlWindow() { Close(); }

bool SdlWindow::Open(int width, int height, std::string& reason) {
  LeaveTextMode();  // a text screen still held from an earlier open
  if (!StartVideo(reason)) return false;
  XServerCall call;
  width_ = width;
  height_ = height;
  std::string title = WindowTitle(RunSeed(), false, false, "");
  // Made for GL from the start where GL is there: the renderer draws into a
  // child of the window with the same visual (canvas.h), and the window is
  // never made anew under it.
  const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  for (Uint32 gl : {Uint32{SDL_WINDOW_OPENGL}, Uint32{0}}) {
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags | gl);
    if (window_) break;
  }
  if (!window_) {
    reason = std::string("the window could not be created: ") + SDL_GetError();
    Destroy();
    return false;
  }
  x_ = XConnectionOf(window_);
  if (x_) WatchXConnection(x_, XLoss::EndsRun);
  ShowIcon(window_);
  UpdateTitle();
  canvas_ = MakeCanvas(window_, x_);
  renderer_ = SDL_CreateRenderer(canvas_.drawn, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(canvas_.drawn, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_ || !CreateTexture(reason)) {
    if (!renderer_) reason = std::string("no renderer for the window: ") + SDL_GetError();
    Destroy();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, width / 4, height / 4);
  SizeForDesktop();
  if (startFullscreen_) SetDesktopFullscreen(window_, true);
  SDL_StopTextInput();  // keys are read as physical keys, no input method
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  AllowForDecoration();
  Draw();
  SDL_RenderPresent(renderer_);
  unpacedPresentNs_ = RefreshPeriodNs(window_);
  // The window is the screen: when graphics close, it becomes the 80 x 25
  // text mode that the console writes on; the terminal the program was
  // started from keeps what it shows.
  ShowConsoleElsewhere(80, 25);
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

// The first size (FirstWindowSize): as --scale or --geometry ask, or what
// fits, bounded by the usable area (the desktop less its panels) of the
// monitor the window opens on, with the window's frame where its size is
// known yet. A window the window manager has maximised already keeps the
// size it was given.
void SdlWindow::SizeForDesktop() {
  if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
  SDL_Rect usable{};
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = {};
  WindowSize size =
      FirstWindowSize(size_, usable.w, usable.h, DecorationOf(window_), width_, height_, scaling_);
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w == size.w && h == size.h) return;
  SDL_SetWindowSize(window_, size.w, size.h);
  if (display >= 0) {
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                          SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  }
}

// The window manager adds its frame (a title bar, borders) when it maps the
// window, and only then says how large it is. Once it has, the size that
// fits is chosen again and the window shrinks if it must: the whole window
// stays on the desktop. A size the command line chose is kept.
void SdlWindow::AllowForDecoration() {
  if (Fullscreen() || size_.scale > 0 || size_.width > 0) return;
  const Uint32 start = SDL_GetTicks();
  while (!Known(DecorationOf(window_)) && SDL_GetTicks() - start < kDecorationWaitMs) {
    SDL_PumpEvents();  // the frame's size arrives as a window property; events stay queued
    if (!Known(DecorationOf(window_))) SDL_Delay(5);
  }
  if (Known(DecorationOf(window_))) SizeForDesktop();
}

// The picture's place, in the renderer's own pixels (more than the window's
// points on a high-DPI screen), and whether it is scaled sharp there. Asked
// at every draw, it follows every change of size: maximised, resized,
// fullscreen.
PicturePlace SdlWindow::Place() const {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  return PlacePicture(outW, outH, width_, height_, scaling_);
}

// In fullscreen, the words the title would show (present/status_overlay.h),
// where the picture leaves room; in a window, none. True when the screen
// should be drawn again.
bool SdlWindow::UpdateOverlay() {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  return overlay_.Update(Fullscreen() ? CurrentStatus() : WindowStatus{}, outW, outH, Place().rect, NowNs());
}

// The render target for sharp scaling: the picture at the whole multiple
// that covers `place`, drawn down to it with linear filtering. False when
// the renderer has none to give; the picture is then drawn nearest-neighbour.
bool SdlWindow::SharpTarget(const ScreenRect& place) {
  const int scale = (place.w + width_ - 1) / width_;
  if (target_ && scale == targetScale_) return true;
  if (target_) SDL_DestroyTexture(target_);
  target_ = nullptr;
  targetScale_ = 0;
  if (!SDL_RenderTargetSupported(renderer_)) return false;
  target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              width_ * scale, height_ * scale);
  if (!target_) return false;
  SDL_SetTextureScaleMode(target_, SDL_ScaleModeLinear);
  targetScale_ = scale;
  return true;
}

// The picture into the texture: whole, or, when its place is smaller than
// the picture, reduced to exactly the place's pixels (keeping the brightest
// pixel of each block) into the texture's top-left corner.
void SdlWindow::Upload(const Picture& picture) {
  const ScreenRect place = Place().rect;
  const bool reduce = place.w > 0 && place.w < picture.width;
  const int w = reduce ? place.w : picture.width;
  const int h = reduce ? place.h : picture.height;
  BuildColourTable(picture.registers, colours_);
  if (reduce) ReduceToBrightest(picture, w, h, reduced_);
  SDL_Rect area{0, 0, w, h};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) return;
  ConvertFrame(reduce ? reduced_.data() : picture.indices, w, h, colours_,
               static_cast<std::uint32_t*>(pixels), static_cast<std::size_t>(pitch));
  SDL_UnlockTexture(texture_);
  uploadedW_ = w;
  uploadedH_ = h;
}

// Black borders around the picture at its letterboxed place, and the words
// the overlay shows. After a change of size that asks for another
// reduction, the picture is uploaded again. Scaled sharp, the picture goes
// nearest-neighbour into the render target first, and from there to its
// place with linear filtering.
void SdlWindow::Draw() {
  FollowFrame(canvas_);  // the child first: the overlay's room is what it draws
  UpdateOverlay();
  const PicturePlace placed = Place();
  const ScreenRect& place = placed.rect;
  const bool drawn = shown_.indices && place.w > 0;
  const bool reduce = place.w < width_;
  if (drawn && (reduce ? (uploadedW_ != place.w || uploadedH_ != place.h) : uploadedW_ != width_)) {
    Upload(shown_);
  }
  const bool sharp = drawn && placed.sharp && SharpTarget(place);
  if (sharp) {
    SDL_SetRenderTarget(renderer_, target_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  if (drawn) {
    SDL_Rect source{0, 0, uploadedW_, uploadedH_};
    SDL_Rect target{place.x, place.y, place.w, place.h};
    SDL_RenderCopy(renderer_, sharp ? target_ : texture_, sharp ? nullptr : &source, &target);
  }
  DrawStatus();
}

// The overlay's words, from a texture of their own, made again when they
// change.
void SdlWindow::DrawStatus() {
  const StatusImage& image = overlay_.image();
  if (image.rect.w == 0) return;
  if (!statusTexture_ || statusUploaded_ != overlay_.generation()) {
    int w = 0, h = 0;
    if (statusTexture_) SDL_QueryTexture(statusTexture_, nullptr, nullptr, &w, &h);
    if (w != image.rect.w || h != image.rect.h) {
      if (statusTexture_) SDL_DestroyTexture(statusTexture_);
      statusTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                         image.rect.w, image.rect.h);
      statusUploaded_ = 0;
      if (!statusTexture_) return;
      SDL_SetTextureBlendMode(statusTexture_, SDL_BLENDMODE_NONE);
    }
    if (SDL_UpdateTexture(statusTexture_, nullptr, image.pixels.data(), image.rect.w * 4) != 0) return;
    statusUploaded_ = overlay_.generation();
  }
  SDL_Rect target{image.rect.x, image.rect.y, image.rect.w, image.rect.h};
  SDL_RenderCopy(renderer_, statusTexture_, nullptr, &target);
}

// As the window system has it: the window manager may change it too.
bool SdlWindow::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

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
  // The wait comes first: then the picture is converted, uploaded, drawn and
  // presented back to back, while the texture is still warm in the cache
  // for the renderer that reads it.
  pacer_.WaitForNextFrame();
  XServerCall call;
  Upload(picture);
  Draw();
  SDL_RenderPresent(renderer_);
  DrainEvents();
}

void SdlWindow::DestroyTextures() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (target_) SDL_DestroyTexture(target_);
  if (statusTexture_) SDL_DestroyTexture(statusTexture_);
  texture_ = nullptr;
  target_ = nullptr;
  statusTexture_ = nullptr;
  statusUploaded_ = 0;
  targetScale_ = 0;
  shown_ = {};
  uploadedW_ = uploadedH_ = 0;
}

// A window that could not be made whole goes away.
void SdlWindow::Destroy() {
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  DestroyCanvas(canvas_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
  // SDL closes its connection as it stops.
  if (x_) ForgetXConnection(x_);
  x_ = nullptr;
  StopVideo();
}

// Graphics close: the window stays, as the PC's screen did, in text mode,
// its title back to the seed alone.
void SdlWindow::Close() {
  if (XConnectionLost()) {
    // The run ends on a lost connection (x_connection.h): no SDL call, each
    // would use it. What SDL holds goes with the process.
    if (x_) ForgetXConnection(x_);
    x_ = nullptr;
    texture_ = target_ = statusTexture_ = nullptr;
    renderer_ = nullptr;
    canvas_ = {};
    window_ = nullptr;
    shown_ = {};
    return;
  }
  XServerCall call;
  DestroyTextures();
  if (!window_) return;
  SDL_SetWindowTitle(window_, WindowTitle(RunSeed(), false, false, "").c_str());
  // The text mode takes the window, and the watch on its connection with it.
  EnterTextMode(canvas_, renderer_, scaling_);
  canvas_ = {};
  window_ = nullptr;
  renderer_ = nullptr;
  x_ = nullptr;
}

}  // namespace vimba
