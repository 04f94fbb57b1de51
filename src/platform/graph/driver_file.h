// The driver file: a small data file that describes a display driver and its
// modes. It holds no code. The graphics library reads it when graphics are
// opened and refuses anything that is not exactly this layout.
//
// Layout, all numbers little-endian:
//   offset  size  field
//        0     8  signature "VIMBABGI"
//        8     2  format version, 1
//       10     2  file size in bytes, the whole file
//       12     8  driver name: A-Z and 0-9, padded with NUL bytes
//       20     1  mode count, 1..16
//       21     1  reserved, 0
//       22  16*n  modes: width (2), height (2), colours (2), name (10, printable
//                 ASCII padded with NUL bytes)
//   22+16n     4  CRC-32 (IEEE 802.3) of every byte before it
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vimba {

inline constexpr std::size_t kDriverFileMaxBytes = 4096;
inline constexpr std::uint16_t kDriverFormatVersion = 1;

struct DriverMode {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t colours = 0;
  std::string name;
};

struct DriverDescription {
  std::string name;  // upper case, as in the file
  std::vector<DriverMode> modes;
};

// Parses and validates a driver file's bytes. On failure returns false and
// says why in `why` (a short phrase, e.g. "bad signature").
bool ParseDriverFile(std::span<const std::uint8_t> bytes, DriverDescription& out,
                     std::string& why);

// The bytes of a driver file for `driver` (the build writes SVGA256.BGI with it).
std::vector<std::uint8_t> BuildDriverFile(const DriverDescription& driver);

// The svga256 driver: modes 0..4, 320x200 up to 1024x768, 256 colours each.
DriverDescription Svga256Description();

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

enum class DriverFileFault { NotFound, Invalid };

// Finds and reads the driver file: in `path` alone, or for the empty path in
// the current directory and then `folders`, in order. The first place that
// holds a file of that name is the one used, good or bad; a place the user
// may not search (a current directory without search permission) holds none. On failure returns false with
// the kind of fault (the graphics library's "file not found" or "invalid
// driver") and a reason. `shown` is how messages
// name the file: its name alone in the current directory, its full path
// elsewhere.
bool FindDriverFile(const std::string& fileName, const std::string& path,
                    const std::vector<std::string>& folders, std::vector<std::uint8_t>& bytes,
                    DriverFileFault& fault, std::string& why, std::string& shown);

}  // namespace vimba
