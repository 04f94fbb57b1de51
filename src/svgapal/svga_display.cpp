#include "platform/graph/graph.h"
#include "svgapal/svgapal.h"

namespace vimba {

std::int16_t SvgaMode = 0;
std::int16_t DriverNumber = 0;
std::int16_t DriverMode = 0;

std::int16_t DetectSvga() { return SvgaMode; }

void InitSvga(std::int16_t mode) {
  SvgaMode = mode;
  RegisterDriver("svga256", DetectSvga);  // the driver number is not needed
  DriverNumber = 0;                       // detect
  InitGraph(DriverNumber, DriverMode, "");
}

}  // namespace vimba
