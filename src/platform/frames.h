// The count of frames shown: register uploads that end a frame.
//
// The graphics library counts an upload as the end of a frame once anything
// has been plotted since the display was opened; the upload of the start-up
// palette, before the first plot, is not a frame.
#pragma once

#include <cstdint>

namespace vimba {

std::uint64_t FramesShown();
void CountFrame();
void ResetFrameCount();

}  // namespace vimba
