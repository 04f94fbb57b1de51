// make_icons PICTURE.png OUTDIR WINDOW_ICON.cpp
//
// Makes the program's icons from one of its own frames (a screenshot): the
// square around the lit part of the picture, scaled down to the usual icon
// sizes as OUTDIR/NxN/vimba.png, and the window's icon as C++ source that
// the program embeds.
//
// Scaling averages the covered area in linear light, then stretches the
// result so that its brightest pixel is white: the demo's thin trails would
// otherwise fade to a dim grey in the small sizes.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kWindowIconSize = 64;

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 8-bit red, green, blue, rows top first
};

bool ReadRgb(const std::string& path, Image& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

bool WriteRgba(const std::string& path, int size, const std::vector<std::uint8_t>& rgba) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

struct Square {
  int x = 0, y = 0, side = 0;
};

// The square around every lit pixel, with a small margin, kept inside the
// picture.
Square AroundTheLitPart(const Image& picture) {
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  int limit = std::min(picture.width, picture.height);
  if (right < 0) return {(picture.width - limit) / 2, (picture.height - limit) / 2, limit};
  int side = std::max(right - left + 1, bottom - top + 1);
  side = std::min(limit, side + side / 16);
  auto place = [side](int low, int high, int extent) {
    int start = (low + high + 1 - side) / 2;
    return std::clamp(start, 0, extent - side);
  };
  return {place(left, right, picture.width), place(top, bottom, picture.height), side};
}

double ToLinear(std::uint8_t v) {
  double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

std::uint8_t FromLinear(double c) {
  c = std::clamp(c, 0.0, 1.0);
  double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<std::uint8_t>(std::lround(v * 255));
}

// The square scaled to size x size: the mean of the covered area in linear
// light, stretched so that the brightest pixel is white; opaque.
std::vector<std::uint8_t> Shrink(const Image& picture, const Square& square, int size) {
  std::vector<double> linear(static_cast<std::size_t>(size) * size * 3, 0.0);
  double scale = static_cast<double>(square.side) / size;
  double brightest = 0;
  for (int oy = 0; oy < size; ++oy) {
    double y0 = oy * scale, y1 = (oy + 1) * scale;
    for (int ox = 0; ox < size; ++ox) {
      double x0 = ox * scale, x1 = (ox + 1) * scale;
      double sum[3] = {0, 0, 0};
      for (int sy = static_cast<int>(y0); sy < static_cast<int>(std::ceil(y1)); ++sy) {
        double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < static_cast<int>(std::ceil(x1)); ++sx) {
          double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          std::size_t at = (static_cast<std::size_t>(square.y + sy) * picture.width + square.x + sx) * 3;
          for (int c = 0; c < 3; ++c) sum[c] += w * ToLinear(picture.rgb[at + c]);
        }
      }
      for (int c = 0; c < 3; ++c) {
        double mean = sum[c] / (scale * scale);
        linear[(static_cast<std::size_t>(oy) * size + ox) * 3 + c] = mean;
        brightest = std::max(brightest, mean);
      }
    }
  }
  std::vector<std::uint8_t> rgba;
  rgba.reserve(static_cast<std::size_t>(size) * size * 4);
  double gain = brightest > 0 ? 1 / brightest : 1;
  for (std::size_t i = 0; i < linear.size(); i += 3) {
    for (int c = 0; c < 3; ++c) rgba.push_back(FromLinear(linear[i + c] * gain));
    rgba.push_back(255);
  }
  return rgba;
}

bool WriteWindowIconSource(const std::string& path, const std::vector<std::uint8_t>& rgba) {
  std::ofstream out(path);
  out << "// Generated by make_icons from the demo's own picture; do not edit.\n"
         "// The window's icon: offered to the window display before the program runs.\n"
         "#include <cstdint>\n\n"
         "#include \"platform/window/window_icon.h\"\n\n"
         "namespace vimba {\n"
         "namespace {\n\n"
         "constexpr std::uint8_t kPixels[] = {";
  for (std::size_t i = 0; i < rgba.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(rgba[i]) << ",";
  }
  out << "\n};\n\n"
         "const bool offered = (OfferWindowIcon({"
      << kWindowIconSize
      << ", kPixels}), true);\n\n"
         "}  // namespace\n"
         "}  // namespace vimba\n";
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_icons PICTURE.png OUTDIR WINDOW_ICON.cpp\n");
    return 2;
  }
  Image picture;
  if (!ReadRgb(argv[1], picture)) {
    std::fprintf(stderr, "make_icons: %s: cannot read the picture\n", argv[1]);
    return 1;
  }
  Square square = AroundTheLitPart(picture);
  for (int size : kSizes) {
    std::string folder = std::string(argv[2]) + "/" + std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::create_directories(folder);
    std::vector<std::uint8_t> rgba = Shrink(picture, square, size);
    if (!WriteRgba(folder + "/vimba.png", size, rgba)) {
      std::fprintf(stderr, "make_icons: %s/vimba.png: cannot write\n", folder.c_str());
      return 1;
    }
    if (size == kWindowIconSize && !WriteWindowIconSource(argv[3], rgba)) {
      std::fprintf(stderr, "make_icons: %s: cannot write\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
