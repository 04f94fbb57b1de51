#include "platform/terminal/pixel_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/terminal_signals.h"

namespace vimba {

namespace {

// A cell's size when the terminal does not say and the user chose a
// protocol anyway.
constexpr int kGuessCellWidth = 8, kGuessCellHeight = 16;

// Sixel images leave the cursor at their right (xterm's sixel cursor mode,
// 8452), never below them, so an image that ends on the last row does not
// scroll the screen.
constexpr std::string_view kSixelEnter = "\x1b[?8452h";
constexpr std::string_view kSixelLeave = "\x1b[?8452l";

void SleepUntil(std::int64_t dueNs) {
  timespec wake{static_cast<time_t>(dueNs / 1'000'000'000), static_cast<long>(dueNs % 1'000'000'000)};
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr);  // a signal ends it early
}

}  // namespace

TerminalGraphics PixelScreen::Start(TerminalGraphics wanted, const TerminalSize& size, std::string clear,
                                    std::string& keys) {
  kind_ = TerminalGraphics::Blocks;
  clear_ = std::move(clear);
  if (wanted == TerminalGraphics::Blocks) return kind_;
  if (wanted == TerminalGraphics::Auto && BehindMultiplexer(std::getenv("TMUX"), std::getenv("TERM"))) {
    return kind_;
  }
  ProbeReplies replies;
  ProbeTerminal(TerminalInputFd(), STDOUT_FILENO, ProbeQuestions(), kProbeBoundMs, replies, keys);
  TerminalGraphics kind = ChooseGraphics(wanted, replies);
  if (kind == TerminalGraphics::Blocks || InterruptPending()) return kind_;
  cellWidth_ = size.cellWidth > 0 ? size.cellWidth : replies.cellWidth;
  cellHeight_ = size.cellHeight > 0 ? size.cellHeight : replies.cellHeight;
  if (cellWidth_ <= 0 || cellHeight_ <= 0) {
    if (wanted == TerminalGraphics::Auto) return kind_;
    cellWidth_ = kGuessCellWidth;
    cellHeight_ = kGuessCellHeight;
  }
  if (kind == TerminalGraphics::Sixel) {
    ProbeTerminal(TerminalInputFd(), STDOUT_FILENO, SixelQuestions(), kProbeBoundMs, replies, keys);
    // Fewer colour registers than the picture has colours: not exact.
    if (wanted == TerminalGraphics::Auto && replies.colourRegisters > 0 && replies.colourRegisters < 256) {
      return kind_;
    }
    // The largest image it takes now (xterm: its maxGraphicSize, 1000 x 1000
    // by default, within its window), as it says; no answer, or an error,
    // leaves the window's pixels as the only limit. Either way the picture
    // stays within kMaxPictureSide (pixel_fit.h).
    const bool told = replies.graphicsWidth > 0 && replies.graphicsHeight > 0;
    maxWidth_ = told ? replies.graphicsWidth : 0;
    maxHeight_ = told ? replies.graphicsHeight : 0;
    // The registers it has, as many as the picture has colours when it does
    // not say (it was asked for 256).
    sixelColours_ = replies.colourRegisters > 0 ? std::min(replies.colourRegisters, kMaxSixelColours) : 256;
    SetGraphicsModes(kSixelEnter, kSixelLeave);
  } else {
    SetGraphicsModes("", KittyDeleteCommand());
  }
  kind_ = kind;
  return kind_;
}

