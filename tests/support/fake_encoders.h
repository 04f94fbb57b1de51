// Stand-ins for the video encoder that the end-to-end tests put first on the
// PATH as "ffmpeg": shell scripts that hand what they take to the real
// encoder, so the video is playable, but at a crawl, or that stop it.
#pragma once

#include <sys/types.h>

#include <string>

namespace vimba::test {

// The real ffmpeg the PATH leads to now; empty when there is none.
std::string RealEncoder();

// A script that takes one frame's bytes at a time and sleeps 1/`perSecond`
// s after each before it hands them to `real`: at most `perSecond` frames a
// second (fewer on a busy machine). It keeps each frame in a file beside
// itself.
std::string CrawlingEncoderScript(const std::string& real, int perSecond);

// A script that runs `real` and stops it (SIGSTOP) after `afterMs`, as a
// peer that stops answering: it takes nothing more, never exits and never
// says why.
std::string StoppingEncoderScript(const std::string& real, int afterMs);

// The first child process of `pid`, or -1 (the encoder of a run).
pid_t FirstChildOf(pid_t pid);

}  // namespace vimba::test
