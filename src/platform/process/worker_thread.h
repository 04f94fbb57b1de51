// Threads of the program's own (the GIF workers, the video writer, the X
// watchdog) that take no signal: the break key, the termination signals, a
// stop and a terminal's resize belong to the main thread, where the program
// acts on them and where a blocking wait must wake up. A stop taken on a
// worker would give the terminal back while the main thread goes on using
// it. A fault of a worker still reaches the crash handler.
#pragma once

#include <functional>
#include <thread>

namespace vimba {

// Starts `work` on a new thread with every signal but the faults blocked
// from its first instruction (a thread starts with its creator's mask); the
// calling thread's own mask is kept.
std::thread StartWorkerThread(std::function<void()> work);

}  // namespace vimba
