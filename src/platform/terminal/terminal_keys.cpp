#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <string>

#include "platform/services/clock.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key. Terminals send a key's sequence in one piece; over a network
// the pieces of one sequence travel in one packet.
constexpr std::int64_t kEscapeDelayNs = 50'000'000;

// A keys-only terminal session for as long as the key source lives.
class TerminalKeys final : public KeySource {
 public:
  TerminalKeys() = default;
  ~TerminalKeys() override {
    RemoveTerminalSignals();
    EndTerminalSession();
  }
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  bool PumpKeys(bool wait) override {
    // Continued in the background after a stop: the terminal is taken again
    // once this job is in the foreground; until then it is not read.
    if (!TerminalSessionOn()) ReenterTerminalSession();
    if (!TerminalSessionOn()) {
      if (wait) poll(nullptr, 0, 50);
      return true;
    }
    return reader_.Pump(wait);
  }

 private:
  TerminalKeyReader reader_{STDIN_FILENO};
};

}  // namespace

int TerminalKeyReader::PollTimeoutMs(bool wait) const {
  if (!decoder_.Pending()) return wait ? -1 : 0;
  if (!wait) return 0;
  std::int64_t left = lastInputNs_ + kEscapeDelayNs - NowNs();
  return left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
}

bool TerminalKeyReader::ReadInput() {
  std::uint8_t bytes[256];
  ssize_t n = read(fd_, bytes, sizeof bytes);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  decoder_.Feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)), keys_);
  lastInputNs_ = NowNs();
  return true;
}

int TerminalKeyReader::PushDecoded() {
  int pushed = 0;
  for (const PcKeyEvent& key : keys_) {
    PushKey(key.character, key.scan);
    ++pushed;
  }
  keys_.clear();
  return pushed;
}

bool TerminalKeyReader::Pump(bool wait) {
  if (ended_) return false;
  for (;;) {
    // Everything that waits now, however much: a paste is taken at once.
    int timeout = PollTimeoutMs(wait);
    for (;;) {
      pollfd in{fd_, POLLIN, 0};
      int ready = poll(&in, 1, timeout);
      if (ready < 0) return true;  // a signal: the caller looks at the break key
      if (ready == 0) break;
      if (!ReadInput()) {
        ended_ = true;
        decoder_.Expire(keys_);
        PushDecoded();
        return false;
      }
      timeout = 0;
    }
    if (decoder_.Pending() && NowNs() - lastInputNs_ >= kEscapeDelayNs) decoder_.Expire(keys_);
    if (PushDecoded() > 0 || !wait) return true;
  }
}

std::unique_ptr<KeySource> MakeTerminalKeys() {
  std::string reason;
  if (!isatty(STDIN_FILENO) || !BeginTerminalSession(STDIN_FILENO, STDOUT_FILENO, false, reason)) {
    return nullptr;
  }
  InstallTerminalSignals();
  return std::make_unique<TerminalKeys>();
}

}  // namespace vimba
