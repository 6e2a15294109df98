#pragma once
// The real-window backend (SDL2): a resizable window showing the display at the
// 4:3 shape of a VGA monitor, sharp and letterboxed; the keyboard as host events;
// the wall clock; and the terminal for console output and the error report's key.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace vostek {

class SdlHost : public Host {
 public:
  // Opens the window "Vostek". Throws std::runtime_error carrying SDL's reason
  // when SDL, the window or its renderer cannot be created.
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  std::int64_t NowMicros() override;
  LocalTime LocalNow() override;
  // Pumps the window's events. Alt+Enter toggles desktop full screen here and is
  // never passed on; expose and resize redraw the last frame.
  bool NextEvent(HostEvent& event) override;
  // Sleeps until then or until the window system has news (on X11 by waiting on
  // its connection), so an idle game costs almost no CPU. The wait is timed to
  // the microsecond (the kernel may add its timer slack, held at 50 us); it
  // never spins.
  void IdleUntil(std::int64_t micros) override;
  // Converts and shows the frame at once (no wait for vertical sync). Drawn on
  // the CPU, only the part of the picture that changed since the last frame is
  // redrawn and sent to the window system.
  void Present(const FrameView& frame) override;
  void WriteConsole(std::string_view text) override;
  bool ConsoleInteractive() override;
  // Takes one byte from standard input without waiting. The first call puts the
  // terminal into key-at-a-time mode without echo; it stays so until
  // ReleaseConsole or the end of the host, so keys pressed between calls are not
  // echoed either.
  bool TakeConsoleKey() override;
  // Gives the terminal its own settings back (also done by the destructor).
  void ReleaseConsole();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// --- Key translation, kept free of a window so that it can be tested. ---

// The HostKey of an SDL key: `scancode` (SDL_Scancode) says where the key is,
// `keycode` (SDL_Keycode) what the layout makes of it. The keypad gives the
// navigation keys when NumLock is off (Shift inverts NumLock, as on a PC) and
// characters when it is on.
HostKey HostKeyOfSdlKey(int scancode, std::int32_t keycode, bool numLock, bool shift);

// A rectangle of pixels: its top-left corner and its size.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Brings a picture to any size as "enlarge by whole numbers with nearest
// filtering to at least that size, then linear filtering down to it" would, but
// computed at the final size in one go: every source pixel becomes an even,
// sharp block, with at most one blended line between neighbours. Used where the
// renderer draws on the CPU. Keeps its tables, and every source row at the final
// width, while the sizes stay the same, so that a changed part of the source can
// be rescaled alone.
class SharpScaler {
 public:
  // Scales all of `src` (rows of `srcWidth` pixels) into `dst` (rows of
  // `dstPitch` pixels).
  void Scale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
             int dstHeight, int dstPitch);
  // Brings `dst`, which holds this scaler's last picture, up to date after the
  // source changed only inside `changed` (source pixels): rescales that part and
  // writes only the destination pixels that depend on it. Returns the rectangle
  // it wrote, empty when no destination pixel depends on the change. With other
  // sizes than the last call it scales everything and returns the whole picture.
  PixelRect Rescale(const std::uint32_t* src, int srcWidth, int srcHeight, std::uint32_t* dst, int dstWidth,
                    int dstHeight, int dstPitch, PixelRect changed);

 private:
  struct Tap {
    int a = 0, b = 0;          // the two source pixels (or rows) that meet here
    std::uint32_t weight = 0;  // share of b, 0 to 255; 0 means a alone
  };
  static void MakeTaps(int n, int m, std::vector<Tap>& taps);
  // The output pixels [begin, end) whose taps read any of source pixels
  // first..last (the run is empty when none does).
  static void Dependents(const std::vector<Tap>& taps, int first, int last, int& begin, int& end);
  // False when a size is not positive. Rebuilds the tables on a size change and
  // then says so in `resized`.
  bool Prepare(int srcWidth, int srcHeight, int dstWidth, int dstHeight, bool& resized);
  // Rescales source rows row0..row1 into lines_ at output columns [x0, x1), then
  // writes the output pixels [x0, x1) x [y0, y1).
  void Run(const std::uint32_t* src, std::uint32_t* dst, int dstPitch, int row0, int row1, int x0, int x1, int y0,
           int y1);

  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> lines_;  // each source row at the final width
  int srcWidth_ = 0, srcHeight_ = 0, dstWidth_ = 0, dstHeight_ = 0;
};

// Where frame `after` differs from frame `before` (both `width` x `height`
// pixels, row after row): bands of consecutive changed rows, each as wide as the
// changed columns of its rows together. Writes at most out.size() bands (the last
// one then reaches to the last changed row) and returns how many.
std::size_t ChangedBands(const std::uint32_t* before, const std::uint32_t* after, int width, int height,
                         std::span<PixelRect> out);

// Decodes UTF-8 text into code points; a malformed sequence gives U+FFFD. Returns
// how many were written (at most out.size()).
std::size_t DecodeUtf8(std::string_view text, std::span<char32_t> out);

}  // namespace vostek
