#include "support/fake_encoders.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/record/video_frame.h"
#include "support/run_program.h"

namespace vimba::test {

std::string RealEncoder() { return FindOnPath("ffmpeg"); }

std::string CrawlingEncoderScript(const std::string& real, int perSecond) {
  const std::string frame = std::to_string(DoubledYuvBytes(640, 480));
  const std::string pause = std::to_string(1.0 / perSecond);
  // head reads no more than it is asked for from a pipe; an empty piece is
  // the end of the input.
  return "crawl() {\n"
         "  while head -c " + frame + " > \"$0.frame\" && [ -s \"$0.frame\" ]; do\n"
         "    cat \"$0.frame\"; sleep " + pause + "\n"
         "  done\n"
         "}\n"
         "crawl | '" + real + "' \"$@\"";
}

std::string StoppingEncoderScript(const std::string& real, int afterMs) {
  // Descriptor 3 is the recording's file: the input goes by way of 4 (an
  // asynchronous command's standard input would be /dev/null).
  return "exec 4<&0\n"
         "'" + real + "' \"$@\" <&4 4<&- &\n"
         "exec 4<&-\n"
         "sleep " + std::to_string(afterMs / 1000.0) + "\n"
         "kill -STOP $!\n"
         "wait";
}

pid_t FirstChildOf(pid_t pid) {
  std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  pid_t child = -1;
  return children >> child ? child : -1;
}

}  // namespace vimba::test
