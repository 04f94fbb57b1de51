#include "platform/system.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace vimba {

namespace {

constexpr int kMaxExitHooks = 16;
std::array<ExitHook, kMaxExitHooks> exitHooks{};
int exitHookCount = 0;
bool exiting = false;
bool outputFailed = false;
ExitHook textScreenRestorer = nullptr;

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

void MarkOutputFailed() { outputFailed = true; }

void SetTextScreenRestorer(ExitHook restorer) { textScreenRestorer = restorer; }

void RestoreTextScreen() {
  if (textScreenRestorer) textScreenRestorer();
}

void AddExitHook(ExitHook hook) {
  if (exitHookCount < kMaxExitHooks) exitHooks[static_cast<std::size_t>(exitHookCount++)] = hook;
}

void RunExitHooks() {
  // A hook that fails fatally must not run the hooks again.
  if (exiting) return;
  exiting = true;
  for (int i = exitHookCount - 1; i >= 0; --i) exitHooks[static_cast<std::size_t>(i)]();
}

void ExitProgram(int status) {
  RunExitHooks();
  std::fflush(stdout);
  std::fflush(stderr);
  if (status == 0 && outputFailed) status = 2;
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