bool PixelScreen::Fit(int width, int height, const TerminalSize& size, Scaling scaling) {
  Drop();
  int cellWidth = size.cellWidth > 0 ? size.cellWidth : cellWidth_;
  int cellHeight = size.cellHeight > 0 ? size.cellHeight : cellHeight_;
  PixelTerminal terminal{size.columns, size.rows, cellWidth, cellHeight, maxWidth_, maxHeight_};
  fitted_ = FitToPixels(width, height, terminal, scaling, geometry_);
  if (fitted_ && geometry_.sharp) {
    sharpScaler_.Prepare(width, height, geometry_.width, geometry_.height);
    rgb_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  if (fitted_ && (geometry_.sharp || FewRegisters())) {
    shownPixels_.resize(static_cast<std::size_t>(geometry_.width) * static_cast<std::size_t>(geometry_.height));
  }
  clearNext_ = true;
  return fitted_;
}

void PixelScreen::Frame(const Picture& picture) {
  if (!fitted_ || !picture.indices) return;
  Flush();
  if (Writing()) {
    ++skipped_;
    behind_ = true;
    return;
  }
  behind_ = false;
  if (geometry_.sharp) {
    BuildColourTable(picture.registers, colourTable_);
    ConvertFrame(picture.indices, picture.width, picture.height, colourTable_, rgb_.data(),
                 static_cast<std::size_t>(picture.width) * 4);
    sharpScaler_.Scale(rgb_.data(), shownPixels_.data(), static_cast<std::size_t>(geometry_.width) * 4);
  } else {
    ScalePicture(picture, geometry_, scaled_);
    if (FewRegisters()) {
      BuildColourTable(picture.registers, colourTable_);
      ConvertFrame(scaled_.data(), geometry_.width, geometry_.height, colourTable_, shownPixels_.data(),
                   static_cast<std::size_t>(geometry_.width) * 4);
    }
  }
  pending_.clear();
  sent_ = 0;
  pending_ += kBeginSynchronized;
  if (clearNext_) {
    if (kind_ == TerminalGraphics::Kitty) pending_ += KittyDeleteCommand();
    pending_ += clear_;
    clearNext_ = false;
  }
  AppendCursorTo(geometry_.top, geometry_.left, pending_);
  const int w = geometry_.width, h = geometry_.height;
  if (kind_ == TerminalGraphics::Sixel && (geometry_.sharp || FewRegisters())) {
    sixel_.EncodeRgb(shownPixels_.data(), w, h, sixelColours_, pending_);
  } else if (kind_ == TerminalGraphics::Sixel) {
    sixel_.Encode(scaled_.data(), w, h, picture.registers, pending_);
  } else if (geometry_.sharp) {
    kitty_.EncodeRgb(shownPixels_.data(), w, h, pending_);
  } else {
    kitty_.Encode(scaled_.data(), w, h, picture.registers, pending_);
  }
  pending_ += kEndSynchronized;
  entries_ = TerminalSessionEntries();
  ++shown_;
  Flush();
}

void PixelScreen::Append(std::string_view bytes) {
  if (!Writing()) {
    pending_.clear();
    sent_ = 0;
    entries_ = TerminalSessionEntries();
  }
  pending_ += bytes;
  Flush();
}

void PixelScreen::Flush() {
  while (Writing()) {
    BeginFrameOutput();
    long n = WriteTerminalOutputNow(std::string_view(pending_).substr(sent_));
    if (n > 0) sent_ += static_cast<std::size_t>(n);
    SetOutputCutShort(Writing());
    EndFrameOutput();  // a stop waiting for the write is taken here
    if (entries_ != TerminalSessionEntries()) {
      // The terminal was given back meanwhile: the rest is of no use.
      Drop();
      clearNext_ = true;
      return;
    }
    if (n <= 0) return;
  }
}

void PixelScreen::WriteUntil(std::int64_t dueNs) {
  for (;;) {
    Flush();
    const std::int64_t left = dueNs - NowNs();
    if (left <= 0) return;
    if (!Writing()) {
      SleepUntil(dueNs);
      return;
    }
    WaitTerminalWritable(static_cast<int>(left / 1'000'000 + 1));
  }
}

void PixelScreen::Finish() {
  if (Writing() && WriteTerminalOutput(std::string_view(pending_).substr(sent_))) sent_ = pending_.size();
  Drop();
}

void PixelScreen::Drop() {
  // A sequence cut short is cancelled (CAN), so what follows is not taken
  // as its data.
  if (sent_ > 0 && Writing()) WriteTerminalOutput(kCancelSequence);
  pending_.clear();
  sent_ = 0;
  SetOutputCutShort(false);
}

}  // namespace vimba
