#include "platform/terminal/graphics_probe.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/services/keyboard.h"
#include "platform/terminal/cell_geometry.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

constexpr char kEsc = '\x1b';

// The longest answer taken as one: every real answer is far shorter.
constexpr std::size_t kMaxAnswerBytes = 1024;
// Keys typed while the terminal is asked that are kept.
constexpr std::size_t kMaxTypedBytes = 64 * 1024;
// Answers still owed after the probe gave up are read, when the terminal is
// given back, until this long after its bound, so that none that comes
// just late reaches the shell.
constexpr std::int64_t kAnswersOwedAfterBoundNs = 1'000'000'000;

// The numbers of a CSI sequence's parameters ("6;16;8": 6, 16, 8); an empty
// parameter counts as 0.
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> out(1, 0);
  for (char c : text) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      int& last = out.back();
      if (last < 100000) last = last * 10 + (c - '0');
    }
  }
  return out;
}

// A CSI sequence: private marker `marker` (0 when none), parameters, final.
void TakeCsi(char marker, std::string_view params, char final, ProbeReplies& r, bool& answer) {
  std::vector<int> p = Parameters(params);
  answer = true;
  if (marker == '?' && final == 'c') {
    r.attributes = true;
    for (std::size_t k = 1; k < p.size(); ++k) r.sixel = r.sixel || p[k] == 4;
  } else if (marker == '?' && final == 'S' && p.size() >= 3 && p[1] == 0) {
    // XTSMGRAPHICS: item 1 the colour registers, item 2 the largest image.
    if (p[0] == 1) r.colourRegisters = p[2];
    if (p[0] == 2 && p.size() >= 4) {
      r.graphicsWidth = p[2];
      r.graphicsHeight = p[3];
    }
  } else if (marker == '?' && final == 'S') {
    // An XTSMGRAPHICS failure: nothing known.
  } else if (marker == 0 && final == 't' && p.size() == 3 && p[0] == 6) {
    if (PlausibleCell(p[2], p[1])) {
      r.cellHeight = p[1];
      r.cellWidth = p[2];
    }
  } else {
    answer = false;  // a key's sequence
  }
}

// The kitty graphics answer: "Gi=31;OK", or an error in place of OK.
void TakeKittyAnswer(std::string_view body, ProbeReplies& r) {
  if (body.empty() || body[0] != 'G') return;
  std::size_t semi = body.find(';');
  if (semi == std::string_view::npos) return;
  std::string_view keys = body.substr(1, semi - 1);
  bool ours = keys.find("i=31") != std::string_view::npos;
  if (ours && body.substr(semi + 1) == "OK") r.kitty = true;
}

// True when a key among `keys` ends the animation (q or Esc, as the
// program reads them).
bool QuitTyped(const std::vector<PcKeyEvent>& keys) {
  for (const PcKeyEvent& key : keys) {
    if (key.character == kKeyQuit || key.character == kKeyEscape) return true;
  }
  return false;
}

}  // namespace

std::string ProbeQuestions() {
  return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"  // kitty graphics: one RGB pixel
         "\x1b[16t"                                    // a cell's size in pixels
         "\x1b[c";                                     // device attributes
}

std::string SixelQuestions() {
  return "\x1b[?1;3;256S"  // XTSMGRAPHICS: set 256 colour registers
         "\x1b[?2;1;0S"    // XTSMGRAPHICS: the largest image now (xterm wants the 0)
         "\x1b[c";
}

