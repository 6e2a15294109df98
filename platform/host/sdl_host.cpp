// The SDL2 backend. Presentation with a graphics driver: the frame is converted
// into a streaming texture at its native size, enlarged by whole numbers with
// nearest filtering into a target texture at least as large as the picture on
// screen, and that is brought down to the 4:3 picture with linear filtering.
// Every source pixel so becomes an even, sharp block, without the uneven columns
// of a plain nearest stretch. Where only the CPU draws (no graphics driver,
// Xvfb), SharpScaler computes the same picture straight into the window's
// surface, and each frame redraws and sends on only the bands that changed.

#include "platform/host/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/render.h"

namespace vostek {

namespace {

[[noreturn]] void ThrowSdlError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

struct SdlLibrary {
  SdlLibrary() {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      ThrowSdlError("SDL could not start");
    }
  }
  ~SdlLibrary() { SDL_Quit(); }
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;
};

struct WindowDeleter {
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct TextureDeleter {
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// Standard input in key-at-a-time mode without echo while it lives.
class RawTerminal {
 public:
  explicit RawTerminal(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &saved_) != 0) {
      return;
    }
    termios raw = saved_;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) {
      tcsetattr(fd_, TCSANOW, &saved_);
    }
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// The default window: the largest of 2, 3 or 4 times 320x240 that fits the
// desktop's usable area, else 640x480.
SDL_Point DefaultWindowSize() {
  SDL_Rect usable{};
  int factor = 4;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    while (factor > 2 && (320 * factor > usable.w || 240 * factor > usable.h)) {
      --factor;
    }
  }
  return {320 * factor, 240 * factor};
}

// The largest 4:3 rectangle centred in an area of w x h.
SDL_Rect PictureRect(int w, int h) {
  int pw = w, ph = h;
  if (static_cast<std::int64_t>(w) * 3 > static_cast<std::int64_t>(h) * 4) {
    pw = h * 4 / 3;
  } else {
    ph = w * 3 / 4;
  }
  return {(w - pw) / 2, (h - ph) / 2, pw, ph};
}

int CeilDiv(int a, int b) { return (a + b - 1) / b; }

// True when the renderer is OpenGL drawn by the CPU (Mesa's llvmpipe and the
// like, as on a machine without a graphics driver or under Xvfb). There SDL's own
// software renderer is several times cheaper per frame.
bool IsSoftwareOpenGl(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).substr(0, 6) != "opengl" || SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) {
    return false;
  }
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (name == nullptr) {
    return false;
  }
  const std::string_view renderer(reinterpret_cast<const char*>(name));
  for (std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (renderer.find(cpu) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

constexpr std::size_t kQueueSize = 64;  // one text event gives at most 32 code points
// Changed bands redrawn one by one; beyond these the last takes in the rest.
constexpr std::size_t kMaxBands = 32;

// This thread's timer slack (how much later than asked the kernel may end a
// sleep) held at 50 us while the host lives, so that idling wakes promptly even
// where a parent process set it higher. Affects this thread alone.
class TimerSlack {
 public:
  TimerSlack() : saved_(prctl(PR_GET_TIMERSLACK, 0UL, 0UL, 0UL, 0UL)) {
    prctl(PR_SET_TIMERSLACK, kSlackNanos, 0UL, 0UL, 0UL);
  }
  ~TimerSlack() {
    if (saved_ > 0) {
      prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(saved_), 0UL, 0UL, 0UL);
    }
  }
  TimerSlack(const TimerSlack&) = delete;
  TimerSlack& operator=(const TimerSlack&) = delete;

 private:
  static constexpr unsigned long kSlackNanos = 50000;
  int saved_;
};

void SleepMicros(std::int64_t micros) {
  timespec rest{static_cast<std::time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

}  // namespace

HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift) {
  const bool keypadDigits = numLock != shift;
  switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2: return HostKey::Enter;
    case SDL_SCANCODE_KP_ENTER: return HostKey::KeypadEnter;
    case SDL_SCANCODE_BACKSPACE: return HostKey::Backspace;
    case SDL_SCANCODE_ESCAPE: return HostKey::Escape;
    case SDL_SCANCODE_TAB: return HostKey::Tab;
    case SDL_SCANCODE_LEFT: return HostKey::Left;
    case SDL_SCANCODE_RIGHT: return HostKey::Right;
    case SDL_SCANCODE_UP: return HostKey::Up;
    case SDL_SCANCODE_DOWN: return HostKey::Down;
    case SDL_SCANCODE_HOME: return HostKey::Home;
    case SDL_SCANCODE_END: return HostKey::End;
    case SDL_SCANCODE_PAGEUP: return HostKey::PageUp;
    case SDL_SCANCODE_PAGEDOWN: return HostKey::PageDown;
    case SDL_SCANCODE_INSERT: return HostKey::Insert;
    case SDL_SCANCODE_DELETE: return HostKey::Delete;
    case SDL_SCANCODE_KP_4: return keypadDigits ? HostKey::Character : HostKey::Left;
    case SDL_SCANCODE_KP_6: return keypadDigits ? HostKey::Character : HostKey::Right;
    case SDL_SCANCODE_KP_8: return keypadDigits ? HostKey::Character : HostKey::Up;
    case SDL_SCANCODE_KP_2: return keypadDigits ? HostKey::Character : HostKey::Down;
    case SDL_SCANCODE_KP_7: return keypadDigits ? HostKey::Character : HostKey::Home;
    case SDL_SCANCODE_KP_1: return keypadDigits ? HostKey::Character : HostKey::End;
    case SDL_SCANCODE_KP_9: return keypadDigits ? HostKey::Character : HostKey::PageUp;
    case SDL_SCANCODE_KP_3: return keypadDigits ? HostKey::Character : HostKey::PageDown;
    case SDL_SCANCODE_KP_0: return keypadDigits ? HostKey::Character : HostKey::Insert;
    case SDL_SCANCODE_KP_PERIOD: return keypadDigits ? HostKey::Character : HostKey::Delete;
    case SDL_SCANCODE_KP_5: return keypadDigits ? HostKey::Character : HostKey::Keypad5;
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_KP_MULTIPLY:
    case SDL_SCANCODE_KP_MINUS:
    case SDL_SCANCODE_KP_PLUS: return HostKey::Character;
    case SDL_SCANCODE_F1: return HostKey::F1;
    case SDL_SCANCODE_F2: return HostKey::F2;
    case SDL_SCANCODE_F3: return HostKey::F3;
    case SDL_SCANCODE_F4: return HostKey::F4;
    case SDL_SCANCODE_F5: return HostKey::F5;
    case SDL_SCANCODE_F6: return HostKey::F6;
    case SDL_SCANCODE_F7: return HostKey::F7;
    case SDL_SCANCODE_F8: return HostKey::F8;
    case SDL_SCANCODE_F9: return HostKey::F9;
    case SDL_SCANCODE_F10: return HostKey::F10;
    case SDL_SCANCODE_F11: return HostKey::F11;
    case SDL_SCANCODE_F12: return HostKey::F12;
    default: break;
  }
  // Keys whose layout gives them a character (letters, digits, space,
  // punctuation, national letters); the character itself comes as text.
  const bool printable = keycode >= 0x20 && keycode != 0x7F && (keycode & SDLK_SCANCODE_MASK) == 0;
  return printable ? HostKey::Character : HostKey::Unknown;
}

