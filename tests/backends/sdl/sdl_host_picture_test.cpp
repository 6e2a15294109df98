// The picture an SdlHost puts in its window, checked against a fresh scale of
// each frame: on the dummy driver, where the window surface is read directly,
// and, under Xvfb, in a real X window read back from the X server.
#include <SDL.h>
#include <gtest/gtest.h>
// After gtest: Xlib defines macros (None, Bool) that gtest uses as names.
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/pixels/render.h"
#include "backends/pixels/sharp_scaler.h"
#include "backends/sdl/sdl_host.h"
#include "backends/sdl/window_area.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "tests/backends/sdl/sdl_host_fixture.h"

namespace vostek {
namespace {

// A window's picture: 0xRRGGBB pixels, row after row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  bool readable = true;  // false for a window partly off the screen, which X cannot read back
};

SDL_Window* HostWindow() {
  for (Uint32 id = 1; id < 1000; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    if (w != nullptr && std::string(SDL_GetWindowTitle(w)) == "Vostek") return w;
  }
  return nullptr;
}

// What a fresh full scale of `frame` gives in a window of w x h: the largest
// centred 4:3 picture between black bars.
std::vector<std::uint32_t> FreshScale(int w, int h, const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  std::vector<std::uint32_t> native(static_cast<std::size_t>(size.width * size.height));
  RenderFrame(frame, native);
  const SDL_Rect p = PictureRect(w, h);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(p.w * p.h));
  SharpScaler().Scale(native.data(), size.width, size.height, picture.data(), p.w, p.h, p.w);
  std::vector<std::uint32_t> window(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < p.w; ++x) {
      window[static_cast<std::size_t>(p.y + y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(p.x + x)] =
          At(picture, p.w, x, y);
    }
  }
  return window;
}

