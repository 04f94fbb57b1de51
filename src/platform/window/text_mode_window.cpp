#include "platform/window/text_mode_window.h"

#include <cstdint>
#include <vector>

#include "platform/present/sharp_scale.h"
#include "platform/present/text_render.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/interrupts.h"
#include "platform/window/sdl_video.h"
#include "platform/window/window_changes.h"
#include "platform/window/window_keys.h"

namespace vimba {

namespace {

struct Held {
  Canvas canvas;  // canvas.frame: the window; canvas.x: SDL's X connection, watched
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0, textureH = 0;
  Scaling scaling = Scaling::Auto;
  std::vector<std::uint32_t> dots;  // the text screen, 720 x 400
  SharpScaler scaler;
};

Held held;

// The text screen at the picture's place, in the phases of `elapsedMs`.
void Draw(Uint32 elapsedMs) {
  FollowFrame(held.canvas);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(held.renderer, &outW, &outH);
  SDL_SetRenderDrawColor(held.renderer, 0, 0, 0, 255);
  SDL_RenderClear(held.renderer);
  const ScreenRect place = PlacePicture(outW, outH, 640, 480, held.scaling).rect;
  if (place.w > 0) {
    if (!held.texture || held.textureW < place.w || held.textureH < place.h) {
      if (held.texture) SDL_DestroyTexture(held.texture);
      held.texture = SDL_CreateTexture(held.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, place.w, place.h);
      held.textureW = held.texture ? place.w : 0;
      held.textureH = held.texture ? place.h : 0;
    }
    const TextScreen screen = ConsoleTextScreen();
    const TextPhases phases = TextPhasesAt(elapsedMs);
    DrawTextScreen(screen, phases.cursorShown, phases.blinkShown, held.dots);
    held.scaler.Prepare(screen.columns * kTextCellWidth, screen.rows * kTextCellHeight, place.w, place.h);
    SDL_Rect area{0, 0, place.w, place.h};
    void* pixels = nullptr;
    int pitch = 0;
    if (held.texture && SDL_LockTexture(held.texture, &area, &pixels, &pitch) == 0) {
      held.scaler.Scale(held.dots.data(), static_cast<std::uint32_t*>(pixels),
                        static_cast<std::size_t>(pitch));
      SDL_UnlockTexture(held.texture);
      SDL_Rect target{place.x, place.y, place.w, place.h};
      SDL_RenderCopy(held.renderer, held.texture, &area, &target);
    }
  }
  SDL_RenderPresent(held.renderer);
}

// What an event does to the held text screen: true when it ends the hold.
// An exposure or a change of size sets `redraw`.
bool Ends(const SDL_Event& event, Uint32 elapsedMs, bool& redraw) {
  switch (event.type) {
    case SDL_QUIT:
    case SDL_MOUSEBUTTONDOWN:
      return true;
    case SDL_KEYDOWN:
      switch (ClassifyTextScreenKey(event.key.keysym, event.key.repeat != 0)) {
        case TextScreenKey::Ends:
          return true;
        case TextScreenKey::Break:
          RaiseBreak();  // acted on by the hold: the break key's own ending
          return false;
        case TextScreenKey::ToggleFullscreen:
          ToggleDesktopFullscreen(held.canvas.frame);  // drawn again as its size changes
          return false;
        case TextScreenKey::Nothing:
          return false;
      }
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return true;
      if (ChangesWhatIsShown(event.window.event)) redraw = true;
      return false;
    case SDL_RENDER_DEVICE_RESET:
      // The texture went with the device: Draw makes a new one.
      held.texture = nullptr;
      held.textureW = held.textureH = 0;
      Draw(elapsedMs);
      return false;
    case SDL_RENDER_TARGETS_RESET:
      Draw(elapsedMs);
      return false;
    default:
      return false;
  }
}

// The end-of-run hold: the text screen until a key, a click, the close
// button or the time is up. The break key and a termination signal are acted
// on as everywhere (they end the program their own way).
void HoldTextScreen() {
  if (!held.canvas.frame || TerminationEndedAnimation()) return;
  const Uint32 start = SDL_GetTicks();
  Uint32 drawnPhase = 0;
  {
    XServerCall call;
    Draw(0);
  }
  for (;;) {
    ActOnInterrupts();
    if (XConnectionLost()) return;
    XServerCall call;
    const Uint32 elapsed = SDL_GetTicks() - start;
    if (elapsed >= kTextModeHoldMs) return;
    const Uint32 phase = elapsed / kCursorPhaseMs;
    if (phase != drawnPhase) {
      drawnPhase = phase;
      Draw(elapsed);
    }
    const Uint32 nextPhase = (phase + 1) * kCursorPhaseMs - elapsed;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(nextPhase)) == 0) continue;
    bool redraw = false;  // once for the exposures and changes of size that came together
    do {
      if (Ends(event, SDL_GetTicks() - start, redraw)) return;
    } while (SDL_PollEvent(&event));
    if (redraw) Draw(SDL_GetTicks() - start);
  }
}

}  // namespace

void EnterTextMode(const Canvas& canvas, SDL_Renderer* renderer, Scaling scaling) {
  LeaveTextMode();
  static bool registered = false;
  if (!registered) {
    registered = true;
    SetEndOfRunHold(HoldTextScreen);
    AddExitHook(LeaveTextMode);
  }
  held.canvas = canvas;
  held.renderer = renderer;
  held.scaling = scaling;
  // Keys and clicks made during the animation are not the user's answer to
  // the text screen.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
}

void LeaveTextMode() {
  if (!held.canvas.frame) return;
  if (XConnectionLost()) {
    // No SDL call on a dead connection: what SDL holds goes with the process.
    if (held.canvas.x) ForgetXConnection(held.canvas.x);
    held.canvas = {};
    held.texture = nullptr;
    held.renderer = nullptr;
    return;
  }
  XServerCall call;
  if (held.texture) SDL_DestroyTexture(held.texture);
  if (held.renderer) SDL_DestroyRenderer(held.renderer);
  SDL_Window* window = held.canvas.frame;
  _XDisplay* x = held.canvas.x;
  DestroyCanvas(held.canvas);
  SDL_DestroyWindow(window);
  held.texture = nullptr;
  held.renderer = nullptr;
  held.textureW = held.textureH = 0;
  // SDL closes its connection as it stops.
  if (x) ForgetXConnection(x);
  StopVideo();
}

}  // namespace vimba