std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out) {
  constexpr char32_t kReplacement = 0xFFFD;
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size() && n < out.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, cp = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, cp = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, cp = lead & 0x07u, least = 0x10000;
    } else {
      out[n++] = kReplacement;
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= static_cast<std::size_t>(extra); ++j) {
      if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
        break;
      }
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3Fu);
    }
    if (j <= static_cast<std::size_t>(extra)) {
      out[n++] = kReplacement;  // truncated: resume at the byte that broke it
      i += j;
      continue;
    }
    const bool valid = cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    out[n++] = valid ? cp : kReplacement;
    i += j;
  }
  return n;
}

namespace {

// a * (256 - w) + b * w, per channel, w from 0 to 256.
std::uint32_t Blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return rb | g;
}

}  // namespace

// One axis: n source pixels onto m. The source is thought enlarged k times to
// P = n * k >= m pixels, and output pixel i samples it linearly at its centre,
// u = (i + 1/2) * P / m - 1/2. Only where u falls between two enlarged pixels
// of different source pixels is there anything to blend.
void SharpScaler::MakeTaps(int n, int m, std::vector<Tap>& taps) {
  taps.assign(static_cast<std::size_t>(m), Tap{});
  const std::int64_t k = std::max(1, CeilDiv(m, n));
  const std::int64_t p = n * k;
  const std::int64_t den = 2 * static_cast<std::int64_t>(m);
  for (int i = 0; i < m; ++i) {
    const std::int64_t num = (2 * static_cast<std::int64_t>(i) + 1) * p - m;
    Tap& t = taps[static_cast<std::size_t>(i)];
    if (num <= 0) {
      continue;  // left of the first pixel's centre: that pixel alone
    }
    std::int64_t p0 = num / den;
    const std::int64_t weight = ((num % den) * 256 + m) / den;  // rounded
    if (p0 >= p - 1) {
      p0 = p - 1;
    }
    const std::int64_t p1 = std::min(p0 + 1, p - 1);
    t.a = static_cast<int>(p0 / k);
    t.b = static_cast<int>(p1 / k);
    t.weight = static_cast<std::uint32_t>(weight);
    if (t.a == t.b || t.weight == 0) {
      t.b = t.a;
      t.weight = 0;
    } else if (t.weight >= 256) {
      t.a = t.b;
      t.weight = 0;
    }
  }
}

