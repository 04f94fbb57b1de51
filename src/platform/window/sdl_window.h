// The desktop window display on SDL2.
//
// Each frame's colour indices go through a 256-entry colour table built from
// the colour registers into a streaming texture, drawn letterboxed with
// nearest-neighbour sampling. Scaled sharp (present/letterbox.h), the texture
// is drawn nearest-neighbour into a render target at the next whole multiple
// and that target drawn to the place with linear filtering, both on the
// graphics card. A window smaller than the picture shows it reduced to the
// window's size, each pixel the brightest of its block, so single lit pixels
// stay. The title says what the window does; in fullscreen, where no title
// shows, the same words are drawn beside the picture or briefly in its
// corner (present/status_overlay.h), never into the picture that
// screenshots and recordings take. Closing hands the window over to the text
// mode (window/text_mode_window.h), where the credits appear. Frames are
// paced by the program's own clock, never by the monitor's refresh. Key
// presses become PC key events; the window keeps Alt+Enter and F11
// (fullscreen), F12 (screenshot) and Pause (hold, as the PC's BIOS does,
// until the next key) for itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph/display.h"
#include "platform/graph/pacer.h"
#include "platform/keys/pc_keys.h"
#include "platform/present/frame_convert.h"
#include "platform/present/letterbox.h"
#include "platform/present/status_overlay.h"
#include "platform/present/window_size.h"
#include "platform/window/canvas.h"
#include "platform/window/x_connection.h"

namespace vimba {

class SdlWindow final : public Display {
 public:
  SdlWindow(int fps, bool fullscreen, WindowSizeChoice size, Scaling scaling);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  // Presenting (sdl_window.cpp).
  bool CreateTexture(std::string& reason);
  void DestroyTextures();
  void Destroy();
  void SizeForDesktop();
  void AllowForDecoration();
  void Upload(const Picture& picture);
  PicturePlace Place() const;
  bool SharpTarget(const ScreenRect& place);
  void Draw();
  void DrawStatus();
  bool Fullscreen() const;
  bool PresentDue();

  // Input (sdl_window_input.cpp).
  void DrainEvents();
  void HandleEvent(const SDL_Event& event);
  void RedrawIfAsked();
  void HandleKey(const SDL_KeyboardEvent& key);
  void RequestQuit();
  void HoldForPause();
  void SaveScreenshotNow();

  // The title (window_title.h) and, in fullscreen, the words on the screen
  // (status_overlay.h): brought up to date with the recording, the hold and
  // the notice, which shows for kNoticeNs.
  WindowStatus CurrentStatus() const;
  void UpdateTitle();
  bool UpdateOverlay();
  void RefreshStatus();
  void Notify(std::string notice);

  SDL_Window* window_ = nullptr;
  Canvas canvas_;  // what the renderer draws into (canvas.h)
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  _XDisplay* x_ = nullptr;  // SDL's X connection, watched (x_connection.h); null off X11
  SDL_Texture* target_ = nullptr;  // sharp scaling: the picture at a whole multiple
  int targetScale_ = 0;
  int width_ = 0, height_ = 0;
  bool startFullscreen_;  // --fullscreen
  WindowSizeChoice size_;
  Scaling scaling_;
  Pacer pacer_;
  std::int64_t unpacedPresentNs_ = 0;  // --fps 0: at most one present per refresh
  std::int64_t lastPresentNs_ = 0;
  std::int64_t lastDrainNs_ = 0;
  ColourTable colours_{};
  Picture shown_{};            // the picture in the texture, as the library holds it
  int uploadedW_ = 0, uploadedH_ = 0;  // its size in the texture: reduced below the picture's
  std::vector<std::uint8_t> reduced_;  // the reduced picture's colour indices
  std::vector<PcKeyEvent> pending_;  // keys seen, not yet in the keyboard buffer
  bool quitRequested_ = false;       // a close request, not yet in the buffer
  bool redraw_ = false;              // an exposure or a change of size, not yet drawn
  bool paused_ = false;
  std::string notice_;
  std::int64_t noticeUntilNs_ = 0;
  bool titleStale_ = true;  // what the title shows, to change it only when that changes
  WindowStatus titleStatus_;
  StatusOverlay overlay_;
  SDL_Texture* statusTexture_ = nullptr;  // the overlay's pixels
  std::uint64_t statusUploaded_ = 0;      // the overlay's generation in the texture
};

}  // namespace vimba
