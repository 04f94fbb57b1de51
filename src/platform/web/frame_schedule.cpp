/*
 * Decides, from times the caller passes in, when a paced run takes its next frame and when an
 * unpaced run yields.
 */
#include "platform/web/frame_schedule.h"

#include <algorithm>

namespace vimba {

FrameSchedule::FrameSchedule(int fps) : periodMs_(fps > 0 ? 1000.0 / fps : 0.0) {}

bool FrameSchedule::TakeAnimationFrame(double nowMs) {
  double interval = lastOffer_ < 0 ? periodMs_ : nowMs - lastOffer_;
  lastOffer_ = nowMs;
  if (!Paced()) return true;
  if (!started_) {
    started_ = true;
    next_ = nowMs;
    return true;
  }
  double due = next_ + periodMs_;
  // At 30 fps with offers 16.7 ms apart the slack is 8.3 ms, so a frame due at 33.3 is taken from
  // 25.0.
  double slack = std::min(interval, periodMs_) / 2;
  if (nowMs < due - slack) return false;
  next_ = nowMs - due > 2 * periodMs_ ? nowMs : due;
  return true;
}

bool FrameSchedule::UnpacedYieldDue(double nowMs, double sliceMs) {
  if (lastYield_ >= 0 && nowMs - lastYield_ < sliceMs) return false;
  lastYield_ = nowMs;
  return true;
}

}  // namespace vimba
