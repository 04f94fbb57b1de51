#include "platform/window/given_window.h"

#include <poll.h>

#include <cstdio>
#include <vector>

#include "platform/graph/brightest.h"
#include "platform/graph/pacer.h"
#include "platform/present/frame_convert.h"
#include "platform/present/letterbox.h"
#include "platform/present/sharp_scale.h"
#include "platform/present/status_overlay.h"
#include "platform/present/true_colour.h"
#include "platform/present/window_size.h"
#include "platform/process/clock.h"
#include "platform/process/interrupts.h"
#include "platform/record/run_recording.h"
#include "platform/services/key_buffer.h"
#include "platform/window/x_connection.h"

// Xlib last: its macros (None, Status, Bool) would shadow names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vimba {

namespace {

// The picture is never drawn larger than this a side, however large the
// window (X allows 32767 x 32767): larger than any monitor needs.
constexpr int kLargestSide = 8192;

// X errors arrive asynchronously, after the request that caused them; the
// handler only notes that the window is no longer there.
XID watchedWindow = 0;
volatile bool windowLost = false;

extern "C" int OnXError(::Display*, XErrorEvent* error) {
  if (error->resourceid == watchedWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable ||
       error->error_code == BadMatch)) {
    windowLost = true;
  } else {
    std::fprintf(stderr, "vimba: X error %d (request %d) ignored\n", error->error_code,
                 error->request_code);
  }
  return 0;
}

class GivenWindow final : public Display {
 public:
  GivenWindow(std::uint64_t window, int fps, Scaling scaling)
      : requested_(window), scaling_(scaling), pacer_(fps) {}
  ~GivenWindow() override { Close(); }
  GivenWindow(const GivenWindow&) = delete;
  GivenWindow& operator=(const GivenWindow&) = delete;

  bool Open(int width, int height, std::string& reason) override;
  void Show(const Picture& picture) override;
  void Close() override;
  bool PumpKeys(bool wait) override;

 private:
  bool Gone() const { return windowLost || XConnectionLost(); }
  // The connection may be used: once Xlib has reported it lost (its handler
  // returns, x_connection.h), no call touches it again, the close neither.
  bool Live() const { return x_ && !XConnectionLost(); }
  void FollowSize(int areaW, int areaH);
  void PaintBorders();
  void PutPicture();
  void UpdateStatus();
  void PutStatus();
  void DrainEvents();
  bool TakeVisual(const XWindowAttributes& attributes);

  std::uint64_t requested_;
  Scaling scaling_;
  Pacer pacer_;
  ::Display* x_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  TrueColourFormat format_;          // the visual's pixels
  bool convert_ = false;             // not this machine's 32-bit 8-8-8: pixels_ go through writer_
  TrueColourWriter writer_;
  std::vector<std::uint8_t> converted_;  // the picture at its place in the visual's pixels
  std::size_t convertedPitch_ = 0;
  int areaW_ = 0, areaH_ = 0;
  ScreenRect shownArea_{};  // the part of the window drawn (DrawnArea)
  int screenW_ = 0, screenH_ = 0;  // the screen the window is on
  ScreenRect place_{};
  bool sharp_ = false;                 // scaled sharp into the place
  std::vector<std::uint32_t> pixels_;  // the picture at its place, scaled, 0xAARRGGBB
  std::vector<std::uint8_t> reduced_;  // a small place's indices, the brightest of each block
  std::vector<std::uint32_t> rgb_;     // sharp: the picture in colour, before scaling
  SharpScaler sharpScaler_;
  StatusOverlay status_;               // REC while the run records
  std::vector<std::uint8_t> statusConverted_;  // its pixels in the visual's, where converted
  XImage* image_ = nullptr;            // over pixels_, or converted_
  ColourTable colours_{};
  int width_ = 0, height_ = 0;
  bool drawn_ = false;
  bool quitSent_ = false;
  XErrorHandler previousHandler_ = nullptr;
};

bool GivenWindow::Open(int width, int height, std::string& reason) {
  width_ = width;
  height_ = height;
  GuardXConnections();
  XServerCall call;
  x_ = XOpenDisplay(nullptr);
  if (!x_) {
    reason = "no X display to draw on (DISPLAY is not set or not reachable)";
    return false;
  }
  WatchXConnection(x_, XLoss::Returns);
  window_ = requested_ != 0 ? static_cast<Window>(requested_) : DefaultRootWindow(x_);
  windowLost = false;
  watchedWindow = window_;
  previousHandler_ = XSetErrorHandler(OnXError);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(x_, window_, &attributes) == 0 || Gone()) {
    reason = XConnectionLost() ? "the X display went away" : "there is no X window " + std::to_string(window_);
    Close();
    return false;
  }
  screenW_ = WidthOfScreen(attributes.screen);
  screenH_ = HeightOfScreen(attributes.screen);
  if (!TakeVisual(attributes)) {
    reason = "the window's visual is not true colour";
    Close();
    return false;
  }
  // Size, exposure and destruction only: keys and the mouse stay with the
  // window's owner.
  XSelectInput(x_, window_, StructureNotifyMask | ExposureMask);
  if (Live()) gc_ = XCreateGC(x_, window_, 0, nullptr);
  if (Live()) XSetForeground(x_, gc_, 0);
  if (Live()) FollowSize(attributes.width, attributes.height);
  if (Live()) XSync(x_, False);
  if (Gone()) {
    reason = XConnectionLost() ? "the X display went away"
                               : "the X window " + std::to_string(window_) + " went away";
    Close();
    return false;
  }
  return true;
}

