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

#include "backends/pixels/render.h"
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
// page calls window.vostekWake when it queues one.
EM_JS(void, vostek_sleep, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    if (window.vostekKeys && window.vostekKeys.length > 0) {
      setTimeout(wakeUp, 0);
      return;
    }
    let done = false;
    let timer = 0;
    const wake = function() {
      if (done) return;
      done = true;
      clearTimeout(timer);
      window.vostekWake = null;
      window.vostekWakeNow = null;
      wakeUp();
    };
    timer = setTimeout(wake, ms);
    window.vostekWake = function() { Promise.resolve().then(wake); };
    window.vostekWakeNow = wake;
  });
});

// True once the page is going away (window.vostekQuit).
EM_JS(int, vostek_quit_requested, (), {
  return window.vostekQuit ? 1 : 0;
});

// Puts the part (x, y, w, h) of the RGBA picture on the canvas, which takes
// the picture's size first. Only the changed part is sent, so that the browser
// repaints no more than that.
EM_JS(void, vostek_draw, (const std::uint32_t* rgba, int width, int height, int x, int y, int w, int h), {
  const canvas = document.getElementById("screen");
  if (canvas.width !== width || canvas.height !== height) {
    canvas.width = width;
    canvas.height = height;
  }
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  window.vostekScreen.putImageData(new ImageData(bytes, width, height), 0, 0, x, y, w, h);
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

WebHost::WebHost() : pixels_(kMaxRenderPixels), rgba_(kMaxRenderPixels) {}

std::int64_t WebHost::NowMicros() { return static_cast<std::int64_t>(std::floor(emscripten_get_now() * 1000.0)); }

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
  const std::int64_t wait = micros - NowMicros();
  // A page going away wakes the game once, to read its Quit event now.
  if (wait <= 0 || vostek_quit_requested() != 0) return;
  vostek_sleep(static_cast<double>(wait) / 1000.0);
}

void WebHost::Present(const FrameView& frame) {
  const RenderSize size = FrameSize(frame);
  const auto count = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  RenderFrame(frame, std::span<std::uint32_t>(pixels_.data(), count));
  const bool resized = size.width != shownSize_.width || size.height != shownSize_.height;
  // XRGB as a number to R, G, B, A in memory order, noting the rectangle that
  // differs from the picture on the canvas.
  int left = size.width, right = -1, top = size.height, bottom = -1;
  for (int row = 0; row < size.height; ++row) {
    const std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(size.width);
    for (int col = 0; col < size.width; ++col) {
      const std::uint32_t p = pixels_[start + static_cast<std::size_t>(col)];
      const std::uint32_t q = ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16) | 0xFF000000u;
      std::uint32_t& shown = rgba_[start + static_cast<std::size_t>(col)];
      if (q != shown) {
        shown = q;
        left = std::min(left, col);
        right = std::max(right, col);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
  }
  if (resized) {
    left = 0, top = 0, right = size.width - 1, bottom = size.height - 1;
    shownSize_ = size;
  }
  if (right < 0) return;  // nothing changed
  vostek_draw(rgba_.data(), size.width, size.height, left, top, right - left + 1, bottom - top + 1);
}

void WebHost::WriteConsole(std::string_view text) {
  const std::string utf8 = CodePageToUtf8(text);
  vostek_write_console(utf8.data(), static_cast<int>(utf8.size()));
}

void WebHost::FilesChanged() { vostek_sync_files(); }

}  // namespace vostek