bool SharpScaler::Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool& resized) {
  resized = false;
  if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) {
    return false;
  }
  if (srcWidth != srcWidth_ || srcHeight != srcHeight_ || dstWidth != dstWidth_ || dstHeight != dstHeight_) {
    MakeTaps(srcWidth, dstWidth, columns_);
    MakeTaps(srcHeight, dstHeight, rows_);
    lines_.assign(static_cast<std::size_t>(srcHeight) * static_cast<std::size_t>(dstWidth), 0);
    srcWidth_ = srcWidth, srcHeight_ = srcHeight, dstWidth_ = dstWidth, dstHeight_ = dstHeight;
    resized = true;
  }
  return true;
}

// A tap reads source pixels a..b with b at most a + 1, and both never decrease
// along the output, so the outputs that read any of first..last (b >= first and
// a <= last) are one run, found by two binary searches.
void SharpScaler::Dependents(const std::vector<Tap>& taps, int first, int last, int& begin, int& end) {
  const auto from = std::partition_point(taps.begin(), taps.end(), [first](const Tap& t) { return t.b < first; });
  const auto to = std::partition_point(from, taps.end(), [last](const Tap& t) { return t.a <= last; });
  begin = static_cast<int>(from - taps.begin());
  end = static_cast<int>(to - taps.begin());
}

void SharpScaler::Run(const std::uint32_t* src, std::uint32_t* dst, int dstPitch, int row0, int row1, int x0, int x1,
                      int y0, int y1) {
  const auto width = static_cast<std::size_t>(dstWidth_);
  const auto from = static_cast<std::size_t>(x0);
  const auto to = static_cast<std::size_t>(x1);
  for (int r = row0; r <= row1; ++r) {
    const std::uint32_t* in = src + static_cast<std::size_t>(r) * static_cast<std::size_t>(srcWidth_);
    std::uint32_t* line = lines_.data() + static_cast<std::size_t>(r) * width;
    for (std::size_t x = from; x < to; ++x) {
      const Tap& t = columns_[x];
      line[x] = t.weight == 0 ? in[t.a] : Blend(in[t.a], in[t.b], t.weight);
    }
  }
  for (int y = y0; y < y1; ++y) {
    const Tap& t = rows_[static_cast<std::size_t>(y)];
    std::uint32_t* out = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(dstPitch);
    const std::uint32_t* a = lines_.data() + static_cast<std::size_t>(t.a) * width;
    if (t.weight == 0) {
      std::copy(a + from, a + to, out + from);
    } else {
      const std::uint32_t* b = lines_.data() + static_cast<std::size_t>(t.b) * width;
      for (std::size_t x = from; x < to; ++x) {
        out[x] = Blend(a[x], b[x], t.weight);
      }
    }
  }
}

void SharpScaler::Scale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
                        int dstHeight, int dstPitch) {
  bool resized = false;
  if (Prepare(srcWidth, srcHeight, dstWidth, dstHeight, resized)) {
    Run(src, dst, dstPitch, 0, srcHeight - 1, 0, dstWidth, 0, dstHeight);
  }
}

