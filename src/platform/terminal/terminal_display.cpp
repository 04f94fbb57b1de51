// The terminal display: each frame is reduced to dots, two per cell, and the
// cells that changed are written in one write, in the colours the terminal
// can show. Keys are the terminal's bytes, decoded into PC keys; `p` is the
// terminal's Pause key (terminals send nothing for the Pause key itself).
#include "platform/terminal/terminal_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/services/clock.h"
#include "platform/services/interrupts.h"
#include "platform/graph/pacer.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/colour_mode.h"
#include "platform/terminal/dot_picture.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/pixel_screen.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key. Terminals send a key's sequence in one piece; over a network
// the pieces of one sequence travel in one packet.
constexpr std::int64_t kEscapeDelayNs = 50'000'000;

// The terminal's Pause key: the key that types p (lower or upper case).
bool IsPauseKey(const PcKeyEvent& key) { return key.character == 'p' || key.character == 'P'; }

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fps, TerminalGraphics graphics) : fps_(fps), wanted_(graphics) {}
  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  void Refit();
  bool Pixels() const { return graphics_ != TerminalGraphics::Blocks; }
  void Draw(const Picture& picture);
  bool TakeTerminalBack();
  void Output(std::string_view bytes);
  int PollTimeoutMs(bool wait) const;
  bool ReadInput();
  void ExpireEscape();
  int PushDecoded();
  void HoldUntilNextKey();

  int fps_;
  TerminalGraphics wanted_;
  TerminalGraphics graphics_ = TerminalGraphics::Blocks;
  PixelScreen pixels_;
  int width_ = 0, height_ = 0;
  bool open_ = false;
  bool fits_ = false;
  bool inputEnded_ = false;
  Pacer pacer_{0};
  ColourMode mode_ = ColourMode::TrueColour;
  CellGeometry geometry_;
  FrameWriter writer_;
  KeyDecoder decoder_;
  Picture shown_{};  // the last picture, as the library holds it
  std::vector<DotColour> dots_;
  std::vector<PcKeyEvent> keys_;
  std::string out_;
  std::int64_t lastInputNs_ = 0;
};

bool TerminalDisplay::Open(int width, int height, std::string& reason) {
  width_ = width;
  height_ = height;
  TerminalSize size;
  if (!ReadTerminalSize(STDOUT_FILENO, size)) {
    reason = "standard output is not a terminal";
    return false;
  }
  if (!FitToCells(width, height, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_)) {
    reason = TooSmallText(size.columns, size.rows);
    return false;
  }
  mode_ = TerminalColourMode();
  std::fflush(stdout);
  if (!BeginTerminalSession(STDIN_FILENO, STDOUT_FILENO, true, reason)) return false;
  InstallTerminalSignals();
  writer_ = FrameWriter(mode_);
  writer_.Reset(geometry_);
  fits_ = true;
  std::string typed;
  graphics_ = pixels_.Start(wanted_, size, writer_.ClearToBlack(), typed);
  if (Pixels() && !pixels_.Fit(width, height, size)) {
    // Too few pixels for even the smallest sharp picture: the blocks.
    SetGraphicsModes("", "");
    graphics_ = TerminalGraphics::Blocks;
  }
  decoder_.Feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(typed.data()), typed.size()),
                keys_);
  open_ = true;
  inputEnded_ = false;
  pacer_ = Pacer(fps_);
  return true;
}

void TerminalDisplay::Refit() {
  TerminalSize size;
  bool known = ReadTerminalSize(STDOUT_FILENO, size);
  if (Pixels()) {
    fits_ = known && pixels_.Fit(width_, height_, size);
  } else {
    fits_ = known && FitToCells(width_, height_, size.columns, size.rows, size.cellWidth, size.cellHeight, geometry_);
  }
  if (fits_) {
    writer_.Reset(geometry_);
  } else if (known) {
    // Too small for now: the words of the start-up, until it grows again.
    std::string notice;
    AppendCentredText(TooSmallText(size.columns, size.rows), size.columns, size.rows, notice);
    Output(notice);
  }
}

void TerminalDisplay::Output(std::string_view bytes) {
  BeginFrameOutput();
  WriteTerminalOutput(bytes);
  EndFrameOutput();
}

// After a stop, a continue or a change of size: false while the terminal
// belongs to the shell (continued in the background); otherwise re-fitted
// when asked.
bool TerminalDisplay::TakeTerminalBack() {
  if (!TerminalSessionOn()) {
    ReenterTerminalSession();
    if (!TerminalSessionOn()) return false;
    TakeRepaintRequest();
    Refit();
  }
  if (TakeRepaintRequest()) Refit();
  return true;
}

