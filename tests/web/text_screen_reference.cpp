// The web page's reference for its text screen: the credits as the window's
// text mode draws them (support/credits_text_screen.h), built natively.
//
//   vimba_text_screen_reference FILE
//
// FILE gets two pictures of 720 x 400 RGBA pixels, row by row: the cursor
// shown, then hidden.
#include <cstdio>

#include "platform/web/rgba_frame.h"
#include "support/credits_text_screen.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vimba_text_screen_reference FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = true;
  for (std::vector<std::uint32_t>& screen : vimba::test::CreditsTextScreens()) {
    vimba::ArgbToRgbaInPlace(screen.data(), screen.size());
    ok = std::fwrite(screen.data(), 4, screen.size(), out) == screen.size() && ok;
  }
  ok = std::fclose(out) == 0 && ok;
  if (!ok) std::perror(argv[1]);
  return ok ? 0 : 1;
}
