// vimba_fault: the program exactly as vimba runs it, with one fault planted
// after start-up: a particle so far out that its next Euler step overflows
// single precision, so the run ends with run-time error 205 in its second
// frame. For testing the way out of a run-time error end to end.
#include "main/driver.h"
#include "main/particles.h"
#include "platform/host/start.h"

int main(int argc, char** argv) {
  vimba::StartRunTime(argc, argv);
  vimba::InitModules();
  vimba::StartUp();
  vimba::RunFrame();
  vimba::PX[7] = 3e38f;
  while (vimba::RunFrame()) {
  }
  vimba::ShutDown();
}
