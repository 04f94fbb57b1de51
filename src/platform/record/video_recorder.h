// Video through an ffmpeg process that the program starts itself (an
// argument vector, never a shell), fed raw frames through a pipe.
//
// The encoder writes the recording's hidden output file through a
// descriptor it inherits, so the video takes its name only once the encoder
// has finished it. What it says on its standard error is kept
// (record/encoder_log.h): a failure names its cause in one line. It runs in
// a process group of its own (the break key typed in a terminal reaches only
// the program) and dies with the program, even when the program is killed (a
// parent-death signal). Frames wait for the encoder in a queue of about a
// second of the pace it has shown (record/frame_room.h), so its uneven pace
// holds up no frame of a paced display and a program that must end has the
// video complete about a second later; only a full queue makes the program
// wait (said once on standard error when a display is paced), and the open
// display answers meanwhile (record/peer_wait.h). An encoder that takes
// nothing for 3 s has stalled: the recording fails, and the animation goes
// on without it. One that never exits holds the program only until an
// interrupt comes: it then gets a short grace period, and its process group
// is killed.
#pragma once

#include <string>
#include <vector>

#include "platform/record/recorder.h"

namespace vimba {

// A kind of video: the codec ffmpeg encodes it with and the container
// (ffmpeg's name of the muxer) that holds it.
enum class VideoCodec { H264, Vp9 };
struct VideoFormat {
  VideoCodec codec = VideoCodec::H264;
  const char* container = "mp4";
};

// True when an executable `ffmpeg` is on the PATH.
bool VideoEncoderInstalled();

// The video frame rate for a run at `fps`: the run's rate, 60 when unpaced.
int VideoRateFor(int fps);

// The encoder's arguments for a video in `format` at `rate` frames per
// second, written to its descriptor 3. Frames of `width` x `height` pixels
// arrive doubled, as YUV 4:2:0 (video_frame.h): the encoder only encodes them.
std::vector<std::string> VideoEncoderArguments(const VideoFormat& format, int width, int height, int rate);

// `paced`: a display keeps `rate`, so a full queue is worth a word.
std::unique_ptr<Recorder> OpenVideoRecorder(const std::string& path, const VideoFormat& format, int rate,
                                            bool paced, std::string& error);

}  // namespace vimba
