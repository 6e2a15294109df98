#pragma once
// The browser backend (emscripten): the frame drawn on the page's canvas, the
// keyboard from the page's key events, performance.now() and Date for the
// clocks, console output to the browser console and the page's console box.
// The page's script (web/page.js) gathers the events and keeps the game
// folder in the browser's storage.
//
// Idling hands the browser's main thread back: the program is built with
// Asyncify, and IdleUntil sleeps on a timer that a key event cuts short.
// While the page is hidden or has lost the focus the page holds the game as a
// machine is suspended: the clock the game sees stands still and no events
// reach it, so a round loses no time to a tab switch.
// A page that goes away is a closed window (a Quit event): the page resumes the
// game at once, so that it saves what a closed window saves before the page
// is gone. The game's cues go to the page with the sound effect that answers
// each, which the page plays through WebAudio.

#include <array>
#include <cstdint>
#include <string_view>

#include "backends/web/canvas_frame.h"
#include "backends/web/text_columns.h"
#include "platform/host/host.h"

namespace vostek {

class WebHost : public Host {
 public:
  WebHost();

  std::int64_t NowMicros() override;
  LocalTime LocalNow() override;
  bool NextEvent(HostEvent& event) override;
  // Gives the main thread back until then or until a key event arrives.
  void IdleUntil(std::int64_t micros) override;
  // Puts the parts that changed, by the display's record of its changes, on
  // the canvas (sized to the frame).
  void Present(const FrameView& frame) override;
  void WriteConsole(std::string_view text) override;
  // There is no terminal: the report never waits for a key.
  bool ConsoleInteractive() override { return false; }
  bool TakeConsoleKey() override { return false; }
  // The canvas keeps the last frame by itself once the program has ended.
  void HoldLastScreen() override {}
  // Writes the game folder to the browser's storage and waits until it is there.
  void FilesChanged() override;
  // Tells the page, which then brings up a phone's own keyboard.
  void SetTextEntry(bool on) override;
  // Tells the page (which makes it known to its tests).
  void SetWaitingForEnter(bool on) override;
  // Hands the help card, the paused mark, the Enter cue, the rat cue and the
  // last screen's hint to the page's script (web/help.js), which shows them
  // over the canvas.
  void ShowOverlay(const HostOverlay& overlay) override;
  // Tells the page, with the effect that answers it (EffectOfCue).
  void Cue(const GameEvent& event) override;

 private:
  CanvasFrame canvas_;                                   // the picture on the canvas
  std::array<int, CanvasFrame::kMaxRects * 4> rects_{};  // the parts to draw, x, y, w, h each
  TextColumns columns_;                                  // as the page was told last
  bool pendingText_ = false;                             // a Character key's Text event comes next
  char32_t pendingCharacter_ = 0;
};

}  // namespace vostek
