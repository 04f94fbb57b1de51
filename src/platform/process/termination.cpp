#include "platform/process/termination.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/process/exit_hooks.h"

namespace vimba {

namespace {

// A stable 16-bit number for a source file: FNV-1a of its base name, folded.
unsigned FileSegment(const char* path) {
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  std::uint32_t h = 2166136261u;
  for (const char* p = base; *p; ++p) {
    h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  }
  return (h ^ (h >> 16)) & 0xFFFFu;
}

}  // namespace

void ExitProgram(int status) {
  if (status == 0) HoldEndOfRun();
  ExitProgramWithoutHold(status);
}

void ExitProgramWithoutHold(int status) {
  PrepareExit();
  if (status == 0 && OutputFailed()) status = 2;
  std::_Exit(status & 0xFF);
}

std::string_view FormatRunTimeError(int number, const CodeLocation& where,
                                    char (&buf)[40]) {
  int n = std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.", number % 1000,
                        FileSegment(where.file), where.line & 0xFFFFu);
  return {buf, static_cast<std::size_t>(n)};
}

void RunTimeError(int number, CodeLocation where) {
  RestoreTextScreen();
  char buf[40];
  std::string_view line = FormatRunTimeError(number, where, buf);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputs("\r\n", stdout);
  ExitProgram(number);
}

}  // namespace vimba
