#include "platform/record/screenshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/graph/colours.h"
#include "platform/services/exit_hooks.h"
#include "platform/services/random.h"

namespace vimba {

namespace {

std::string Directory(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new, empty temporary file in the directory of `path`.
int MakeTemporary(const std::string& path, std::string& tempName, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "is a directory";
    return -1;
  }
  std::string pattern = Directory(path) + "/.vimba-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  tempName = name.data();
  return fd;
}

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
  char software[] = "Software", program[] = "vimba 1.0.0";
  char seedKey[] = "Seed", frameKey[] = "Frame";
  png_text texts[3] = {};
  texts[0] = {PNG_TEXT_COMPRESSION_NONE, software, program, 0, 0, nullptr, nullptr};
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

bool CheckCreatable(const std::string& path, std::string& error) {
  std::string temp;
  int fd = MakeTemporary(path, temp, error);
  if (fd < 0) return false;
  close(fd);
  unlink(temp.c_str());
  return true;
}

bool WriteIndexedPng(const std::string& path, const Picture& picture, std::uint32_t seed,
                     std::uint64_t frame, std::string& error) {
  std::string temp;
  int fd = MakeTemporary(path, temp, error);
  if (fd < 0) return false;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    error = std::strerror(errno);
    close(fd);
    unlink(temp.c_str());
    return false;
  }
  bool ok = EncodePng(file, picture, seed, frame);
  ok = (std::fflush(file) == 0) && ok;
  ok = (fsync(fileno(file)) == 0) && ok;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    error = errno ? std::strerror(errno) : "cannot write the image";
    unlink(temp.c_str());
    return false;
  }
  // mkstemp made the file 0600; give it the permissions a new file gets.
  mode_t mask = umask(0);
  umask(mask);
  chmod(temp.c_str(), 0666 & ~mask);
  if (rename(temp.c_str(), path.c_str()) != 0) {
    error = std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}

void SaveScreenshot(const std::string& path, const Picture& picture, std::uint64_t frame) {
  std::string error;
  if (!WriteIndexedPng(path, picture, RunSeed(), frame, error)) {
    std::fprintf(stderr, "vimba: %s: cannot write the screenshot: %s\n", path.c_str(),
                 error.c_str());
    MarkOutputFailed();
  }
}

}  // namespace vimba
