// Animated GIF through giflib: one full image per frame with that frame's 256
// colour registers as its local colour table, looping for ever.
#pragma once

#include "platform/record/recorder.h"

namespace vimba {

std::unique_ptr<Recorder> OpenGifRecorder(const std::string& path, int delay, std::string& error);

}  // namespace vimba
