// Video through an ffmpeg process that the program starts itself (an
// argument vector, never a shell), fed raw frames through a pipe.
#pragma once

#include <string>
#include <vector>

#include "platform/record/recorder.h"
#include "platform/record/recording_kind.h"

namespace vimba {

// True when an executable `ffmpeg` is on the PATH.
bool VideoEncoderInstalled();

// The encoder's arguments for `path`, a file of the video `kind`, at `rate`
// frames per second. Frames
// arrive as 640 x 480 colour indices followed by their palette; the encoder
// scales them up 2x with nearest-neighbour sampling, so single pixels survive
// 4:2:0 chroma subsampling.
std::vector<std::string> VideoEncoderArguments(const std::string& path, RecordingKind kind,
                                               int width, int height, int rate);

std::unique_ptr<Recorder> OpenVideoRecorder(const std::string& path, RecordingKind kind, int rate,
                                            std::string& error);

}  // namespace vimba
