#include "platform/web/web_console.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/present/text_render.h"
#include "platform/process/exit_hooks.h"
#include "platform/services/code_page.h"
#include "platform/services/console.h"
#include "platform/services/console_sink.h"
#include "platform/web/rgba_frame.h"

namespace vimba {

namespace {

EM_JS(int, PageHasPanel, (), {
  return typeof vimbaPage !== 'undefined' && vimbaPage.hasScreen() ? 1 : 0;
});

// One picture of the text screen, `width` x `height` RGBA pixels, for one
// phase: bit 0 set, the cursor hidden; bit 1 set, blinking characters hidden.
// The page keeps a copy.
EM_JS(void, PageTextPicture, (int phase, const std::uint8_t* rgba, int width, int height), {
  vimbaPage.textPicture(phase, new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4).slice(),
                        width, height);
});

// The pictures just handed over are the text screen now: `count` phases,
// the rows' text (UTF-8, one row per line), and how long each phase of the
// cursor and of blinking characters lasts.
EM_JS(void, PageShowTextScreen, (int count, const char* text, int cursorPhaseMs, int blinkPhaseMs), {
  vimbaPage.showTextScreen(count, UTF8ToString(text), cursorPhaseMs, blinkPhaseMs);
});

// The lines of standard output that reached the page and are not yet on the
// text screen, each followed by '\n' (UTF-8, from malloc); null when none.
EM_JS(char*, PageTakeOutput, (), {
  const text = vimbaPage.takeOutput();
  if (!text) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  return buffer;
});

// What the page was last given, so that a write that changed nothing draws nothing.
struct Shown {
  std::vector<ConsoleCell> cells;
  int cursorColumn = -1;
  int cursorRow = -1;
};
Shown shown;
std::vector<std::uint32_t> dots;

bool Unchanged(const TextScreen& screen, std::size_t cellCount) {
  return screen.cursorColumn == shown.cursorColumn && screen.cursorRow == shown.cursorRow &&
         std::equal(screen.cells, screen.cells + cellCount, shown.cells.begin(), shown.cells.end());
}

// The rows as text, blanks at their ends left out.
std::string ScreenText(const TextScreen& screen) {
  std::string text;
  for (int row = 0; row < screen.rows; ++row) {
    const ConsoleCell* cells = screen.cells + static_cast<std::size_t>(row) * static_cast<std::size_t>(screen.columns);
    int end = screen.columns;
    while (end > 0 && cells[end - 1].character == ' ') --end;
    for (int column = 0; column < end; ++column) AppendCp437AsUtf8(cells[column].character, text);
    text += '\n';
  }
  return text;
}

void ShowTextScreen() {
  const TextScreen screen = ConsoleTextScreen();
  const std::size_t cellCount = static_cast<std::size_t>(screen.columns) * static_cast<std::size_t>(screen.rows);
  if (Unchanged(screen, cellCount)) return;
  shown.cells.assign(screen.cells, screen.cells + cellCount);
  shown.cursorColumn = screen.cursorColumn;
  shown.cursorRow = screen.cursorRow;
  const bool blinks = std::any_of(screen.cells, screen.cells + cellCount,
                                  [](const ConsoleCell& cell) { return (cell.attribute & 0x80) != 0; });
  const int phases = blinks ? 4 : 2;
  for (int phase = 0; phase < phases; ++phase) {
    DrawTextScreen(screen, (phase & 1) == 0, (phase & 2) == 0, dots);
    ArgbToRgbaInPlace(dots.data(), dots.size());
    PageTextPicture(phase, reinterpret_cast<const std::uint8_t*>(dots.data()), screen.columns * kTextCellWidth,
                    screen.rows * kTextCellHeight);
  }
  PageShowTextScreen(phases, ScreenText(screen).c_str(), kCursorPhaseMs, kBlinkPhaseMs);
}

// The console keeps the cells; after each write the page is shown them.
class PageSink final : public ConsoleSink {
 public:
  void Text(std::string_view, std::uint8_t) override {}
  void CarriageReturn() override {}
  void LineFeed(std::uint8_t) override {}
  void Clear(std::uint8_t) override {}
  void Flush() override { ShowTextScreen(); }
};

PageSink pageSink;

// At the end, the lines standard output took (a run-time error's report)
// follow the console's text on the text screen, as on the PC's screen.
void ShowOutputAtExit() {
  FlushStandardOutput();
  char* text = PageTakeOutput();
  if (!text) return;
  std::string_view rest(text);
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    ConsoleWriteLine(Cp437FromUtf8(rest.substr(0, end)));
  }
  std::free(text);
}

}  // namespace

void InitPageConsole() {
  if (PageHasPanel()) {
    UseConsoleSink(&pageSink, 80, 25);
    AddExitHook(ShowOutputAtExit);
  } else {
    InitConsole();
  }
}

}  // namespace vimba
