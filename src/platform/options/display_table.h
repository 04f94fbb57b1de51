// The displays, one row each: the one description that --display's words
// and their help (options/option_table.cpp), the choice of display in every
// build (host/display_choice.cpp) and the way-out test read, and that the
// unit tests hold the manual page and the shell completions to.
//
// A row names a back-end and says how it opens from the options. Which
// back-ends a build has is up to the build (CMake picks the files of each
// variant): a back-end a variant lacks has a small stand-in there that says
// so (`no_window.cpp`, `no_terminal.cpp`, `no_page.cpp`), and the row asks
// it. Several back-ends may answer to one word where no build has more than
// one of them: "window" is the desktop window, or in a web page the page's
// screen.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/graph/display.h"
#include "platform/options/options.h"

namespace vimba {

enum class DisplayKind {
  Auto,         // auto picks (the default): the first display its probe finds
  None,         // headless
  Window,       // the desktop window; in a web page, the page's screen
  Terminal,     // the terminal the program runs in
  GivenWindow,  // an X11 window another program owns (--root, --window-id)
};

struct DisplayRow {
  DisplayKind kind = DisplayKind::Auto;
  // The program writes "vimba: seed N" when it ends (host/seed_note.h), so
  // the seed outlives the display; not where standard error is another
  // program's log (a screensaver's) or the page shows the seed itself.
  bool seedLineAtEnd = false;
  // The word of --display that picks it; empty where an option of its own
  // picks it (the screensaver's window).
  std::string_view word;
  // Its lines in --help, without their indentation: what it is and what it
  // needs. The first row of a word gives them; a later one of the same word
  // has none.
  std::string_view help;
  // Makes the display from the options, not yet open; null with a reason
  // when this build or this machine has none. Null for auto, which is no
  // display of its own.
  std::unique_ptr<Display> (*open)(const Options& options, std::string& reason) = nullptr;
  // Whether this build has the back-end; null: every build has it.
  bool (*inThisBuild)() = nullptr;
  // Whether auto picks it: auto tries the rows with a probe in the table's
  // order and opens the first that this build has and whose probe finds it.
  // Null: auto never picks it.
  bool (*probe)() = nullptr;
  // What auto says when this is the last display it tries in this build and
  // no probe found one.
  std::string_view noneFound;
};

// Every display, in the order --help lists the words and auto tries them.
std::span<const DisplayRow> DisplayTable();

// True when this build has the row's back-end.
bool InThisBuild(const DisplayRow& row);

}  // namespace vimba