// Fails unless `got` is what a fresh full scale of `frame` gives.
void ExpectFreshScale(const Picture& got, const FrameView& frame) {
  if (!got.readable) {
    return;
  }
  const std::vector<std::uint32_t> want = FreshScale(got.width, got.height, frame);
  const SDL_Rect p = PictureRect(got.width, got.height);
  int wrong = 0;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
      if (At(got.pixels, got.width, x, y) != At(want, got.width, x, y) && wrong++ == 0) {
        ADD_FAILURE() << "first wrong pixel at " << x << "," << y << (inside ? " in the picture" : " in a bar");
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "in a picture of " << got.width << "x" << got.height;
}

// The window's picture checked against a fresh scale of the frame, on the dummy
// driver, where the window surface is plain memory and is read directly.
class SdlHostPictureTest : public SdlHostTest {
 protected:
  void SetUp() override {
    SdlHostTest::SetUp();
    if (host_ != nullptr) {
      window_ = HostWindow();
      ASSERT_NE(window_, nullptr);
    }
  }

  // The picture the window shows.
  virtual Picture Look() {
    Picture got;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_XRGB8888) {
      ADD_FAILURE() << "no XRGB8888 window surface";
      return got;
    }
    got.width = surface->w, got.height = surface->h;
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                               static_cast<std::ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) got.pixels.push_back(row[x] & 0xFFFFFFu);
    }
    return got;
  }
  // Gives the window a new size, as a player does, and takes in its events.
  virtual void Resize(int w, int h) {
    SDL_SetWindowSize(window_, w, h);
    // A new surface's memory may hold anything: the bars are painted, not assumed.
    if (SDL_Surface* fresh = SDL_GetWindowSurface(window_)) SDL_FillRect(fresh, nullptr, 0x808080u);
    EXPECT_TRUE(Drain().empty());
  }

  void Show(const char* step) {
    SCOPED_TRACE(step);
    host_->Present(display_.View());
    ExpectFreshScale(Look(), display_.View());
  }
  void EnterGraphics() {
    display_.SetScreenMode(DisplayMode::GraphicsMode256);
    auto pixels = display_.Pixels256();
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    for (int i = 0; i < 256; ++i) display_.SetPaletteEntry(i, (i % 64) | (i / 4) << 8 | (63 - i % 64) << 16);
  }
  void FlipBlock(int x0, int y0) {
    auto pixels = display_.Pixels256();
    for (int y = y0; y < y0 + 20; ++y) {
      for (int x = x0; x < x0 + 20; ++x) pixels[static_cast<std::size_t>(y * 320 + x)] ^= 0x5A;
    }
    display_.MarkChanged(x0, y0, 20, 20);
  }
  void SetPixel(int x, int y, std::uint8_t value) {
    display_.Pixels256()[static_cast<std::size_t>(y * 320 + x)] = value;
    display_.MarkChanged(x, y, 1, 1);
  }
  void ToggleFullScreen() {
    PushKey(true, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    PushKey(false, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    EXPECT_TRUE(Drain().empty());
  }

  void PresentChangingFrames();
  void PresentInBadSizes();

  SDL_Window* window_ = nullptr;
  Display display_;
};

// Frames of every kind of change the game makes, drawn on a Display as the game
// draws (so that only the parts it records are redrawn), presented one after
// another, each checked against a fresh scale; the window changes shape on the
// way.
void SdlHostPictureTest::PresentChangingFrames() {
  EnterGraphics();
  Show("first frame");
  FlipBlock(150, 90);
  SetPixel(0, 0, 200);
  SetPixel(319, 199, 201);
  Show("a block and two corners changed");
  FlipBlock(150, 90);
  Show("the block changed back");
  FlipBlock(0, 100);
  FlipBlock(300, 100);
  Show("two blocks at the ends of a row");
  display_.SetPaletteEntry(display_.Pixel(5, 100), 0x003F3F);
  Show("one palette entry changed");
  display_.LocateCursor(3, 5);
  display_.PrintText("Point 10", false);
  Show("text on the graphics screen");
  display_.SetScreenMode(DisplayMode::TextMode);
  display_.PrintText("####", true);
  Show("the text screen");
  display_.LocateCursor(13, 21);
  display_.SetTextColours(15, 4);
  display_.PrintText("A", false);
  Show("one character changed");
  Resize(1000, 600);
  Show("letterboxed in a wide window");
  EnterGraphics();
  Show("back to graphics in the wide window");
  FlipBlock(150, 90);
  Show("a block changed in the wide window");
  Resize(700, 900);
  SetPixel(50, 50, 1);
  Show("a pixel changed in a tall window");
  FlipBlock(150, 90);
  Show("a block changed in the tall window");
  for (int i = 0; i < 20; ++i) FlipBlock((i * 61) % 300, (i * 37) % 180);
  Show("more separate changes than rectangles");
}

// Sizes and states of the window that leave little or no room for a picture:
// each frame is drawn in bounds (the sanitizer build checks), right or not at
// all, and the picture is whole again afterwards.
void SdlHostPictureTest::PresentInBadSizes() {
  EnterGraphics();
  Show("first frame");
  SDL_SetWindowMinimumSize(window_, 1, 1);
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{1, 1}, Size{1, 3}, Size{3, 1}, Size{7, 5}, Size{2000, 1600}, Size{640, 480}}) {
    Resize(size.w, size.h);
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    Show("resized");
    FlipBlock(150, 90);
    display_.SetPaletteEntry(7, 0x3F0000);
    Show("a block and a palette entry changed");
  }
  SDL_MinimizeWindow(window_);
  Drain();
  FlipBlock(0, 0);
  display_.SetPaletteEntry(9, 0x003F00);
  host_->Present(display_.View());
  SDL_RestoreWindow(window_);
  Drain();
  FlipBlock(300, 180);
  Show("restored after changes while minimised");
  ToggleFullScreen();
  Show("full screen");
  display_.SetPaletteEntry(11, 0x3F3F3F);
  Show("a palette change in full screen");
  FlipBlock(40, 40);
  Show("a block changed in full screen");
  ToggleFullScreen();
  Show("back from full screen");
}