// A true-colour visual of any depth (16, 24, 30, 32): the picture is written
// in its pixels, as many bits a pixel as the server keeps at that depth. A
// visual with a colour map (8-bit pseudo-colour) has no such pixels.
bool GivenWindow::TakeVisual(const XWindowAttributes& attributes) {
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  if (visual_->c_class != TrueColor) return false;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(x_, &count);
  format_ = {static_cast<std::uint32_t>(visual_->red_mask), static_cast<std::uint32_t>(visual_->green_mask),
             static_cast<std::uint32_t>(visual_->blue_mask), 0, ImageByteOrder(x_) == LSBFirst};
  for (int i = 0; i < count; ++i) {
    if (formats[i].depth == depth_) format_.bitsPerPixel = formats[i].bits_per_pixel;
  }
  if (formats) XFree(formats);
  if (!Writable(format_)) return false;
  convert_ = !IsNativeRgb(format_);
  writer_ = TrueColourWriter(format_);
  return true;
}

// A new size: the picture's new place, a buffer for it, black around it. The
// picture is fitted to no more than the screen shows (and kLargestSide), and
// centred in the whole window: a window grown past the screen costs no more
// memory or drawing than the screen itself.
void GivenWindow::FollowSize(int areaW, int areaH) {
  if (areaW == areaW_ && areaH == areaH_ && image_) return;
  areaW_ = areaW;
  areaH_ = areaH;
  shownArea_ = DrawnArea(areaW, areaH, screenW_, screenH_, kLargestSide);
  const PicturePlace placed = PlacePicture(shownArea_.w, shownArea_.h, width_, height_, scaling_);
  place_ = {shownArea_.x + placed.rect.x, shownArea_.y + placed.rect.y, placed.rect.w, placed.rect.h};
  sharp_ = placed.sharp;
  if (sharp_) {
    rgb_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    sharpScaler_.Prepare(width_, height_, place_.w, place_.h);
  }
  if (image_) {
    image_->data = nullptr;  // the pixels belong to the vector
    XDestroyImage(image_);
    image_ = nullptr;
  }
  const auto w = static_cast<std::size_t>(place_.w), h = static_cast<std::size_t>(place_.h);
  pixels_.assign(w * h, 0);
  // Rows of whole 32-bit units, as the server pads them.
  convertedPitch_ = convert_ ? (w * static_cast<std::size_t>(format_.bitsPerPixel) + 31) / 32 * 4 : 0;
  converted_.assign(convertedPitch_ * h, 0);
  if (place_.w > 0) {
    char* data = convert_ ? reinterpret_cast<char*>(converted_.data()) : reinterpret_cast<char*>(pixels_.data());
    image_ = XCreateImage(x_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                          static_cast<unsigned>(place_.w), static_cast<unsigned>(place_.h), 32,
                          static_cast<int>(convert_ ? convertedPitch_ : w * 4));
  }
  UpdateStatus();
  PaintBorders();
}

void GivenWindow::PaintBorders() {
  if (!Live()) return;
  XFillRectangle(x_, window_, gc_, 0, 0, static_cast<unsigned>(areaW_), static_cast<unsigned>(areaH_));
  if (drawn_) PutPicture();
  PutStatus();
}

// No title shows here: while the run records, the window says so
// (present/status_overlay.h), beside the picture or for a while in its
// corner, within the part of the window drawn. Words that leave a bar leave
// it black.
void GivenWindow::UpdateStatus() {
  const StatusImage before = status_.image();
  WindowStatus status;
  status.recording = RecordingInProgress();
  const ScreenRect place{place_.x - shownArea_.x, place_.y - shownArea_.y, place_.w, place_.h};
  if (!status_.Update(status, shownArea_.w, shownArea_.h, place, NowNs())) return;
  if (before.rect.w > 0 && !before.overPicture && Live()) {
    XFillRectangle(x_, window_, gc_, shownArea_.x + before.rect.x, shownArea_.y + before.rect.y,
                   static_cast<unsigned>(before.rect.w), static_cast<unsigned>(before.rect.h));
  }
}

