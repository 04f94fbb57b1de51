// The exit statuses, one row each. A new way of ending is a row here (or a
// line of one); the help follows from it, and the unit tests name what the
// manual page then lacks.
#include "platform/options/exit_status_table.h"

namespace vimba {

namespace {

constexpr ExitStatusRow kStatuses[] = {
    {"0",
     "after the credits: q, Esc, Alt+F10, --frames, the window closed, or\n"
     "SIGTERM or SIGHUP during the animation; a screensaver's end by SIGTERM\n"
     "or SIGHUP, or when its window or its X server goes away;\n"
     "--install-screensaver when the list has vimba, added now or before"},
    {"1", "graphics could not be opened, or the window's X server went away"},
    {"2",
     "a bad command line or XSCREENSAVER_WINDOW, an output file (or\n"
     "~/.xscreensaver) that cannot be written (write-protected ones too),\n"
     "a ~/.xscreensaver that is not the user's (another user's, or a link\n"
     "out of the home folder), or standard output that cannot be written"},
    {"200, 203, 204, 205, 207", "a run-time error"},
    {"255", "the break key"},
    {"128+N",
     "killed by signal N: SIGTERM (143) or SIGHUP (129) before or after\n"
     "the animation, or a second one during it, or one in a terminal that\n"
     "takes no output or while the window's X server stops answering; any\n"
     "other signal that ends a program (SIGQUIT, SIGUSR1, a crash...) after\n"
     "the terminal and the recording are put in order"},
};

}  // namespace

std::span<const ExitStatusRow> ExitStatusTable() {
  return kStatuses;
}

}  // namespace vimba