void TerminalDisplay::Draw(const Picture& picture) {
  if (!fits_ || !picture.indices) return;
  if (Pixels()) {
    pixels_.Frame(picture);
    return;
  }
  ReduceToDots(picture, geometry_.dotsWide, geometry_.dotsHigh, mode_, dots_);
  out_.clear();
  writer_.Frame(dots_, out_);
  if (!out_.empty()) Output(out_);
}

void TerminalDisplay::Show(const Picture& picture) {
  if (!open_) return;
  shown_ = picture;
  if (Pixels()) {
    // The frame still being written goes on while the pace is kept.
    pixels_.WriteUntil(pacer_.TakeNextDue());
  } else {
    pacer_.WaitForNextFrame();
  }
  if (!TakeTerminalBack()) return;  // no drawing until it is the foreground again
  Draw(picture);
}

void TerminalDisplay::Close() {
  if (!open_) return;
  open_ = false;
  shown_ = {};
  pixels_.Finish();
  RemoveTerminalSignals();
  EndTerminalSession();
}

int TerminalDisplay::PollTimeoutMs(bool wait) const {
  if (!decoder_.Pending()) return wait ? -1 : 0;
  if (!wait) return 0;
  std::int64_t left = lastInputNs_ + kEscapeDelayNs - NowNs();
  return left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
}

// Reads what the terminal sent; false when it is gone.
bool TerminalDisplay::ReadInput() {
  std::uint8_t bytes[256];
  ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  decoder_.Feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)), keys_);
  lastInputNs_ = NowNs();
  return true;
}

void TerminalDisplay::ExpireEscape() {
  if (decoder_.Pending() && NowNs() - lastInputNs_ >= kEscapeDelayNs) decoder_.Expire(keys_);
}

// Hands the decoded keys to the keyboard buffer; the Pause key holds first.
int TerminalDisplay::PushDecoded() {
  int pushed = 0;
  while (!keys_.empty()) {
    PcKeyEvent key = keys_.front();
    keys_.erase(keys_.begin());
    if (IsPauseKey(key)) {
      HoldUntilNextKey();
      continue;
    }
    PushKey(key.character, key.scan);
    ++pushed;
  }
  return pushed;
}

// Pause holds the program, as the PC's BIOS did, until the next key; that
// key is swallowed. The terminal keeps answering meanwhile: a change of size
// re-fits the held picture, Ctrl-Z and fg work, and the break key, a
// termination signal or the end of the input end the hold.
void TerminalDisplay::HoldUntilNextKey() {
  while (keys_.empty() && !inputEnded_ && !InterruptPending()) {
    if (!TakeTerminalBack()) {
      poll(nullptr, 0, 50);
      continue;
    }
    // After a re-fit, the held picture again; the rest of a picture being
    // written goes on.
    if (!Pixels() || pixels_.Stale()) Draw(shown_);
    if (Pixels()) pixels_.WriteUntil(0);
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&in, 1, decoder_.Pending() ? PollTimeoutMs(true) : 100);
    if (ready > 0 && !ReadInput()) {
      inputEnded_ = true;
      decoder_.Expire(keys_);
    }
    ExpireEscape();
  }
  if (!keys_.empty()) keys_.erase(keys_.begin());  // the key that ends the hold
}

bool TerminalDisplay::PumpKeys(bool wait) {
  if (inputEnded_) return false;
  if (!TerminalSessionOn()) {
    // Reading from the background would stop the process (SIGTTIN).
    if (wait) poll(nullptr, 0, 50);
    return true;
  }
  for (;;) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&in, 1, PollTimeoutMs(wait));
    if (ready < 0) return true;  // a signal: the caller looks at the break key
    // All the input that waits is read (a paste included); the keyboard
    // buffer keeps what fits.
    bool more = ready > 0;
    while (more) {
      if (!ReadInput()) {
        inputEnded_ = true;
        decoder_.Expire(keys_);
        PushDecoded();
        return false;
      }
      more = poll(&in, 1, 0) > 0;
    }
    ExpireEscape();
    if (PushDecoded() > 0 || !wait) return true;
  }
}

}  // namespace

bool TerminalUsable() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && term && *term &&
         std::string_view(term) != "dumb";
}

std::unique_ptr<Display> MakeTerminalDisplay(int fps, TerminalGraphics graphics) {
  return std::make_unique<TerminalDisplay>(fps, graphics);
}

}  // namespace vimba
