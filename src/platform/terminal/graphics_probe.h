// Which pixels a terminal can show, asked of the terminal itself.
//
// The questions go out in one write and the terminal answers them in order:
// the kitty graphics query (a one-pixel image that is only checked, never
// kept), the size of a cell in pixels (CSI 16 t), the sixel graphics limits
// (XTSMGRAPHICS: colour registers and the largest image) and last the primary
// device attributes (CSI c), which every terminal answers. Its answer (with
// parameter 4 for sixel) closes the round, so a terminal that knows none of
// the other questions costs one round trip, however long that takes: the
// probe waits for it, not for a clock, up to a bound that only a terminal
// that answers nothing reaches.
//
// The answers are untrusted input: a cell size no terminal has counts as
// not given, a sequence too long for any answer is none, and keys typed
// meanwhile are kept only up to a bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/terminal_graphics.h"

namespace vimba {

// What the answers said; zero where the terminal did not answer.
struct ProbeReplies {
  bool attributes = false;  // the device attributes came: the round is over
  bool sixel = false;       // parameter 4 among them
  bool kitty = false;       // the kitty graphics query was answered OK
  int cellWidth = 0, cellHeight = 0;   // pixels, from CSI 16 t
  int colourRegisters = 0;             // sixel colour registers
  int graphicsWidth = 0, graphicsHeight = 0;  // the largest sixel image

  bool operator==(const ProbeReplies&) const = default;
};

// The first round of questions, device attributes last.
std::string ProbeQuestions();

// The second round, for a sixel terminal: as many colour registers as the
// picture has (256; the terminal answers with what it gives), and the
// largest image it takes; device attributes last.
std::string SixelQuestions();

// Reads the terminal's answers in `bytes` into `replies`. Bytes that are no
// answer (keys typed meanwhile) are appended to `other`, in order. Returns
// how many bytes were used: an answer cut short at the end is left for the
// next call, with the bytes that follow it.
std::size_t ParseProbeReplies(std::string_view bytes, ProbeReplies& replies, std::string& other);

// How long a round of questions waits for the device attributes: long
// enough for a terminal started on a busy machine or behind a slow link
// (seconds of round trip); a terminal that answers nothing gets the blocks
// after it.
inline constexpr int kProbeBoundMs = 5000;

// Sends `questions` to the terminal (`outFd`, raw mode on `inFd`, best
// non-blocking) and reads the answers into `replies` until the device
// attributes come, at most `timeoutMs`; or until a break or a termination
// signal comes, the quit key (q or Esc) is typed, or the terminal was given
// back and taken again meanwhile (a stop and continue). Keys typed meanwhile
// end up in `other` (the first 64 KB: far more than the keyboard keeps).
// Answers that come later are owed (tty_session.h, OweDeviceAttributes):
// read and dropped before the terminal is given back, up to a second after
// `timeoutMs`.
void ProbeTerminal(int inFd, int outFd, std::string_view questions, int timeoutMs, ProbeReplies& replies,
                   std::string& other);

// Over tmux or GNU screen, which pass neither protocol on by default: from
// TMUX and TERM.
bool BehindMultiplexer(const char* tmux, const char* term);

// The protocol a run uses: the user's choice when it is not Auto, else kitty
// when the terminal answered its query, sixel when it has it, else blocks.
TerminalGraphics ChooseGraphics(TerminalGraphics wanted, const ProbeReplies& replies);

}  // namespace vimba
