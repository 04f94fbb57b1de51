// Fuzzes the driver file parser: any bytes are refused with a reason or
// parsed into a description that writes back to exactly the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/graph/driver_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vimba::DriverDescription driver;
  std::string why;
  std::span<const std::uint8_t> bytes(data, size);
  if (!vimba::ParseDriverFile(bytes, driver, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  std::vector<std::uint8_t> again = vimba::BuildDriverFile(driver);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
  return 0;
}
