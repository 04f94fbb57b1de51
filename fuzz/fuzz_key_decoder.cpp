// libFuzzer target: the terminal key decoder on arbitrary bytes. Beyond not
// crashing, it must never misread: no more q or Esc keys than q and Esc bytes
// came, no break key, no Alt+F10 without an Esc, the same keys however the
// bytes are split into reads, and a plain q after the delay is always q.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

using vimba::KeyDecoder;
using vimba::PcKeyEvent;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<PcKeyEvent> Decode(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
  KeyDecoder decoder;
  std::vector<PcKeyEvent> keys;
  for (std::size_t at = 0; at < size; at += chunk) {
    std::size_t n = size - at < chunk ? size - at : chunk;
    decoder.Feed(std::span<const std::uint8_t>(data + at, n), keys);
  }
  decoder.Expire(keys);
  // After the delay the decoder is back at the start: a q is a q.
  const std::uint8_t q = 'q';
  std::vector<PcKeyEvent> after;
  decoder.Feed(std::span<const std::uint8_t>(&q, 1), after);
  Check(after.size() == 1 && after[0] == PcKeyEvent{'q', 16} && !decoder.Pending());
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte chooses how the rest is split into reads.
  std::size_t chunk = data[0] % 8 + 1;
  ++data;
  --size;
  std::vector<PcKeyEvent> whole = Decode(data, size, size == 0 ? 1 : size);
  Check(Decode(data, size, chunk) == whole);

  std::size_t qBytes = 0, escBytes = 0;
  for (std::size_t i = 0; i < size; ++i) {
    qBytes += data[i] == 'q';
    escBytes += data[i] == 0x1B;
  }
  std::size_t qKeys = 0, escKeys = 0;
  for (const PcKeyEvent& k : whole) {
    Check(!(k.character == 0 && k.scan == 0));  // never the break key
    qKeys += k.character == 'q';
    escKeys += k.character == 27;
    if (k.character == 0 && (k.scan == 113 || k.scan == 27)) Check(escBytes > 0);
  }
  Check(qKeys <= qBytes);
  Check(escKeys <= escBytes);
  Check(whole.size() <= size);
  return 0;
}
