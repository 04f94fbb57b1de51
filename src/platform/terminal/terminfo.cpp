// The terminfo database, read through ncurses's terminfo library (libtinfo),
// as `tput` reads it: the compiled entries come in two binary formats and
// are searched for along TERMINFO, ~/.terminfo, TERMINFO_DIRS and the
// system's directories, which the library knows.
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include "platform/terminal/colour_mode.h"

namespace vimba {

int TerminfoColours(const char* term) {
  if (!term || !*term) return kNoTerminfoEntry;
  int error = 0;
  // With an error pointer the library reports a missing entry instead of
  // printing and exiting.
  if (setupterm(term, STDOUT_FILENO, &error) != OK) return kNoTerminfoEntry;
  int colours = tigetnum("colors");
  del_curterm(cur_term);
  return colours < 0 ? kNoColours : colours;
}

}  // namespace vimba
