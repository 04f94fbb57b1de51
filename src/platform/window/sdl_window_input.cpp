// The window's input: key presses, the close button, termination requests.
#include <cstdio>
#include <ctime>

#include "platform/graph/graph_setup.h"
#include "platform/present/window_screenshot.h"
#include "platform/present/window_title.h"
#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/process/quoted.h"
#include "platform/record/run_recording.h"
#include "platform/services/key_buffer.h"
#include "platform/services/random.h"
#include "platform/window/sdl_window.h"
#include "platform/window/window_changes.h"
#include "platform/window/window_keys.h"
#include "platform/window/x_connection.h"

namespace vimba {

namespace {

// Unpaced, frames come every few microseconds; the window's events are read
// at most this often.
constexpr std::int64_t kUnpacedDrainNs = 1000000;

// How long a notice (a screenshot saved) stays in the title.
constexpr std::int64_t kNoticeNs = 2000000000;

}  // namespace

// A close request (the close button, the window manager) ends the animation
// as Esc does: the quit key goes into the keyboard buffer with the next keys
// the window hands over. It also ends a hold.
void SdlWindow::RequestQuit() {
  quitRequested_ = true;
  paused_ = false;
}

void SdlWindow::DrainEvents() {
  if (!window_) return;
  if (pacer_.PeriodNs() == 0) {
    std::int64_t now = NowNs();
    if (now - lastDrainNs_ < kUnpacedDrainNs) return;
    lastDrainNs_ = now;
  }
  XServerCall call;
  SDL_Event event;
  while (window_ && SDL_PollEvent(&event)) HandleEvent(event);
  RefreshStatus();
}

WindowStatus SdlWindow::CurrentStatus() const {
  const bool notice = noticeUntilNs_ != 0 && NowNs() < noticeUntilNs_;
  return {RecordingInProgress(), paused_, notice ? notice_ : ""};
}

// Once for every exposure and change of size that came together: each
// present costs a frame's drawing.
void SdlWindow::RedrawIfAsked() {
  if (!redraw_ || !window_) return;
  redraw_ = false;
  Draw();
  SDL_RenderPresent(renderer_);
}

void SdlWindow::UpdateTitle() {
  if (!window_) return;
  const WindowStatus status = CurrentStatus();
  if (!titleStale_ && status == titleStatus_) return;
  titleStale_ = false;
  titleStatus_ = status;
  SDL_SetWindowTitle(window_, WindowTitle(RunSeed(), status.recording, status.paused, status.notice).c_str());
}

// The title, and the words on the screen drawn again where they changed
// (the picture shown stays as it is).
void SdlWindow::RefreshStatus() {
  if (!window_) return;
  UpdateTitle();
  if (UpdateOverlay()) redraw_ = true;
  RedrawIfAsked();
}

void SdlWindow::Notify(std::string notice) {
  notice_ = std::move(notice);
  noticeUntilNs_ = NowNs() + kNoticeNs;
  titleStale_ = true;
  RefreshStatus();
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
      } else if (ChangesWhatIsShown(event.window.event)) {
        // Drawn again once the events that came together are handled, so
        // that a held picture follows too.
        redraw_ = true;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The textures went with the device: make the picture's again from the
      // picture (Draw makes the render target when it needs one).
      SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      if (target_) SDL_DestroyTexture(target_);
      target_ = nullptr;
      targetScale_ = 0;
      if (statusTexture_) SDL_DestroyTexture(statusTexture_);
      statusTexture_ = nullptr;  // DrawStatus makes it again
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
      } else {
        pending_.push_back(meaning.key);
      }
      return;
    case WindowKeyKind::Break:
      // The PC queues the break key as a waiting key and raises the flag.
      pending_.push_back(meaning.key);
      RaiseBreak();
      paused_ = false;
      return;
    case WindowKeyKind::Pause:
      if (!paused_) HoldForPause();
      return;
    case WindowKeyKind::ToggleFullscreen:
      ToggleDesktopFullscreen(window_);
      RefreshStatus();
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
  XServerCall call;
  UpdateTitle();
  if (shown_.indices) {
    // Unpaced, the window may still show an older frame: show the held one.
    Upload(shown_);
    Draw();
    SDL_RenderPresent(renderer_);
  }
  while (paused_ && window_) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
    if (InterruptPending()) paused_ = false;
    RefreshStatus();
    call.CameBack();
  }
  paused_ = false;
  RefreshStatus();
}

void SdlWindow::SaveScreenshotNow() {
  if (!shown_.indices) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::uint64_t frame = FramesShown();
  const ScreenshotStart start = ThisRunsScreenshotStart();
  SavedScreenshot saved =
      SaveScreenshotInFirstFolder(ScreenshotFolders(start), ScreenshotStem(local, frame), shown_, RunSeed(), frame);
  if (saved.path.empty()) {
    std::fprintf(stderr, "vimba: the screenshot could not be saved: %s\n", saved.failures.c_str());
    Notify("screenshot not saved");
    return;
  }
  if (saved.failures.empty()) {
    std::fprintf(stderr, "vimba: screenshot saved as %s\n", Quoted(saved.path).c_str());
  } else {
    std::fprintf(stderr, "vimba: screenshot saved as %s (%s)\n", Quoted(saved.path).c_str(),
                 saved.failures.c_str());
  }
  // In the current directory the title names the file; elsewhere it says where.
  const std::size_t slash = saved.path.rfind('/');
  const bool here = slash != std::string::npos && saved.path.substr(0, slash) == start.current;
  Notify("saved " + (here ? saved.path.substr(slash + 1) : saved.path));
}

// Hands the keys the window has seen to the keyboard buffer. Waiting, it
// sleeps in SDL until an event comes, waking now and then for the break key
// and termination signals.
bool SdlWindow::PumpKeys(bool wait) {
  if (!window_) return false;
  DrainEvents();
  while (wait && window_ && pending_.empty() && !quitRequested_ && !InterruptPending()) {
    XServerCall call;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 100)) HandleEvent(event);
    RefreshStatus();
  }
  for (const PcKeyEvent& key : pending_) OfferKey(key.character, key.scan);
  pending_.clear();
  if (quitRequested_) {
    quitRequested_ = false;
    PushQuitKey();
  }
  return true;
}

}  // namespace vimba
