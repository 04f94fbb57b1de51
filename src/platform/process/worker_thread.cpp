#include "platform/process/worker_thread.h"

#include <pthread.h>

#include <csignal>
#include <utility>

namespace vimba {

std::thread StartWorkerThread(std::function<void()> work) {
  sigset_t all, previous;
  sigfillset(&all);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::thread thread(std::move(work));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace vimba