PixelRect SharpScaler::Rescale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst,
                               int dstWidth, int dstHeight, int dstPitch, PixelRect changed) {
  bool resized = false;
  if (!Prepare(srcWidth, srcHeight, dstWidth, dstHeight, resized)) {
    return {};
  }
  if (resized) {
    Run(src, dst, dstPitch, 0, srcHeight - 1, 0, dstWidth, 0, dstHeight);
    return {0, 0, dstWidth, dstHeight};
  }
  const int left = std::max(changed.x, 0);
  const int top = std::max(changed.y, 0);
  const int right = std::min(changed.x + changed.w, srcWidth) - 1;
  const int bottom = std::min(changed.y + changed.h, srcHeight) - 1;
  if (changed.Empty() || left > right || top > bottom) {
    return {};
  }
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  Dependents(columns_, left, right, x0, x1);
  Dependents(rows_, top, bottom, y0, y1);
  if (x0 >= x1 || y0 >= y1) {
    return {};  // no output reads these pixels at this size, so no kept line does either
  }
  // The rows' kept lines are brought up to date only where the changed columns
  // show; the rest of each line, and the lines of the rows above and below that
  // the blended output rows also read, still hold the unchanged pixels.
  Run(src, dst, dstPitch, top, bottom, x0, x1, y0, y1);
  return {x0, y0, x1 - x0, y1 - y0};
}

std::size_t ChangedBands(const std::uint32_t* before, const std::uint32_t* after, int width, int height,
                         std::span<PixelRect> out) {
  if (out.empty() || width <= 0 || height <= 0) {
    return 0;
  }
  const auto w = static_cast<std::size_t>(width);
  std::size_t count = 0;
  bool open = false;  // the last band reaches the row above
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* a = before + static_cast<std::size_t>(y) * w;
    const std::uint32_t* b = after + static_cast<std::size_t>(y) * w;
    if (std::memcmp(a, b, w * sizeof(std::uint32_t)) == 0) {
      open = false;
      continue;
    }
    int first = 0;
    while (a[first] == b[first]) ++first;
    int last = width - 1;
    while (a[last] == b[last]) --last;
    if (open || count == out.size()) {  // a full list's last band takes in every later change
      PixelRect& band = out[count - 1];
      const int right = std::max(band.x + band.w - 1, last);
      band.x = std::min(band.x, first);
      band.w = right - band.x + 1;
      band.h = y - band.y + 1;
    } else {
      out[count++] = PixelRect{first, y, last - first + 1, 1};
    }
    open = true;
  }
  return count;
}

struct SdlHost::Impl {
  TimerSlack timerSlack;
  SdlLibrary library;
  WindowPtr window;
  RendererPtr renderer;      // none while drawing into the window surface
  TexturePtr frameTexture;   // native size, streaming, nearest
  TexturePtr scaledTexture;  // whole multiple of native, render target, linear
  // A graphics renderer that cannot draw into textures: the picture is scaled by
  // the CPU into a streaming texture of the picture's own size.
  bool cpuScaling = false;
  TexturePtr pictureTexture;
  SDL_Point pictureSize{};
  SharpScaler scaler;
  RenderSize frameSize{};
  SDL_Point scaledSize{};
  bool targetTextures = false;
  int maxTextureWidth = 4096, maxTextureHeight = 4096;
  bool haveFrame = false;
  std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(kMaxRenderPixels);  // the last frame

  // Where only the CPU draws (no graphics driver, Xvfb), there is no renderer:
  // the picture is scaled straight into the window's own surface, and each frame
  // rescales and sends to the window system only the bands that changed.
  bool windowSurface = false;
  SDL_Surface* surface = nullptr;  // the window's own, SDL's to free; replaced when the size changes
  SDL_Point surfaceSize{};
  bool redrawWhole = true;  // first frame, new size or full screen, new frame size
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(kMaxRenderPixels);  // the frame on the surface
  RenderSize shownSize{};
  std::vector<std::uint32_t> converted;  // the picture, where the surface is not XRGB8888
  std::array<PixelRect, kMaxBands> bands{};
  std::array<SDL_Rect, kMaxBands> updates{};

  std::array<HostEvent, kQueueSize> queue{};
  std::size_t queueHead = 0, queueCount = 0;
  int swallowedScancode = -1;  // the Enter of an Alt+Enter, until it is released
  SDL_Point windowedSize{};     // the window's size before full screen

