// The browser side of the web host. The page's script keeps a queue of key
// events (window.vostekKeys), wake-up hooks (window.vostekWake, and
// window.vostekWakeNow, which resumes the game before it returns) and the flag
// of a page going away (window.vostekQuit); the functions here read them.
// Everything that waits is an Asyncify import.

#include "backends/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "backends/web/web_keys.h"
#include "platform/codepage.h"

namespace {

// The EM_JS bodies are JavaScript; the C++ formatter keeps off them.
// clang-format off

// Takes the oldest queued key event: writes its KeyboardEvent.code and .key as
// UTF-8 and info[0..2] = type (1 down, 2 up), physical key id, repeat flag.
// Returns false when the queue is empty.
EM_JS(int, vostek_take_key, (char* code, int codeSize, char* key, int keySize, int* info), {
  const queue = window.vostekKeys;
  if (!queue || queue.length === 0) return 0;
  const e = queue.shift();
  stringToUTF8(e.code, code, codeSize);
  stringToUTF8(e.key, key, keySize);
  HEAP32[info >> 2] = e.down ? 1 : 2;
  HEAP32[(info >> 2) + 1] = e.physical;
  HEAP32[(info >> 2) + 2] = e.repeat ? 1 : 0;
  return 1;
});

// Sleeps `ms` milliseconds on a timer, or less when a key event arrives. The
// page calls window.vostekWake when it queues one. While the page holds the
// game (window.vostekPause.held: the page is hidden or has lost the focus)
// there is no timer and keys wake nothing: only the page's resume
// (vostekPause.resume) or a page going away (vostekWakeNow) end the sleep.
// window.vostekWakes counts the sleeps that waited.
EM_JS(void, vostek_sleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    const pause = window.vostekPause;
    const held = !!(pause && pause.held);
    if (!held && window.vostekKeys && window.vostekKeys.length > 0) {
      setTimeout(wakeUp, 0);
      return;
    }
    window.vostekWakes = (window.vostekWakes || 0) + 1;
    let done = false;
    let timer = 0;
    const wake = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      window.vostekWake = null;
      window.vostekWakeNow = null;
      if (pause) pause.resume = null;
      wakeUp();
    };
    if (held) {
      pause.resume = function() { Promise.resolve().then(wake); };
    } else {
      timer = setTimeout(wake, ms);
      window.vostekWake = function() { Promise.resolve().then(wake); };
    }
    window.vostekWakeNow = wake;
  });
});

// The game's clock in milliseconds: performance.now() less the time the page
// held the game (window.vostekPause: `total` of the holds that ended, `since`
// of the one going on), so that the game sees no time pass while it is held.
EM_JS(double, vostek_game_now, (), {
  const now = performance.now();
  const pause = window.vostekPause;
  if (!pause) return now;
  return now - pause.total - (pause.held ? now - pause.since : 0);
});

// True while the page holds the game: no events are delivered.
EM_JS(int, vostek_held, (), {
  return window.vostekPause && window.vostekPause.held ? 1 : 0;
});

// Tells the page whether the game reads a typed line (window.vostekTextEntry).
EM_JS(void, vostek_text_entry, (int on), {
  if (window.vostekTextEntry) window.vostekTextEntry(on !== 0);
});

// True once the page is going away (window.vostekQuit).
EM_JS(int, vostek_quit_requested, (), {
  return window.vostekQuit ? 1 : 0;
});

// Puts the rectangles `rects` (x, y, w, h each) of the RGBA picture on the
// canvas, which takes the picture's size first. Only the changed parts are sent,
// so that the browser repaints no more than that. The ImageData over the
// program's memory is made again only when that memory or the size changes.
// window.vostekPresents counts the presents that drew, window.vostekPuts the
// putImageData calls.
EM_JS(void, vostek_draw, (const std::uint32_t* rgba, int width, int height, const int* rects, int count), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  let image = window.vostekImage;
  if (!image || image.buffer !== HEAPU8.buffer || image.at !== rgba || image.width !== width ||
      image.height !== height) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    image = { buffer: HEAPU8.buffer, at: rgba, width: width, height: height,
              data: new ImageData(bytes, width, height) };
    window.vostekImage = image;
  }
  const g = window.vostekScreen;
  for (let i = 0; i < count; i++) {
    const r = (rects >> 2) + 4 * i;
    g.putImageData(image.data, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
  }
  window.vostekPresents = (window.vostekPresents || 0) + 1;
  window.vostekPuts = (window.vostekPuts || 0) + count;
});

EM_JS(void, vostek_write_console, (const char* text, int length), {
  const s = UTF8ToString(text, length).split(String.fromCharCode(13)).join("");
  if (window.vostekConsole) window.vostekConsole(s);
});