TEST_F(SdlHostPictureTest, EveryPresentedPictureIsAFreshScaleOfItsFrame) { PresentChangingFrames(); }

TEST_F(SdlHostPictureTest, BadWindowSizesDrawInBoundsOrNotAtAll) { PresentInBadSizes(); }

#if defined(SDL_VIDEO_DRIVER_X11)
// A real X window (run under Xvfb; skipped without a display): the picture is
// read back from the X server, so the parts sent to it must be the right ones
// in the right places, in the window's real size. The host sends them on a
// connection of its own, which the server serves in its own order, so the
// picture is read again each time the server reports the window drawn (the
// DAMAGE extension, on a third connection) until it is the frame's, or until
// no drawing has come for seconds.
class SdlHostX11Test : public SdlHostPictureTest {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      GTEST_SKIP() << "no X display";
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    try {
      host_ = std::make_unique<SdlHost>();
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "no X11 video: " << e.what();
    }
    Drain();
    window_ = HostWindow();
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(SDL_GetRenderer(window_), nullptr) << "without a graphics driver the CPU draws into the window surface";
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    ASSERT_EQ(SDL_GetWindowWMInfo(window_, &wm), SDL_TRUE);
    ASSERT_EQ(wm.subsystem, SDL_SYSWM_X11);
    xdisplay_ = wm.info.x11.display;
    xwindow_ = wm.info.x11.window;
    watcher_ = XOpenDisplay(nullptr);
    ASSERT_NE(watcher_, nullptr);
    int error = 0;
    ASSERT_TRUE(XDamageQueryExtension(watcher_, &damageEvent_, &error)) << "no DAMAGE extension";
    damage_ = XDamageCreate(watcher_, xwindow_, XDamageReportRawRectangles);
    XSync(watcher_, 0);
  }
  void TearDown() override {
    if (watcher_ != nullptr) {
      XDamageDestroy(watcher_, damage_);
      XCloseDisplay(watcher_);
    }
  }

  // The window's drawing the server reported since the last call, waiting up
  // to `waitMs` for the first report when none is there yet.
  std::vector<XRectangle> Drawn(int waitMs) {
    std::vector<XRectangle> drawn;
    pollfd in{ConnectionNumber(watcher_), POLLIN, 0};
    if (XPending(watcher_) == 0 && waitMs > 0) poll(&in, 1, waitMs);
    while (XPending(watcher_) > 0) {
      XEvent event;
      XNextEvent(watcher_, &event);
      if (event.type == damageEvent_ + XDamageNotify)
        drawn.push_back(reinterpret_cast<XDamageNotifyEvent&>(event).area);
    }
    return drawn;
  }

  Picture ReadBack() {
    Picture got;
    XSync(xdisplay_, 0);
    XWindowAttributes attributes{};
    XGetWindowAttributes(xdisplay_, xwindow_, &attributes);
    XWindowAttributes root{};
    XGetWindowAttributes(xdisplay_, attributes.root, &root);
    int left = 0, top = 0;
    ::Window child = 0;
    XTranslateCoordinates(xdisplay_, xwindow_, attributes.root, 0, 0, &left, &top, &child);
    if (attributes.map_state != IsViewable || left < 0 || top < 0 || left + attributes.width > root.width ||
        top + attributes.height > root.height) {
      got.readable = false;  // X gives only what is on the screen
      return got;
    }
    XImage* image = XGetImage(xdisplay_, xwindow_, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
      ADD_FAILURE() << "the window could not be read";
      return got;
    }
    got.width = attributes.width, got.height = attributes.height;
    for (int y = 0; y < got.height; ++y) {
      for (int x = 0; x < got.width; ++x) {
        got.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
      }
    }
    XDestroyImage(image);
    return got;
  }

  Picture Look() override {
    for (;;) {
      Picture got = ReadBack();
      if (!got.readable || got.pixels == FreshScale(got.width, got.height, display_.View())) return got;
      if (Drawn(kQuietMs).empty()) return got;  // nothing more comes: ExpectFreshScale tells what differs
    }
  }
  void Resize(int w, int h) override {
    SDL_SetWindowSize(window_, w, h);
    XSync(xdisplay_, 0);  // resized, and its events queued
    EXPECT_TRUE(Drain().empty());
  }

  // How long a picture that is not yet the frame's may go without drawing
  // before it counts as wrong: far longer than the server takes.
  static constexpr int kQuietMs = 10000;
  ::Display* xdisplay_ = nullptr;
  ::Window xwindow_ = 0;
  ::Display* watcher_ = nullptr;
  int damageEvent_ = 0;
  Damage damage_ = 0;
};