  std::uint64_t counterOrigin = SDL_GetPerformanceCounter();
  std::uint64_t counterHz = SDL_GetPerformanceFrequency();

  std::optional<RawTerminal> rawTerminal;
  // The X server connection when the window is on X11, else -1. Idling waits on
  // it directly: SDL's own event wait wakes itself by sending an X event to the
  // window from a second connection, and one still on its way when the window is
  // destroyed (as after a close) makes Xlib end the program with exit code 1.
  int x11Connection = -1;

  Impl() {
    const SDL_Point size = DefaultWindowSize();
    window.reset(SDL_CreateWindow("Vostek", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
      ThrowSdlError("The window could not be opened");
    }
    SDL_SetWindowMinimumSize(window.get(), 320, 240);
    renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_TARGETTEXTURE));
    if (!renderer) {
      renderer.reset(SDL_CreateRenderer(window.get(), -1, 0));
    }
    if (!renderer) {
      ThrowSdlError("The window's renderer could not be created");
    }
    SDL_RendererInfo info{};
    const bool haveInfo = SDL_GetRendererInfo(renderer.get(), &info) == 0;
    if (haveInfo && IsSoftwareOpenGl(info) && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
      // The window surface must be X11's own, not another GL emulation of it.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      windowSurface = true;
    } else if (haveInfo && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
      windowSurface = true;  // SDL's software renderer draws into the window surface anyway
    }
    if (windowSurface) {
      renderer.reset();  // the window surface and a renderer exclude each other
    } else if (haveInfo) {
      targetTextures = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
      if (info.max_texture_width > 0) maxTextureWidth = info.max_texture_width;
      if (info.max_texture_height > 0) maxTextureHeight = info.max_texture_height;
      cpuScaling = !targetTextures;
    }
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window.get(), &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
      x11Connection = ConnectionNumber(wm.info.x11.display);
    }
