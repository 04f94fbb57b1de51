/*
 * Connects the console to the page's text panel. InitPageConsole asks the page whether it has a
 * screen; if so it installs the one PanelSink, which hands console output on to the page's script,
 * and otherwise it starts the ordinary console.
 */
#include "platform/web/web_console.h"

#include <emscripten/emscripten.h>

#include <string>

#include "platform/services/code_page.h"
#include "platform/services/console.h"
#include "platform/services/console_sink.h"

namespace vimba {

namespace {

// typeof on an undeclared name yields 'undefined' instead of throwing, so this also works under
// node.
EM_JS(int, PageHasPanel, (), {
  return typeof vimbaPage !== 'undefined' && vimbaPage.hasScreen() ? 1 : 0;
});
EM_JS(void, PanelText, (const char* utf8, int attribute), {
  vimbaPage.panel.text(UTF8ToString(utf8), attribute);
});
EM_JS(void, PanelBackspace, (), { vimbaPage.panel.backspace(); });
EM_JS(void, PanelCarriageReturn, (), { vimbaPage.panel.carriageReturn(); });
EM_JS(void, PanelLineFeed, (int attribute), { vimbaPage.panel.lineFeed(attribute); });
EM_JS(void, PanelClear, (int attribute), { vimbaPage.panel.clear(attribute); });

class PanelSink final : public ConsoleSink {
 public:
  void Text(std::string_view cp437, std::uint8_t attribute) override {
    // Only a lone "\b" becomes a backspace call; within longer text it is converted like any other
    // byte.
    if (cp437 == "\b") {
      PanelBackspace();
      return;
    }
    std::string utf8;
    for (char c : cp437) AppendCp437AsUtf8(static_cast<std::uint8_t>(c), utf8);
    PanelText(utf8.c_str(), attribute);
  }
  void CarriageReturn() override { PanelCarriageReturn(); }
  void LineFeed(std::uint8_t attribute) override { PanelLineFeed(attribute); }
  void Clear(std::uint8_t attribute) override { PanelClear(attribute); }
  void Flush() override {}  // the panel shows every write at once
};

PanelSink panelSink;

}  // namespace

void InitPageConsole() {
  if (PageHasPanel()) {
    UseConsoleSink(&panelSink, 80, 25);
  } else {
    InitConsole();
  }
}

}  // namespace vimba