// The local date and time: parts[0..2] = year, month, day; returns the
// milliseconds since local midnight.
EM_JS(double, vostek_local_time, (int* parts), {
  const d = new Date();
  HEAP32[parts >> 2] = d.getFullYear();
  HEAP32[(parts >> 2) + 1] = d.getMonth() + 1;
  HEAP32[(parts >> 2) + 2] = d.getDate();
  const midnight = new Date(d.getFullYear(), d.getMonth(), d.getDate());
  return d.getTime() - midnight.getTime();
});

// Writes the in-memory game folder to IndexedDB and waits for the result: through
// the page's score storage (a quick copy, a merge with other tabs, a failure said
// on the page) where the page has one.
EM_JS(void, vostek_sync_files, (), {
  Asyncify.handleSleep(function(wakeUp) {
    if (window.vostekScoreStorage) {
      window.vostekScoreStorage.store(wakeUp);
      return;
    }
    FS.syncfs(false, function(error) {
      if (error) console.error('Vostek: the score file could not be stored in the browser:', error);
      wakeUp();
    });
  });
});

// clang-format on

}  // namespace

namespace vostek {

WebHost::WebHost() = default;

std::int64_t WebHost::NowMicros() { return static_cast<std::int64_t>(std::floor(vostek_game_now() * 1000.0)); }

LocalTime WebHost::LocalNow() {
  std::array<int, 3> parts{};
  const double ms = vostek_local_time(parts.data());
  LocalTime t;
  t.atMicros = NowMicros();
  t.date = CivilDate{parts[0], parts[1], parts[2]};
  t.microsSinceMidnight = static_cast<std::int64_t>(ms) * 1000;
  return t;
}

bool WebHost::NextEvent(HostEvent& event) {
  if (pendingText_) {
    pendingText_ = false;
    event = HostEvent{};
    event.type = HostEvent::Type::Text;
    event.character = pendingCharacter_;
    return true;
  }
  if (vostek_quit_requested() != 0) {
    event = HostEvent{};
    event.type = HostEvent::Type::Quit;
    return true;
  }
  // A held game is a suspended machine: nothing reaches it until it goes on.
  if (vostek_held() != 0) return false;
  std::array<char, 64> code{};
  std::array<char, 64> key{};
  std::array<int, 3> info{};
  if (vostek_take_key(code.data(), static_cast<int>(code.size()), key.data(), static_cast<int>(key.size()),
                      info.data()) == 0) {
    return false;
  }
  const std::string_view keyText(key.data());
  event = HostEvent{};
  event.type = info[0] == 1 ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
  event.key = HostKeyOfWebKey(std::string_view(code.data()), keyText);
  event.physical = info[1];
  event.repeat = info[2] != 0;
  if (event.type == HostEvent::Type::KeyDown && event.key == HostKey::Character) {
    pendingText_ = true;
    pendingCharacter_ = CharacterOfWebKey(keyText);
  }
  return true;
}

void WebHost::IdleUntil(std::int64_t micros) {
  // A page going away wakes the game once, to read its Quit event now.
  if (vostek_quit_requested() != 0) return;
  // A held game sleeps until the page lets it go on, whatever was due: its
  // clock stands still, so nothing comes due meanwhile.
  if (vostek_held() != 0) {
    vostek_sleep(0.0);
    return;
  }
  const std::int64_t wait = micros - NowMicros();
  if (wait <= 0) return;
  // The browser's timers count whole milliseconds and drop the fraction: a
  // timer of the exact wait would wake the game just before the moment, only
  // for it to sleep again for the rest. Rounded up, one wake-up comes at most a
  // millisecond late.
  vostek_sleep(std::ceil(static_cast<double>(wait) / 1000.0));
}

void WebHost::Present(const FrameView& frame) {
  bool resized = false;
  const std::span<const PixelRect> parts = canvas_.Update(frame, resized);
  if (parts.empty()) return;  // nothing changed
  std::size_t n = 0;
  for (const PixelRect& r : parts) {
    rects_[n++] = r.x, rects_[n++] = r.y, rects_[n++] = r.w, rects_[n++] = r.h;
  }
  const RenderSize size = canvas_.Size();
  vostek_draw(canvas_.Rgba(), size.width, size.height, rects_.data(), static_cast<int>(parts.size()));
}

void WebHost::WriteConsole(std::string_view text) {
  const std::string utf8 = CodePageToUtf8(text);
  vostek_write_console(utf8.data(), static_cast<int>(utf8.size()));
}

void WebHost::FilesChanged() { vostek_sync_files(); }

void WebHost::SetTextEntry(bool on) { vostek_text_entry(on ? 1 : 0); }

}  // namespace vostek
