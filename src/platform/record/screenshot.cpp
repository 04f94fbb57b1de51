#include "platform/record/screenshot.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/graph/colours.h"
#include "platform/process/exit_hooks.h"
#include "platform/process/program_version.h"
#include "platform/process/quoted.h"
#include "platform/record/output_file.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

bool EncodePng(std::FILE* file, const Picture& picture, std::uint32_t seed, std::uint64_t frame) {
  PngWriter w;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!w.png) return false;
  w.info = png_create_info_struct(w.png);
  if (!w.info) return false;
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, file);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const RgbPalette rgb = RegistersToRgb(picture.registers);
  png_color palette[256];
  for (std::size_t i = 0; i < rgb.size(); ++i) palette[i] = {rgb[i].red, rgb[i].green, rgb[i].blue};
  png_set_PLTE(w.png, w.info, palette, 256);
  png_set_pHYs(w.png, w.info, 1, 1, PNG_RESOLUTION_UNKNOWN);  // square pixels
  std::string seedText = std::to_string(seed);
  std::string frameText = std::to_string(frame);
  std::string program = ProgramAndVersion();
  char software[] = "Software";
  char seedKey[] = "Seed", frameKey[] = "Frame";
  png_text texts[3] = {};
  texts[0] = {PNG_TEXT_COMPRESSION_NONE, software, program.data(), 0, 0, nullptr, nullptr};
  texts[1] = {PNG_TEXT_COMPRESSION_NONE, seedKey, seedText.data(), 0, 0, nullptr, nullptr};
  texts[2] = {PNG_TEXT_COMPRESSION_NONE, frameKey, frameText.data(), 0, 0, nullptr, nullptr};
  png_set_text(w.png, w.info, texts, 3);
  png_write_info(w.png, w.info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(w.png, picture.indices + static_cast<std::ptrdiff_t>(y) * picture.width);
  }
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const Picture& picture, std::uint32_t seed,
                     std::uint64_t frame, std::string& error) {
  OutputFile output;
  if (!output.Create(path, error)) return false;
  // libpng writes through a stream of its own on a copy of the descriptor.
  int copy = fcntl(output.Descriptor(), F_DUPFD_CLOEXEC, 0);
  std::FILE* file = copy >= 0 ? fdopen(copy, "wb") : nullptr;
  if (!file) {
    error = std::strerror(errno);
    if (copy >= 0) close(copy);
    return false;
  }
  errno = 0;
  bool ok = EncodePng(file, picture, seed, frame);
  ok = (std::fflush(file) == 0) && ok;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    error = errno ? std::strerror(errno) : "cannot write the image";
    return false;
  }
  return output.Commit(error);
}

void SaveScreenshot(const std::string& path, const Picture& picture, std::uint64_t frame) {
  std::string error;
  if (!WriteIndexedPng(path, picture, RunSeed(), frame, error)) {
    std::fprintf(stderr, "vimba: %s: cannot write the screenshot: %s\n", Quoted(path).c_str(),
                 error.c_str());
    MarkOutputFailed();
  }
}

}  // namespace vimba
