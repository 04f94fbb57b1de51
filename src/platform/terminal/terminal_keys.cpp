#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

#include "platform/process/clock.h"
#include "platform/terminal/terminal_signals.h"
#include "platform/terminal/tty_session.h"

namespace vimba {

namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as
// the Esc key. Terminals send a key's sequence in one piece; over a network
// the pieces of one sequence travel in one packet.
constexpr std::int64_t kEscapeDelayNs = 50'000'000;

// The most one read takes.
constexpr std::size_t kReadBytes = 4096;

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
  TerminalKeyReader reader_{TerminalInputFd()};
};

}  // namespace

int TerminalKeyReader::EscapeWaitMs(bool wait) const {
  if (!decoder_.Pending()) return wait ? -1 : 0;
  if (!wait) return 0;
  std::int64_t left = lastInputNs_ + kEscapeDelayNs - NowNs();
  return left <= 0 ? 0 : static_cast<int>(left / 1'000'000 + 1);
}

TerminalKeyReader::Read TerminalKeyReader::ReadWaiting(int timeoutMs) {
  if (ended_) return Read::Ended;
  pollfd in{fd_, POLLIN, 0};
  int ready = poll(&in, 1, timeoutMs);
  if (ready < 0) return Read::Interrupted;  // a signal: the caller looks at the break key
  if (ready == 0) return Read::Nothing;
  std::uint8_t bytes[kReadBytes];
  ssize_t n = read(fd_, bytes, sizeof bytes);
  if (n < 0 && errno == EINTR) return Read::Interrupted;
  if (n < 0 && errno == EAGAIN) return Read::Nothing;  // gone since poll saw it
  if (n <= 0) {
    ended_ = true;
    decoder_.Expire(keys_);
    return Read::Ended;
  }
  decoder_.Feed(std::span<const std::uint8_t>(bytes, static_cast<std::size_t>(n)), keys_);
  lastInputNs_ = NowNs();
  return Read::Some;
}

void TerminalKeyReader::ExpireEscape() {
  if (decoder_.Pending() && NowNs() - lastInputNs_ >= kEscapeDelayNs) decoder_.Expire(keys_);
}

int TerminalKeyReader::HandOver() {
  int handed = 0;
  // The hook may read on and take keys (TakeKey) meanwhile: by index.
  while (next_ < keys_.size()) {
    const PcKeyEvent key = keys_[next_++];
    if (hook_ && !hook_(key)) continue;
    OfferKey(key.character, key.scan);
    ++handed;
  }
  keys_.clear();
  next_ = 0;
  return handed;
}

bool TerminalKeyReader::Pump(bool wait) {
  for (;;) {
    Read got = ReadWaiting(EscapeWaitMs(wait));
    ExpireEscape();
    int handed = HandOver();
    if (got == Read::Ended) return false;
    if (handed > 0 || !wait || got == Read::Interrupted) return true;
  }
}

void TerminalKeyReader::ReadFor(int timeoutMs) {
  ReadWaiting(decoder_.Pending() ? std::min(timeoutMs, EscapeWaitMs(true)) : timeoutMs);
  ExpireEscape();
}

bool TerminalKeyReader::TakeKey(PcKeyEvent& key) {
  if (!HasKey()) return false;
  key = keys_[next_++];
  return true;
}

void TerminalKeyReader::Feed(std::string_view bytes) {
  decoder_.Feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                keys_);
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
