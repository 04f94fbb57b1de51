#include "support/fixtures.h"

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/graph/graph_setup.h"
#include "platform/host/run_setup.h"
#include "platform/options/display_table.h"
#include "platform/process/interrupts.h"
#include "platform/services/heap.h"
#include "platform/services/key_buffer.h"
#include "platform/services/keyboard.h"
#include "platform/services/random.h"

namespace vimba::test {

void CaptureSink::Text(std::string_view cp437, std::uint8_t attribute) {
  text += cp437;
  attributes.insert(attributes.end(), cp437.size(), attribute);
}
void CaptureSink::CarriageReturn() {
  text += '\r';
  attributes.push_back(0);
}
void CaptureSink::LineFeed(std::uint8_t attribute) {
  text += '\n';
  attributes.push_back(attribute);
}
void CaptureSink::Clear(std::uint8_t) { ++clears; }

void ResetPlatform() {
  ResetGraphics();
  ResetHeap();
  ResetKeyboard();
  ResetInterrupts();
  Options options;
  options.display = DisplayKind::None;
  ConnectRun(options);
}

void StartHeadless(std::uint32_t seed) {
  ResetPlatform();
  FixClockSeed(seed);
  StartUp();
  SetKeySource(nullptr);  // keys come from the test, not from standard input
}

}  // namespace vimba::test
