// The GIF recorder: an animated GIF, looping for ever, written through
// giflib. Each frame is the rectangle where it differs from the one before
// (gif_change.h), with the colours it uses as its own colour table and the
// pixels unchanged inside it transparent; workers compress the frames side
// by side (gif_pipeline.h, with gif_lzw.h) and write them in order, so the
// program's own thread only hands them over.
#pragma once

#include "platform/record/recorder.h"

namespace vimba {

// The nearest GIF frame delay of at least 2 hundredths of a second to the
// frame period of `fps` (0 counts as 60): browsers slow down shorter delays.
int GifDelayFor(int fps);

// A recorder of frames `delay` hundredths of a second apart into `path`;
// null with a reason.
std::unique_ptr<Recorder> OpenGifRecorder(const std::string& path, int delay, std::string& error);

}  // namespace vimba
