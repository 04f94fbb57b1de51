#include "support/png_reader.h"

#include <csetjmp>
#include <cstdio>

namespace vimba::test {

ReadPng ReadPngFile(const std::string& path) {
  ReadPng r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return r;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    r.width = static_cast<int>(png_get_image_width(png, info));
    r.height = static_cast<int>(png_get_image_height(png, info));
    r.colourType = png_get_color_type(png, info);
    r.bitDepth = png_get_bit_depth(png, info);
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    r.palette.assign(pal, pal + n);
    png_textp text = nullptr;
    int nt = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < nt; ++i) r.texts[text[i].key] = text[i].text;
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    r.squarePixels = png_get_pHYs(png, info, &rx, &ry, &unit) && rx == ry;
    r.indices.resize(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height));
    for (int y = 0; y < r.height; ++y) png_read_row(png, r.indices.data() + y * r.width, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return r;
}

std::vector<std::uint32_t> PaletteRgb(const ReadPng& png) {
  std::vector<std::uint32_t> rgb;
  for (const png_color& c : png.palette) {
    rgb.push_back(std::uint32_t{c.red} << 16 | std::uint32_t{c.green} << 8 | c.blue);
  }
  return rgb;
}

}  // namespace vimba::test
