// The window's input: key presses, the close button, termination requests.
#include <cstdio>
#include <ctime>

#include "platform/break_key.h"
#include "platform/frames.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/signals.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_keys.h"
#include "platform/window/window_screenshot.h"

namespace vimba {

namespace {

// Unpaced, frames come every few microseconds; the window's events are read
// at most this often.
constexpr std::int64_t kUnpacedDrainNs = 1000000;

// The PC's Esc key: character 27, scan code 1.
constexpr PcKeyEvent kEscKey{27, 1};

}  // namespace

// A close request (the close button, the window manager, SIGTERM or SIGHUP)
// ends the animation as Esc does: it becomes an Esc in the keyboard buffer,
// as soon as the buffer has room for it.
void SdlWindow::RequestQuit() {
  quitPending_ = true;
  paused_ = false;
  DeliverQuit();
}

void SdlWindow::DeliverQuit() {
  if (PendingTerminationSignal()) {
    ClearTerminationSignal();
    quitPending_ = true;
  }
  if (quitPending_ && PushKey(kEscKey.character, kEscKey.scan)) {
    quitPending_ = false;
    ++keysDelivered_;
  }
}

void SdlWindow::DrainEvents() {
  if (!window_) return;
  if (pacer_.PeriodNs() == 0) {
    std::int64_t now = Pacer::NowNs();
    if (now - lastDrainNs_ < kUnpacedDrainNs) return;
    lastDrainNs_ = now;
  }
  SDL_Event event;
  while (window_ && SDL_PollEvent(&event)) HandleEvent(event);
  DeliverQuit();
}

void SdlWindow::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit();
      break;
    case SDL_KEYDOWN:
      HandleKey(event.key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        RequestQuit();
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        Draw();
        SDL_RenderPresent(renderer_);
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The texture went with the device: make it again from the picture.
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      if (std::string ignored; CreateTexture(ignored) && shown_.indices) Upload(shown_);
      [[fallthrough]];
    case SDL_RENDER_TARGETS_RESET:
      if (texture_ && shown_.indices) Upload(shown_);
      break;
    default:
      break;
  }
}

void SdlWindow::HandleKey(const SDL_KeyboardEvent& key) {
  WindowKey meaning = ClassifyWindowKey(key.keysym, key.repeat != 0);
  switch (meaning.kind) {
    case WindowKeyKind::Ignore:
      return;
    case WindowKeyKind::ProgramKey:
      if (paused_) {
        paused_ = false;  // the key that ends the hold is not passed on
      } else if (PushKey(meaning.key.character, meaning.key.scan)) {
        ++keysDelivered_;
      }
      return;
    case WindowKeyKind::Break:
      // The PC queues the break key as a waiting key and raises the flag.
      PushKey(meaning.key.character, meaning.key.scan);
      RaiseBreak();
      paused_ = false;
      ++keysDelivered_;
      return;
    case WindowKeyKind::Pause:
      if (!paused_) HoldForPause();
      return;
    case WindowKeyKind::ToggleFullscreen:
      ToggleFullscreen();
      return;
    case WindowKeyKind::Screenshot:
      SaveScreenshotNow();
      return;
  }
}

// Pause holds the program, as the PC's BIOS did, until the next key; that
// key is swallowed. The window keeps answering: it redraws, toggles
// fullscreen, takes screenshots, and a close request, a termination signal
// or the break key end the hold.
void SdlWindow::HoldForPause() {
  paused_ = true;
  if (shown_.indices) {
    // Unpaced, the window may still show an older frame: show the held one.
    Upload(shown_);
    Draw();
    SDL_RenderPresent(renderer_);
  }
  while (paused_ && window_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
    if (PendingTerminationSignal() || BreakRaised()) paused_ = false;
  }
  paused_ = false;
}

void SdlWindow::SaveScreenshotNow() {
  if (!shown_.indices) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::uint64_t frame = FramesShown();
  std::string error;
  std::string name = SaveNewScreenshot("", ScreenshotStem(local, frame), shown_, RunSeed(),
                                       frame, error);
  if (name.empty()) {
    std::fprintf(stderr, "vimba: the screenshot could not be saved: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "vimba: screenshot saved as %s\n", name.c_str());
  }
}

// Reads what the window has seen. Waiting, it sleeps in SDL until an event
// comes, waking now and then for the break key and termination signals.
bool SdlWindow::PumpKeys(bool wait) {
  if (!window_) return false;
  std::uint64_t before = keysDelivered_;
  DrainEvents();
  while (wait && window_ && keysDelivered_ == before && !BreakRaised()) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
    DeliverQuit();
  }
  return true;
}

}  // namespace vimba
