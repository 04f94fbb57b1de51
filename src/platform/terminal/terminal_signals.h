// The signals a terminal program answers while it draws: SIGWINCH (the
// terminal changed size: re-fit on the next frame), SIGTSTP (Ctrl-Z: give
// the terminal back, then stop) and SIGCONT (take the terminal again and
// repaint).
//
// A stop that comes while a frame is being written waits until the frame is
// complete, so the terminal never receives half an escape sequence followed
// by the restoring ones.
#pragma once

namespace vimba {

void InstallTerminalSignals();
void RemoveTerminalSignals();

// True once after the size changed or the terminal was taken again after a
// stop: the next frame re-fits and repaints everything.
bool TakeRepaintRequest();

// Around the write of a frame.
void BeginFrameOutput();
void EndFrameOutput();  // acts on a stop or continue that came meanwhile

}  // namespace vimba
