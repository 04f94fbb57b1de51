// make_driver FILE: writes the svga256 driver file.
#include <cstdio>

#include "platform/graph/driver_file.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_driver FILE\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes = vimba::BuildDriverFile(vimba::Svga256Description());
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