std::size_t ParseProbeReplies(std::string_view bytes, ProbeReplies& replies, std::string& other) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != kEsc) {
      other += bytes[i++];
      continue;
    }
    if (i + 1 >= bytes.size()) return i;  // ESC alone so far
    char kind = bytes[i + 1];
    if (kind == '[') {
      std::size_t j = i + 2;
      char marker = 0;
      if (j < bytes.size() && (bytes[j] == '?' || bytes[j] == '>' || bytes[j] == '<' || bytes[j] == '=')) {
        marker = bytes[j++];
      }
      std::size_t paramsStart = j;
      while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
             static_cast<unsigned char>(bytes[j]) <= 0x3F) {
        ++j;
      }
      if (j >= bytes.size()) return i;  // cut short
      bool answer = false;
      TakeCsi(marker, bytes.substr(paramsStart, j - paramsStart), bytes[j], replies, answer);
      if (!answer) other.append(bytes.substr(i, j + 1 - i));
      i = j + 1;
    } else if (kind == '_') {
      std::size_t end = bytes.find("\x1b\\", i + 2);
      if (end == std::string_view::npos) return i;  // cut short
      TakeKittyAnswer(bytes.substr(i + 2, end - i - 2), replies);
      i = end + 2;
    } else {
      other += bytes[i++];  // another key with Esc: the decoder reads it
    }
  }
  return i;
}

void ProbeTerminal(int inFd, int outFd, std::string_view questions, int timeoutMs, ProbeReplies& replies,
                   std::string& other) {
  replies.attributes = false;
  // The keys typed so far (in an earlier round too), decoded as the display
  // will read them: the quit key ends the asking, and the animation then
  // ends at its first frame.
  KeyDecoder decoder;
  std::vector<PcKeyEvent> keys;
  decoder.Feed({reinterpret_cast<const std::uint8_t*>(other.data()), other.size()}, keys);
  if (QuitTyped(keys)) return;
  const std::int64_t end = NowNs() + std::int64_t{timeoutMs} * 1'000'000;
  OweDeviceAttributes(end + kAnswersOwedAfterBoundNs);
  const unsigned entries = TerminalSessionEntries();
  if (!WriteAllBytes(outFd, questions)) {
    DeviceAttributesCame();  // not asked after all
    return;
  }
  std::string pending, typed;
  std::size_t decoded = 0;
  while (!replies.attributes && !InterruptPending() && !QuitTyped(keys)) {
    // Given back and taken again (Ctrl-Z, fg): giving it back read the
    // answers still owed, or the terminal dropped them; none comes now.
    if (TerminalSessionEntries() != entries) break;
    std::int64_t left = end - NowNs();
    if (left <= 0) break;
    pollfd in{inFd, POLLIN, 0};
    int ready = poll(&in, 1, static_cast<int>(left / 1'000'000 + 1));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[4096];
    // Non-blocking: what poll saw may be gone (the suspend character
    // discards the input that waits).
    ssize_t n = read(inFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    pending.erase(0, ParseProbeReplies(pending, replies, typed));
    if (pending.size() > kMaxAnswerBytes) {
      // No answer is this long: keys (the decoder drops what is no key).
      typed += pending;
      pending.clear();
    }
    if (typed.size() > kMaxTypedBytes) typed.resize(kMaxTypedBytes);
    decoded = std::min(decoded, typed.size());
    decoder.Feed({reinterpret_cast<const std::uint8_t*>(typed.data()) + decoded, typed.size() - decoded}, keys);
    decoded = typed.size();
  }
  if (replies.attributes) DeviceAttributesCame();
  typed += pending;  // a lone Esc key, or an answer never finished
  other += std::string_view(typed).substr(0, kMaxTypedBytes);
}

bool BehindMultiplexer(const char* tmux, const char* term) {
  if (tmux && *tmux) return true;
  std::string_view t = term ? term : "";
  return t.starts_with("tmux") || t.starts_with("screen");
}

TerminalGraphics ChooseGraphics(TerminalGraphics wanted, const ProbeReplies& replies) {
  if (wanted != TerminalGraphics::Auto) return wanted;
  if (replies.kitty) return TerminalGraphics::Kitty;
  if (replies.sixel) return TerminalGraphics::Sixel;
  return TerminalGraphics::Blocks;
}

}  // namespace vimba
