// The keys, one row each. A key the program comes to answer to is a row
// here; the help follows from it, and the unit tests name what the manual
// page then lacks.
#include "platform/options/key_table.h"

namespace vimba {

namespace {

constexpr KeyRow kKeys[] = {
    {"q, Esc, Alt+F10",
     "leave the animation; the credits follow (the window\n"
     "shows them in text mode until a key, a click, the\n"
     "close button or 10 s; F11 and Alt+Enter still\n"
     "toggle fullscreen there)"},
    {"Ctrl-C, Ctrl+Pause", "the break key: end at once, without the credits"},
    {"Pause",
     "hold the animation until the next key, which is\n"
     "swallowed (p in the terminal, where terminals send\n"
     "nothing for Pause)"},
    {"F11, Alt+Enter", "the window: fullscreen on and off"},
    {"F12",
     "the window: save the screen as an indexed PNG in the\n"
     "current directory (else in the pictures folder or\n"
     "the home folder; started from a menu, in the\n"
     "pictures folder first), named by date, time and\n"
     "frame"},
};

}  // namespace

std::span<const KeyRow> KeyTable() {
  return kKeys;
}

}  // namespace vimba
