// Fuzzes the command-line parser: the input is a list of arguments separated
// by NUL bytes. Every list is accepted within the options' ranges, or refused
// with a one-line message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/options/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  vimba::Options settings;
  std::string error;
  switch (vimba::ParseCommandLine(args, settings, error)) {
    case vimba::ParseOutcome::Error:
      if (error.empty() || error.find('\n') != std::string::npos) std::abort();
      break;
    case vimba::ParseOutcome::Run:
      if (settings.frames > 2147483647u || settings.fps < 0 || settings.fps > 1000) std::abort();
      if (settings.scale < 0 || settings.scale > 16) std::abort();
      if (settings.width != 0 && (settings.width < 160 || settings.height < 120)) std::abort();
      break;
    case vimba::ParseOutcome::Help:
    case vimba::ParseOutcome::Version:
      break;
  }
  return 0;
}
