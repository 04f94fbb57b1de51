// vimba: the run-time makes itself ready, then the program's modules, then
// the main program runs until it ends the process itself.
#include "main/driver.h"
#include "platform/host/start.h"

int main(int argc, char** argv) {
  vimba::StartRunTime(argc, argv);
  vimba::InitModules();
  vimba::VimbaMain();
}
