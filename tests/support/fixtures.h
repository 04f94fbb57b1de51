// Shared set-up for tests that use the program's modules directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/console_sink.h"

namespace vimba::test {

// Console output captured as text, with the attribute of every character.
class CaptureSink final : public ConsoleSink {
 public:
  void Text(std::string_view cp437, std::uint8_t attribute) override;
  void CarriageReturn() override;
  void LineFeed(std::uint8_t attribute) override;
  void Clear(std::uint8_t attribute) override;
  void Flush() override {}

  std::string text;                  // code page 437, '\r' and '\n' kept
  std::vector<std::uint8_t> attributes;  // one per character of `text`
  int clears = 0;
};

// Puts every platform module back into its start state: heap, keyboard,
// interrupts, graphics library, frame count; then connects a headless run.
void ResetPlatform();

// The program's start-up with a fixed seed and the headless display open.
void StartHeadless(std::uint32_t seed);

}  // namespace vimba::test