void GivenWindow::PutStatus() {
  const StatusImage& status = status_.image();
  if (status.rect.w == 0 || !Live()) return;
  // In the visual's own pixels where they are not this machine's 8-8-8, as
  // the picture's.
  const auto w = static_cast<std::size_t>(status.rect.w);
  char* data = const_cast<char*>(reinterpret_cast<const char*>(status.pixels.data()));
  std::size_t pitch = w * 4;
  if (convert_) {
    pitch = (w * static_cast<std::size_t>(format_.bitsPerPixel) + 31) / 32 * 4;
    statusConverted_.assign(pitch * static_cast<std::size_t>(status.rect.h), 0);
    writer_.Write(status.pixels.data(), w * 4, status.rect.w, status.rect.h, statusConverted_.data(), pitch);
    data = reinterpret_cast<char*>(statusConverted_.data());
  }
  // Xlib only reads the pixels; the image is the client's alone, no server
  // resource.
  XImage* image = XCreateImage(x_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, data,
                               static_cast<unsigned>(status.rect.w), static_cast<unsigned>(status.rect.h), 32,
                               static_cast<int>(pitch));
  if (!image) return;
  XPutImage(x_, window_, gc_, image, 0, 0, shownArea_.x + status.rect.x, shownArea_.y + status.rect.y,
            static_cast<unsigned>(status.rect.w), static_cast<unsigned>(status.rect.h));
  image->data = nullptr;  // the pixels belong to the overlay
  XDestroyImage(image);
}

void GivenWindow::PutPicture() {
  if (!image_ || !Live()) return;
  XPutImage(x_, window_, gc_, image_, 0, 0, place_.x, place_.y, static_cast<unsigned>(place_.w),
            static_cast<unsigned>(place_.h));
}

void GivenWindow::Show(const Picture& picture) {
  if (!x_ || Gone()) return;
  if (image_) {
    BuildColourTable(picture.registers, colours_);
    if (sharp_) {
      ConvertFrame(picture.indices, picture.width, picture.height, colours_, rgb_.data(),
                   static_cast<std::size_t>(picture.width) * 4);
      sharpScaler_.Scale(rgb_.data(), pixels_.data(), static_cast<std::size_t>(place_.w) * 4);
    } else if (place_.w < picture.width) {
      // A preview smaller than the picture: each pixel the brightest of the
      // block it covers, as in the desktop window, so single dots stay.
      ReduceToBrightest(picture, place_.w, place_.h, reduced_);
      ConvertFrame(reduced_.data(), place_.w, place_.h, colours_, pixels_.data(),
                   static_cast<std::size_t>(place_.w) * 4);
    } else {
      // The whole-number scale the letterbox chose for a preview this large.
      ConvertFrameScaled(picture.indices, picture.width, picture.height, colours_, pixels_.data(),
                         place_.w / picture.width, static_cast<std::size_t>(place_.w) * 4);
    }
    if (convert_) {
      writer_.Write(pixels_.data(), static_cast<std::size_t>(place_.w) * 4, place_.w, place_.h,
                    converted_.data(), convertedPitch_);
    }
    drawn_ = true;
  }
  pacer_.WaitForNextFrame();
  XServerCall call;
  UpdateStatus();
  PutPicture();
  PutStatus();
  // One round trip a frame: the server keeps up (no queue of pictures builds
  // up) and an error about the window is known before the next frame.
  if (Live()) XSync(x_, False);
  DrainEvents();
}

void GivenWindow::DrainEvents() {
  while (Live() && !windowLost && XPending(x_) > 0) {
    XEvent event;
    XNextEvent(x_, &event);
    if (event.xany.window != window_) continue;
    switch (event.type) {
      case ConfigureNotify:
        FollowSize(event.xconfigure.width, event.xconfigure.height);
        break;
      case Expose:
        if (event.xexpose.count == 0) PaintBorders();
        break;
      case DestroyNotify:
        windowLost = true;
        break;
      default:
        break;
    }
  }
}

// No keys come from the window; a window that went away asks to quit. Waiting
// (the program waits for a key), it sleeps on the X connection, waking now and
// then for termination signals.
bool GivenWindow::PumpKeys(bool wait) {
  if (!x_) return false;
  XServerCall call;
  DrainEvents();
  while (wait && !Gone() && !InterruptPending()) {
    pollfd connection{ConnectionNumber(x_), POLLIN, 0};
    if (poll(&connection, 1, 100) > 0) DrainEvents();
    call.CameBack();
  }
  if (Gone() && !quitSent_) {
    quitSent_ = true;
    PushQuitKey();
  }
  return true;
}

void GivenWindow::Close() {
  if (!x_) return;
  if (image_) {
    image_->data = nullptr;  // the pixels belong to the vector; nothing goes to the server
    XDestroyImage(image_);
    image_ = nullptr;
  }
  XServerCall call;
  // Still watched: a server that stalls here is cut as in the animation.
  if (gc_ && Live()) XFreeGC(x_, gc_);
  if (!windowLost && Live()) XSelectInput(x_, window_, NoEventMask);
  if (Live()) XSync(x_, False);
  ForgetXConnection(x_);
  // A server that is gone or was cut off gets not a word more; the
  // connection's memory goes with the process.
  if (Live()) {
    XSetErrorHandler(previousHandler_);
    XCloseDisplay(x_);
  }
  x_ = nullptr;
  gc_ = nullptr;
  watchedWindow = 0;
}

}  // namespace

bool GivenWindowInThisBuild() { return true; }

std::unique_ptr<Display> MakeGivenWindow(std::uint64_t window, int fps, Scaling scaling, std::string&) {
  return std::make_unique<GivenWindow>(window, fps, scaling);
}

}  // namespace vimba