#endif
    SDL_ShowCursor(SDL_DISABLE);  // hidden while over the window
    SDL_StartTextInput();
    Draw();  // black until the first frame
  }

  std::int64_t Now() const {
    const std::uint64_t ticks = SDL_GetPerformanceCounter() - counterOrigin;
    const std::uint64_t seconds = ticks / counterHz;
    const std::uint64_t rest = ticks % counterHz;
    return static_cast<std::int64_t>(seconds * 1000000u + rest * 1000000u / counterHz);
  }

  void Push(const HostEvent& event) {
    if (queueCount == queue.size()) {
      return;  // cannot happen: the queue is drained before the next SDL event is read
    }
    queue[(queueHead + queueCount) % queue.size()] = event;
    ++queueCount;
  }

  void ToggleFullScreen() {
    const Uint32 flags = SDL_GetWindowFlags(window.get());
    const bool full = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (full) {
      SDL_SetWindowFullscreen(window.get(), 0);
      // Asked again: without a window manager the size would stay the desktop's.
      SDL_SetWindowSize(window.get(), windowedSize.x, windowedSize.y);
    } else {
      SDL_GetWindowSize(window.get(), &windowedSize.x, &windowedSize.y);
      SDL_SetWindowFullscreen(window.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    redrawWhole = true;
    Draw();
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: {
        HostEvent event;
        event.type = HostEvent::Type::Quit;
        Push(event);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          redrawWhole = true;
          Draw();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          ShowAgain();
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
        Draw();
        break;
      case SDL_RENDER_DEVICE_RESET:
        frameTexture.reset();
        scaledTexture.reset();
        pictureTexture.reset();
        if (haveFrame) {
          Upload();
        }
        Draw();
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const SDL_Keysym& key = e.key.keysym;
        const bool down = e.type == SDL_KEYDOWN;
        if (down && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
            (key.mod & KMOD_ALT) != 0) {
          if (e.key.repeat == 0) {
            ToggleFullScreen();
          }
          swallowedScancode = key.scancode;
          break;
        }
        if (!down && key.scancode == swallowedScancode) {
          swallowedScancode = -1;
          break;
        }
        HostEvent event;
        event.type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
        event.key = HostKeyOfSdlKey(key.scancode, key.sym, (key.mod & KMOD_NUM) != 0, (key.mod & KMOD_SHIFT) != 0);
        event.physical = key.scancode;
        event.repeat = e.key.repeat != 0;
        Push(event);
        break;
      }
      case SDL_TEXTINPUT: {
        std::array<char32_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> characters{};
        const std::size_t n = DecodeUtf8(std::string_view(e.text.text), characters);
        for (std::size_t i = 0; i < n; ++i) {
          HostEvent event;
          event.type = HostEvent::Type::Text;
          event.character = characters[i];
          Push(event);
        }
        break;
      }
      default:
        break;
    }
  }

  // Sends the last rendered pixels to the frame texture.
  void Upload() {
    if (cpuScaling || windowSurface) {
      return;  // Draw scales the pixels themselves
    }
    if (!frameTexture) {
      frameTexture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           frameSize.width, frameSize.height));
      if (!frameTexture) {
        return;
      }
      SDL_SetTextureScaleMode(frameTexture.get(), SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(frameTexture.get(), nullptr, pixels.data(), frameSize.width * 4);
  }

  // The window lost its picture: shown again as it is, where it is still whole.
  void ShowAgain() {
    if (windowSurface && !redrawWhole && SDL_GetWindowSurface(window.get()) == surface && surface != nullptr &&
        surface->w == surfaceSize.x && surface->h == surfaceSize.y) {
      SDL_UpdateWindowSurface(window.get());
      return;
    }
    redrawWhole = true;
    Draw();
  }

  // Shows the last frame letterboxed at 4:3.
  void Draw() {
    if (windowSurface) {
      DrawOnSurface();
      return;
    }
    SDL_Renderer* r = renderer.get();
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(r, &outW, &outH);
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (haveFrame && cpuScaling && outW > 0 && outH > 0) {
      const SDL_Rect picture = PictureRect(outW, outH);
      if (SDL_Texture* texture = ScaledOnCpu(picture)) {
        SDL_RenderCopy(r, texture, nullptr, &picture);
      }
    } else if (haveFrame && frameTexture && outW > 0 && outH > 0) {
      const SDL_Rect picture = PictureRect(outW, outH);
      SDL_Texture* source = Prescaled(picture);
      SDL_RenderCopy(r, source != nullptr ? source : frameTexture.get(), nullptr, &picture);
    }
    SDL_RenderPresent(r);
  }

  // Brings the window surface up to the last frame: whole after a change of
  // size, else only the bands that differ from the frame it shows.
  void DrawOnSurface() {
    SDL_Surface* s = SDL_GetWindowSurface(window.get());
    if (s == nullptr || s->w <= 0 || s->h <= 0) {
      redrawWhole = true;
      return;
    }
    if (s != surface || s->w != surfaceSize.x || s->h != surfaceSize.y) {
      surface = s;
      surfaceSize = {s->w, s->h};
      redrawWhole = true;
    }
    const bool whole = redrawWhole || !haveFrame || frameSize.width != shownSize.width ||
                       frameSize.height != shownSize.height;
    const SDL_Rect picture = PictureRect(s->w, s->h);
    if (whole) {
      FillBars(*s, picture);
    }
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
      redrawWhole = true;
      return;
    }
    const bool direct = s->format->format == SDL_PIXELFORMAT_XRGB8888;
    std::uint32_t* target = nullptr;
    int targetPitch = 0;  // in pixels
    if (direct) {
      target = static_cast<std::uint32_t*>(s->pixels) + static_cast<std::ptrdiff_t>(picture.y) * (s->pitch / 4) +
               picture.x;
      targetPitch = s->pitch / 4;
    } else {
      const std::size_t size = static_cast<std::size_t>(picture.w) * static_cast<std::size_t>(picture.h);
      if (converted.size() != size) {
        converted.assign(size, 0);
      }
      target = converted.data();
      targetPitch = picture.w;
    }
    std::size_t count = 0;
    if (whole && haveFrame && picture.w > 0 && picture.h > 0) {
      scaler.Scale(pixels.data(), frameSize.width, frameSize.height, target, picture.w, picture.h, targetPitch);
      if (!direct) {
        Convert(*s, picture, PixelRect{0, 0, picture.w, picture.h});
      }
    } else if (!whole && picture.w > 0 && picture.h > 0) {
      const std::size_t n = ChangedBands(shown.data(), pixels.data(), frameSize.width, frameSize.height, bands);
      const auto width = static_cast<std::size_t>(frameSize.width);
      for (std::size_t i = 0; i < n; ++i) {
        const PixelRect& band = bands[i];
        const PixelRect r = scaler.Rescale(pixels.data(), frameSize.width, frameSize.height, target, picture.w,
                                           picture.h, targetPitch, band);
        if (!r.Empty()) {
          if (!direct) {
            Convert(*s, picture, r);
          }
          updates[count++] = SDL_Rect{picture.x + r.x, picture.y + r.y, r.w, r.h};
        }
        const auto from = pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(band.y) * width);
        std::copy(from, from + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(band.h) * width),
                  shown.begin() + (from - pixels.begin()));
      }
    }
    if (SDL_MUSTLOCK(s)) {
      SDL_UnlockSurface(s);
    }
    if (whole) {
      SDL_UpdateWindowSurface(window.get());
      if (haveFrame) {
        const std::size_t all = static_cast<std::size_t>(frameSize.width) * static_cast<std::size_t>(frameSize.height);
        std::copy_n(pixels.begin(), all, shown.begin());
        shownSize = frameSize;
        redrawWhole = false;
      }
    } else if (count > 0) {
      SDL_UpdateWindowSurfaceRects(window.get(), updates.data(), static_cast<int>(count));
    }
  }

  // Black around the picture, or everywhere before the first frame.
  void FillBars(SDL_Surface& s, const SDL_Rect& picture) const {
    const Uint32 black = SDL_MapRGB(s.format, 0, 0, 0);
    if (!haveFrame) {
      SDL_FillRect(&s, nullptr, black);
      return;
    }
    const int right = picture.x + picture.w, bottom = picture.y + picture.h;
    const std::array<SDL_Rect, 4> bars{{{0, 0, s.w, picture.y},
                                        {0, bottom, s.w, s.h - bottom},
                                        {0, picture.y, picture.x, picture.h},
                                        {right, picture.y, s.w - right, picture.h}}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) {
        SDL_FillRect(&s, &bar, black);
      }
    }
  }

  // Copies part `r` of the picture from `converted` into the surface's own format.
  void Convert(SDL_Surface& s, const SDL_Rect& picture, const PixelRect& r) {
    const std::uint32_t* from = converted.data() + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(picture.w) +
                                static_cast<std::size_t>(r.x);
    auto* to = static_cast<std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(picture.y + r.y) * s.pitch +
               static_cast<std::ptrdiff_t>(picture.x + r.x) * s.format->BytesPerPixel;
    SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_XRGB8888, from, picture.w * 4, s.format->format, to, s.pitch);
  }

  // The frame at the picture's size, scaled by the CPU.
  SDL_Texture* ScaledOnCpu(const SDL_Rect& picture) {
    if (!pictureTexture || picture.w != pictureSize.x || picture.h != pictureSize.y) {
      pictureTexture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             picture.w, picture.h));
      pictureSize = {picture.w, picture.h};
      if (!pictureTexture) {
        return nullptr;
      }
      SDL_SetTextureScaleMode(pictureTexture.get(), SDL_ScaleModeNearest);
    }
    void* memory = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(pictureTexture.get(), nullptr, &memory, &pitch) != 0) {
      return nullptr;
    }
    scaler.Scale(pixels.data(), frameSize.width, frameSize.height, static_cast<std::uint32_t*>(memory), picture.w,
                 picture.h, pitch / 4);
    SDL_UnlockTexture(pictureTexture.get());
    return pictureTexture.get();
  }

  // The frame enlarged by whole numbers to at least the picture's size, or null
  // when the renderer cannot draw into textures.
  SDL_Texture* Prescaled(const SDL_Rect& picture) {
    if (!targetTextures) {
      return nullptr;
    }
    const int kx = std::clamp(CeilDiv(picture.w, frameSize.width), 1, std::max(1, maxTextureWidth / frameSize.width));
    const int ky =
        std::clamp(CeilDiv(picture.h, frameSize.height), 1, std::max(1, maxTextureHeight / frameSize.height));
    const SDL_Point size{frameSize.width * kx, frameSize.height * ky};
    if (!scaledTexture || size.x != scaledSize.x || size.y != scaledSize.y) {
      scaledTexture.reset(
          SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y));
      scaledSize = size;
      if (!scaledTexture) {
        return nullptr;
      }
      SDL_SetTextureScaleMode(scaledTexture.get(), SDL_ScaleModeLinear);
    }
    SDL_Renderer* r = renderer.get();
    if (SDL_SetRenderTarget(r, scaledTexture.get()) != 0) {
      return nullptr;
    }
    SDL_RenderCopy(r, frameTexture.get(), nullptr, nullptr);
    SDL_SetRenderTarget(r, nullptr);
    return scaledTexture.get();
  }

  void Present(const FrameView& frame) {
    const RenderSize size = FrameSize(frame);
    if (size.width <= 0 || size.height <= 0 ||
        static_cast<std::int64_t>(size.width) * size.height > kMaxRenderPixels) {
      return;
    }
    RenderFrame(frame, pixels);
    if (size.width != frameSize.width || size.height != frameSize.height) {
      frameTexture.reset();
      scaledTexture.reset();
      frameSize = size;
    }
    haveFrame = true;
    Upload();
    Draw();
  }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>()) {}

