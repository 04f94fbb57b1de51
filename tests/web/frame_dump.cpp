// Runs the animation headless, as `vimba --display none --seed S --frames N`
// does, and writes the screen (the colour indices, row by row) and then the
// 768 bytes of the colour registers to FILE. Built for node, to compare the
// web build's numbers with the native program's.
#include <cstdio>
#include <string>
#include <vector>

#include "main/driver.h"
#include "platform/graph/graph.h"
#include "platform/services/keyboard.h"
#include "platform/host/start.h"
#include "platform/services/key_buffer.h"
#include "platform/graph/graph_setup.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vimba_frame_dump SEED FRAMES FILE\n");
    return 2;
  }
  std::vector<std::string> args = {"vimba", "--display", "none", "--seed",
                                   argv[1], "--frames",  argv[2]};
  std::vector<char*> runArgv;
  for (std::string& a : args) runArgv.push_back(a.data());
  vimba::StartRunTime(static_cast<int>(runArgv.size()), runArgv.data());
  vimba::InitModules();
  vimba::StartUp();
  vimba::SetKeySource(nullptr);  // only the frame limit ends the run
  while (vimba::RunFrame()) {
  }
  std::FILE* out = std::fopen(argv[3], "wb");
  if (!out) return 2;
  std::size_t pixels = static_cast<std::size_t>(vimba::ScreenWidth()) *
                       static_cast<std::size_t>(vimba::ScreenHeight());
  bool ok = std::fwrite(vimba::ScreenIndices(), 1, pixels, out) == pixels &&
            std::fwrite(vimba::ColourRegisters(), 1, 768, out) == 768;
  return std::fclose(out) == 0 && ok ? 0 : 2;
}
