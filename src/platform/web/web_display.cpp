#include "platform/web/web_display.h"

#include <emscripten/emscripten.h>

#include "platform/process/interrupts.h"
#include "platform/services/key_buffer.h"
#include "platform/services/random.h"
#include "platform/web/browser_keys.h"
#include "platform/web/rgba_frame.h"

namespace vimba {

namespace {

// The page's script (vimba_page.js) defines the global `vimbaPage`.
EM_JS(int, PageHasScreen, (), {
  return typeof vimbaPage !== 'undefined' && vimbaPage.hasScreen() ? 1 : 0;
});

// The seed goes to the page, which shows it and puts it into its address.
EM_JS(int, PageOpenScreen, (int width, int height, double seed), {
  return vimbaPage.openScreen(width, height, seed) ? 1 : 0;
});

// True while the page holds the animation (Pause, or a tap on the screen).
EM_JS(int, PagePaused, (), { return vimbaPage.paused() ? 1 : 0; });

EM_JS(void, PageDraw, (const std::uint8_t* rgba, const std::uint8_t* indices,
                       const std::uint8_t* registers, int width, int height), {
  vimbaPage.draw(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4),
                               width, height),
                 indices, registers);
});

EM_JS(void, PageCloseScreen, (), { vimbaPage.closeScreen(); });

EM_ASYNC_JS(double, AwaitAnimationFrame, (), {
  return await new Promise(resolve => requestAnimationFrame(resolve));
});

// A task of its own, so the browser can handle input and draw in between.
EM_ASYNC_JS(void, AwaitNextTask, (), {
  await new Promise(resolve => setTimeout(resolve, 0));
});

EM_JS(double, PageNow, (), { return performance.now(); });

// Takes the oldest key press the page queued: its code and key into the
// buffers, the modifiers as the result's bits (1 Shift, 2 Ctrl, 4 Alt,
// 8 Caps Lock, 16 Num Lock); -1 when none waits.
EM_JS(int, PageTakeKey, (char* code, int codeSize, char* key, int keySize), {
  const event = vimbaPage.takeKey();
  if (!event) return -1;
  stringToUTF8(event.code, code, codeSize);
  stringToUTF8(event.key, key, keySize);
  return (event.shift ? 1 : 0) | (event.ctrl ? 2 : 0) | (event.alt ? 4 : 0) |
         (event.capsLock ? 8 : 0) | (event.numLock ? 16 : 0);
});

// Moves the page's key presses into the keyboard buffer; true when any came.
bool TakePageKeys() {
  bool any = false;
  char code[32];
  char key[32];
  for (int bits; (bits = PageTakeKey(code, sizeof code, key, sizeof key)) >= 0;) {
    any = true;
    KeyModifiers mods{.shift = (bits & 1) != 0, .ctrl = (bits & 2) != 0, .alt = (bits & 4) != 0,
                      .capsLock = (bits & 8) != 0, .numLock = (bits & 16) != 0};
    std::optional<PcKeyEvent> pc = TranslateBrowserKey(code, key, mods);
    if (!pc) continue;
    if (*pc == kBreakKey) RaiseBreak();
    OfferKey(pc->character, pc->scan);
  }
  return any;
}

}  // namespace

bool PageInThisBuild() { return true; }

bool PageScreenAvailable() { return PageHasScreen() != 0; }

std::unique_ptr<Display> MakePageDisplay(int fps, std::string&) { return std::make_unique<WebDisplay>(fps); }

WebDisplay::WebDisplay(int fps) : schedule_(fps) {}

bool WebDisplay::Open(int width, int height, std::string& reason) {
  if (!PageScreenAvailable() || !PageOpenScreen(width, height, static_cast<double>(RunSeed()))) {
    reason = "this page has no screen to draw on";
    return false;
  }
  rgba_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  return true;
}

void WebDisplay::Draw() {
  ExpandToRgba(last_, rgba_.data());
  PageDraw(rgba_.data(), last_.indices, last_.registers, last_.width, last_.height);
  drawn_ = true;
}

void WebDisplay::Show(const Picture& picture) {
  last_ = picture;
  drawn_ = false;
  if (schedule_.Paced()) {
    Draw();
    while (!schedule_.TakeAnimationFrame(AwaitAnimationFrame())) {
    }
  } else if (schedule_.UnpacedYieldDue(PageNow())) {
    Draw();
    AwaitNextTask();
  }
  HoldWhilePaused();
}

// Pause holds the program, as the PC's BIOS did, on the frame just shown,
// until the page lets go: the next key (which the page swallows) or another
// tap. The break key lets go too, and is then read.
void WebDisplay::HoldWhilePaused() {
  if (!PagePaused()) return;
  if (!drawn_) Draw();
  while (PagePaused() && !InterruptPending()) AwaitAnimationFrame();
}

void WebDisplay::Close() {
  if (last_.indices && !drawn_) Draw();
  PageCloseScreen();
}

bool WebDisplay::PumpKeys(bool wait) {
  while (!TakePageKeys() && wait) AwaitAnimationFrame();
  return true;
}

}  // namespace vimba