// The last screen stays until a new key press: a host repeat of a key still held
// does not end the wait, the next press does (and is taken by it).
TEST_F(SdlHostX11Test, HoldLastScreenWaitsForANewKeyPress) {
  const auto start = std::chrono::steady_clock::now();
  std::thread keys([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    PushKey(true, SDL_SCANCODE_N, SDLK_n, KMOD_NONE, true);
    PushText("n");
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    PushKey(true, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE);
  });
  host_->HoldLastScreen();
  const auto waited = std::chrono::steady_clock::now() - start;
  keys.join();
  EXPECT_GE(waited, std::chrono::milliseconds(400));
  EXPECT_TRUE(Drain().empty()) << "the press that ended the wait is taken";
}

TEST_F(SdlHostX11Test, TheWindowShowsAFreshScaleOfEveryFrame) { PresentChangingFrames(); }

// A frame drawn again the same, or not drawn at all, draws nothing in the
// window: the server reports no drawing until a real change, and then only
// where it changed. No present goes through SDL's own connection, so none of
// them waits for its replies.
TEST_F(SdlHostX11Test, AFrameThatChangesNothingReachesNoXServer) {
  EnterGraphics();
  Show("first frame");
  Drawn(0);
  XSync(xdisplay_, 0);
  const unsigned long before = XNextRequest(xdisplay_);
  display_.MarkChanged(10, 10, 100, 50);  // drawn again, the same pixels
  host_->Present(display_.View());
  host_->Present(display_.View());
  FlipBlock(150, 90);
  host_->Present(display_.View());
  EXPECT_EQ(XNextRequest(xdisplay_), before) << "a present went through SDL's connection";
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const SDL_Rect picture = PictureRect(w, h);
  // The block's place in the window, a pixel more on each side for the scaler's blend.
  const int left = picture.x + 150 * picture.w / 320 - 1, right = picture.x + 170 * picture.w / 320 + 1;
  const int top = picture.y + 90 * picture.h / 200 - 1, bottom = picture.y + 110 * picture.h / 200 + 1;
  std::vector<XRectangle> drawn;
  for (std::vector<XRectangle> more = Drawn(kQuietMs); !more.empty(); more = Drawn(kQuietMs)) {
    drawn.insert(drawn.end(), more.begin(), more.end());
    if (ReadBack().pixels == FreshScale(w, h, display_.View())) break;
  }
  ASSERT_FALSE(drawn.empty()) << "the change was not drawn";
  for (const XRectangle& r : drawn) {
    EXPECT_TRUE(r.x >= left && r.y >= top && r.x + r.width <= right && r.y + r.height <= bottom)
        << "drawn outside the change: " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
  ExpectFreshScale(Look(), display_.View());
}

// Without a window manager (as in the suite's Xvfb) full screen leaves the X
// window as it was: the picture must still fit the window.
TEST_F(SdlHostX11Test, BadWindowSizesDrawInBoundsOrNotAtAll) { PresentInBadSizes(); }
#endif

}  // namespace
}  // namespace vostek
