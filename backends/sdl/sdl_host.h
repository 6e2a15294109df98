#pragma once
// The real-window backend (SDL2): a resizable window showing the display at the
// 4:3 shape of a VGA monitor, sharp and letterboxed; the keyboard as host events;
// the wall clock; and the terminal for console output and the error report's key.

#include <cstdint>
#include <memory>
#include <string_view>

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
  // never passed on, nor is Print Screen, which saves the picture on view in the
  // pictures folder (screenshot.h); expose and resize redraw the last frame.
  // Gamepads come and go and give keys (sdl_gamepad.h).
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
  // Waits (sleeping) for a new key press or the window's close; the window is
  // redrawn meanwhile and Alt+Enter still toggles full screen. Returns at once on
  // the dummy and offscreen drivers, where nobody can see or press anything.
  void HoldLastScreen() override;
  void WriteConsole(std::string_view text) override;
  bool ConsoleInteractive() override;
  // Takes one byte from standard input without waiting. The first call puts the
  // terminal into key-at-a-time mode without echo; it stays so until the end of
  // the host, so keys pressed between calls are not echoed either.
  bool TakeConsoleKey() override;
  // A gamepad's A and B type nothing while a line is typed.
  void SetTextEntry(bool on) override;
  // Draws the help card, the paused mark or the Enter cue over the picture, in
  // the language of the locale (backends/overlay/help_text.h).
  void ShowOverlay(const HostOverlay& overlay) override;
  // False on the dummy and offscreen drivers, where nobody sees the window.
  static bool Watched();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vostek
