#include "platform/frames.h"

namespace vimba {

namespace {
std::uint64_t framesShown = 0;
}

std::uint64_t FramesShown() { return framesShown; }
void CountFrame() { ++framesShown; }
void ResetFrameCount() { framesShown = 0; }

}  // namespace vimba
