// The recording formats, one row each: the ending of the file name that asks
// for it and how its recorder opens. The one place that reads the names'
// endings, in any case (x.GIF is a GIF, x.WEBM a WebM video, x.PNG a
// screenshot's name); --record's help, the manual page and the shell
// completions are held to the table by the unit tests.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/record/recorder.h"

namespace vimba {

struct RecordingFormat {
  std::string_view extension;  // ".gif", in lower case
  // Opens the recorder for `path`, for a run at `fps` frames per second
  // (0: unpaced); `paced` says that a display keeps that rate (a headless
  // run computes frames as fast as it can). Null with a reason.
  std::unique_ptr<Recorder> (*open)(const std::string& path, int fps, bool paced,
                                    std::string& error);
  // What a headless run without an end is told before it records in this
  // format (after "vimba: 'FILE': "); empty: nothing.
  std::string_view endlessRunWarning;
};

// Every format, in the order messages list them.
std::span<const RecordingFormat> RecordingFormats();

// The format `path` asks for; null for none.
const RecordingFormat* RecordingFormatFor(std::string_view path);

// The recorder that the name asks for. Null with a reason when no format
// has its ending, the file cannot be made or (for video) no encoder is
// installed.
std::unique_ptr<Recorder> OpenRecorder(const std::string& path, int fps, bool paced,
                                       std::string& error);

// True when `path` names a PNG file, the only kind of screenshot.
bool IsPngName(std::string_view path);

}  // namespace vimba