SdlHost::~SdlHost() = default;

std::int64_t SdlHost::NowMicros() { return impl_->Now(); }

LocalTime SdlHost::LocalNow() {
  using namespace std::chrono;
  const auto wall = system_clock::now();
  LocalTime result;
  result.atMicros = impl_->Now();
  const auto wholeSeconds = floor<seconds>(wall);
  const std::time_t t = system_clock::to_time_t(wholeSeconds);
  std::tm local{};
  localtime_r(&t, &local);
  const auto subsecond = duration_cast<microseconds>(wall - wholeSeconds).count();
  const int second = std::min(local.tm_sec, 59);  // a leap second counts as the last one
  result.date = CivilDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  result.microsSinceMidnight =
      ((static_cast<std::int64_t>(local.tm_hour) * 60 + local.tm_min) * 60 + second) * 1000000 + subsecond;
  return result;
}

bool SdlHost::NextEvent(HostEvent& event) {
  Impl& s = *impl_;
  while (s.queueCount == 0) {
    SDL_Event e;
    if (SDL_PollEvent(&e) == 0) {
      return false;
    }
    s.Translate(e);
  }
  event = s.queue[s.queueHead];
  s.queueHead = (s.queueHead + 1) % s.queue.size();
  --s.queueCount;
  return true;
}

