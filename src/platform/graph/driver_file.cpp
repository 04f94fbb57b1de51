#include "platform/graph/driver_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/process/quoted.h"

namespace vimba {

namespace {

constexpr char kSignature[8] = {'V', 'I', 'M', 'B', 'A', 'B', 'G', 'I'};
constexpr std::size_t kHeaderBytes = 22;
constexpr std::size_t kModeBytes = 16;
constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kModeNameBytes = 10;
constexpr std::size_t kMaxModes = 16;

std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void Put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A NUL-padded text field: characters accepted by `ok`, then only NULs; at
// least one character.
template <typename Ok>
bool ReadPadded(std::span<const std::uint8_t> field, Ok ok, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < field.size() && field[i] != 0) {
    if (!ok(field[i])) return false;
    out += static_cast<char>(field[i++]);
  }
  if (out.empty()) return false;
  return std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i), field.end(),
                     [](std::uint8_t c) { return c == 0; });
}

void WritePadded(std::vector<std::uint8_t>& b, const std::string& text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    b.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}

bool NameChar(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool PrintableChar(std::uint8_t c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool ParseDriverFile(std::span<const std::uint8_t> bytes, DriverDescription& out,
                     std::string& why) {
  if (bytes.size() > kDriverFileMaxBytes) return why = "file too large", false;
  if (bytes.size() < kHeaderBytes + kModeBytes + 4) return why = "file too short", false;
  if (std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    return why = "bad signature", false;
  }
  if (Get16(bytes, 8) != kDriverFormatVersion) return why = "unsupported format version", false;
  if (Get16(bytes, 10) != bytes.size()) return why = "size field does not match the file", false;
  std::size_t count = bytes[20];
  if (count == 0 || count > kMaxModes) return why = "bad mode count", false;
  if (bytes[21] != 0) return why = "reserved byte not zero", false;
  if (bytes.size() != kHeaderBytes + count * kModeBytes + 4) {
    return why = "mode table does not match the file size", false;
  }
  std::size_t crcAt = bytes.size() - 4;
  if (Crc32(bytes.first(crcAt)) != Get32(bytes, crcAt)) return why = "checksum mismatch", false;

  DriverDescription driver;
  if (!ReadPadded(bytes.subspan(12, kNameBytes), NameChar, driver.name)) {
    return why = "bad driver name", false;
  }
  for (std::size_t m = 0; m < count; ++m) {
    std::size_t at = kHeaderBytes + m * kModeBytes;
    DriverMode mode;
    mode.width = Get16(bytes, at);
    mode.height = Get16(bytes, at + 2);
    mode.colours = Get16(bytes, at + 4);
    if (mode.width == 0 || mode.width > 4096 || mode.height == 0 || mode.height > 4096) {
      return why = "bad mode size", false;
    }
    if (mode.colours != 2 && mode.colours != 16 && mode.colours != 256) {
      return why = "bad colour count", false;
    }
    if (!ReadPadded(bytes.subspan(at + 6, kModeNameBytes), PrintableChar, mode.name)) {
      return why = "bad mode name", false;
    }
    driver.modes.push_back(std::move(mode));
  }
  out = std::move(driver);
  return true;
}

std::vector<std::uint8_t> BuildDriverFile(const DriverDescription& driver) {
  std::vector<std::uint8_t> b(kSignature, kSignature + sizeof kSignature);
  Put16(b, kDriverFormatVersion);
  Put16(b, static_cast<std::uint16_t>(kHeaderBytes + driver.modes.size() * kModeBytes + 4));
  WritePadded(b, driver.name, kNameBytes);
  b.push_back(static_cast<std::uint8_t>(driver.modes.size()));
  b.push_back(0);
  for (const DriverMode& mode : driver.modes) {
    Put16(b, mode.width);
    Put16(b, mode.height);
    Put16(b, mode.colours);
    WritePadded(b, mode.name, kModeNameBytes);
  }
  std::uint32_t crc = Crc32(b);
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(crc >> (8 * k)));
  return b;
}

DriverDescription Svga256Description() {
  return {"SVGA256",
          {{320, 200, 256, "320x200"},
           {640, 400, 256, "640x400"},
           {640, 480, 256, "640x480"},
           {800, 600, 256, "800x600"},
           {1024, 768, 256, "1024x768"}}};
}

namespace {

// What is at one place the driver file may be.
enum class Lookup { Read, Absent, Failed };

// Reads the driver file at `full`. Absent when no file of that name can be
// reached there (nothing there, or a folder on the way the user may not
// search: `unreached` then says why); Failed, with the kind of fault and a
// reason, when a file is there but cannot be read as a whole.
Lookup ReadDriverFile(const std::string& full, std::vector<std::uint8_t>& bytes,
                      DriverFileFault& fault, std::string& why, std::string& unreached) {
  int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    const int failure = errno;
    if (failure == ENOENT || failure == ENOTDIR) return Lookup::Absent;
    struct stat there {};
    if (failure == EACCES && stat(full.c_str(), &there) != 0) {
      unreached = std::strerror(errno);
      return Lookup::Absent;
    }
    fault = DriverFileFault::NotFound;
    why = std::string("cannot be opened (") + std::strerror(failure) + ")";
    return Lookup::Failed;
  }
  struct stat info {};
  Lookup result = Lookup::Failed;
  fault = DriverFileFault::Invalid;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "not a regular file";
  } else if (info.st_size > static_cast<off_t>(kDriverFileMaxBytes)) {
    why = "not a valid driver file (file too large)";
  } else {
    bytes.resize(kDriverFileMaxBytes + 1);
    std::size_t got = 0;
    ssize_t n = 0;
    while (got < bytes.size() && (n = read(fd, bytes.data() + got, bytes.size() - got)) > 0) {
      got += static_cast<std::size_t>(n);
    }
    if (n < 0) {
      why = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else {
      bytes.resize(got);
      result = Lookup::Read;
    }
  }
  close(fd);
  return result;
}

// "the current directory", "A or B", "A, B or C"; a place that could not be
// searched with the reason after it: "the current directory (Permission denied)".
std::string PlacesText(const std::vector<std::string>& places, const std::vector<std::string>& unreached) {
  std::string text;
  for (std::size_t i = 0; i < places.size(); ++i) {
    if (i > 0) text += i + 1 == places.size() ? " or " : ", ";
    text += places[i].empty() ? "the current directory" : Quoted(places[i]);
    if (!unreached[i].empty()) text += " (" + unreached[i] + ")";
  }
  return text;
}

}  // namespace

bool FindDriverFile(const std::string& fileName, const std::string& path,
                    const std::vector<std::string>& folders, std::vector<std::uint8_t>& bytes,
                    DriverFileFault& fault, std::string& why, std::string& shown) {
  std::vector<std::string> places{path};
  if (path.empty()) places.insert(places.end(), folders.begin(), folders.end());
  std::vector<std::string> unreached(places.size());
  for (std::size_t i = 0; i < places.size(); ++i) {
    shown = places[i];
    if (!shown.empty()) shown += '/';
    shown += fileName;
    switch (ReadDriverFile(shown, bytes, fault, why, unreached[i])) {
      case Lookup::Read:
        return true;
      case Lookup::Failed:
        return false;
      case Lookup::Absent:
        break;
    }
  }
  shown = fileName;
  fault = DriverFileFault::NotFound;
  why = "not found in " + PlacesText(places, unreached);
  return false;
}

}  // namespace vimba
