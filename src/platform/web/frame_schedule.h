// Fixed-rate pacing on the browser's animation frames.
//
// The page computes one frame of the program and then waits for the
// browser's next animation frame. Frames are due at start + n * period, as in
// the desktop display's pacing: an animation frame is taken for the program's
// next frame when it comes no earlier than half an animation-frame interval
// before the frame is due, so the program keeps its own rate on a 60 Hz and
// on a 144 Hz screen alike. Once the schedule is more than two periods
// behind, it restarts from now, so a slow stretch is not made up by a burst.
#pragma once

namespace vimba {

class FrameSchedule {
 public:
  // `fps` frames per second; 0 means unpaced.
  explicit FrameSchedule(int fps);

  bool Paced() const { return periodMs_ > 0; }

  // Offered an animation frame at `nowMs` (the browser's frame time, in
  // milliseconds): true when the program's next frame is due at it.
  bool TakeAnimationFrame(double nowMs);

  // Unpaced runs yield to the browser only now and then, so it can draw and
  // deliver keys: true once `sliceMs` have passed since the last yield.
  bool UnpacedYieldDue(double nowMs, double sliceMs = 16.0);

 private:
  double periodMs_;
  double next_ = 0;  // when the last frame was due
  bool started_ = false;
  double lastOffer_ = -1;  // time of the previous animation frame offered
  double lastYield_ = -1;
};

}  // namespace vimba