void SdlHost::IdleUntil(std::int64_t micros) {
  const std::int64_t remaining = micros - impl_->Now();
  if (remaining <= 0) {
    return;
  }
  if (impl_->x11Connection < 0) {
    // SDL waits in whole milliseconds: it takes those, a precise sleep the rest.
    const std::int64_t wholeMs = std::min<std::int64_t>(remaining / 1000, std::numeric_limits<int>::max());
    if (wholeMs > 0 && SDL_WaitEventTimeout(nullptr, static_cast<int>(wholeMs)) == 1) {
      return;
    }
    const std::int64_t rest = micros - impl_->Now();
    if (rest > 0) {
      SleepMicros(rest);
    }
    return;
  }
  // Everything the connection holds is taken in first, so a readable socket is
  // the only news there can be.
  SDL_PumpEvents();
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
    return;
  }
  // To the microsecond: the kernel ends the wait at most the timer slack late.
  const timespec timeout{static_cast<std::time_t>(remaining / 1000000), static_cast<long>(remaining % 1000000) * 1000};
  pollfd connection{impl_->x11Connection, POLLIN, 0};
  ppoll(&connection, 1, &timeout, nullptr);
}

void SdlHost::Present(const FrameView& frame) { impl_->Present(frame); }

void SdlHost::WriteConsole(std::string_view text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;  // the console is gone: nothing sensible to do
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

bool SdlHost::ConsoleInteractive() { return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0; }

bool SdlHost::TakeConsoleKey() {
  if (!impl_->rawTerminal && isatty(STDIN_FILENO) != 0) {
    impl_->rawTerminal.emplace(STDIN_FILENO);
  }
  pollfd in{STDIN_FILENO, POLLIN, 0};
  if (poll(&in, 1, 0) <= 0 || (in.revents & POLLIN) == 0) {
    return false;
  }
  unsigned char byte = 0;
  return read(STDIN_FILENO, &byte, 1) == 1;
}

void SdlHost::ReleaseConsole() { impl_->rawTerminal.reset(); }

}  // namespace vostek
