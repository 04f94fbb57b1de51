#include "platform/terminal/colour_mode.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace vimba {

namespace {

// The six levels of each component in the xterm palette's colour cube.
constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The 16 ANSI colours in their order (black, red, green, yellow, blue,
// magenta, cyan, white, then the bright ones) with the VGA's values, which
// the Linux console uses too.
constexpr std::array<std::uint32_t, 16> kAnsiColours = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

int Red(std::uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(std::uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

int Distance(std::uint32_t a, int r, int g, int b) {
  int dr = Red(a) - r, dg = Green(a) - g, db = Blue(a) - b;
  return dr * dr + dg * dg + db * db;
}

int NearestCubeLevel(int v) {
  if (v < 48) return 0;
  if (v < 115) return 1;
  return (v - 35) / 40;
}

std::uint32_t Palette256(std::uint32_t rgb) {
  const int r = Red(rgb), g = Green(rgb), b = Blue(rgb);
  const int ri = NearestCubeLevel(r), gi = NearestCubeLevel(g), bi = NearestCubeLevel(b);
  const auto cr = kCubeLevels[static_cast<std::size_t>(ri)], cg = kCubeLevels[static_cast<std::size_t>(gi)],
             cb = kCubeLevels[static_cast<std::size_t>(bi)];
  const int cubeDistance = (cr - r) * (cr - r) + (cg - g) * (cg - g) + (cb - b) * (cb - b);
  // The grey ramp: 24 steps 8, 18, ..., 238 (entries 232..255).
  const int average = (r + g + b) / 3;
  const int step = average < 8 ? 0 : average > 238 ? 23 : (average - 3) / 10;
  const int grey = 8 + 10 * step;
  const int greyDistance = (grey - r) * (grey - r) + (grey - g) * (grey - g) + (grey - b) * (grey - b);
  if (greyDistance < cubeDistance) return static_cast<std::uint32_t>(232 + step);
  return static_cast<std::uint32_t>(16 + 36 * ri + 6 * gi + bi);
}

std::uint32_t Nearest16(std::uint32_t rgb) {
  std::uint32_t best = 0;
  int bestDistance = Distance(kAnsiColours[0], Red(rgb), Green(rgb), Blue(rgb));
  for (std::uint32_t i = 1; i < kAnsiColours.size(); ++i) {
    int d = Distance(kAnsiColours[i], Red(rgb), Green(rgb), Blue(rgb));
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

void AppendNumber(std::uint32_t n, std::string& out) {
  char buf[12];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

}  // namespace

ColourMode ChooseColourMode(std::string_view colorterm, int terminfoColours) {
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourMode::TrueColour;
  if (terminfoColours >= (1 << 24)) return ColourMode::TrueColour;
  if (terminfoColours >= 256 || terminfoColours == kNoTerminfoEntry) return ColourMode::Palette256;
  return ColourMode::Colours16;
}

ColourMode TerminalColourMode() {
  const char* colorterm = std::getenv("COLORTERM");
  return ChooseColourMode(colorterm ? colorterm : "", TerminfoColours(std::getenv("TERM")));
}

std::uint32_t ColourCode(ColourMode mode, std::uint32_t rgb) {
  switch (mode) {
    case ColourMode::TrueColour: return rgb & 0xFFFFFF;
    case ColourMode::Palette256: return Palette256(rgb);
    case ColourMode::Colours16: return Nearest16(rgb);
  }
  return rgb;
}

std::uint32_t BlackCode(ColourMode mode) { return ColourCode(mode, 0); }

void AppendColourParameters(ColourMode mode, bool foreground, std::uint32_t code, std::string& out) {
  switch (mode) {
    case ColourMode::TrueColour:
      out += foreground ? "38;2;" : "48;2;";
      AppendNumber(static_cast<std::uint32_t>(Red(code)), out);
      out += ';';
      AppendNumber(static_cast<std::uint32_t>(Green(code)), out);
      out += ';';
      AppendNumber(static_cast<std::uint32_t>(Blue(code)), out);
      return;
    case ColourMode::Palette256:
      out += foreground ? "38;5;" : "48;5;";
      AppendNumber(code, out);
      return;
    case ColourMode::Colours16:
      if (foreground) {
        AppendNumber(code < 8 ? 30 + code : 90 + (code - 8), out);
      } else {
        AppendNumber(40 + (code & 7), out);
      }
      return;
  }
}

}  // namespace vimba
