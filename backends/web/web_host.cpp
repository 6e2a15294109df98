// The browser side of the web host: the page's key queue, sleeps, clocks,
// canvas and storage through the page's imports (backends/web/page_imports.h).
// Everything that waits is an Asyncify import.

#include "backends/web/web_host.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "backends/sound/effects.h"
#include "backends/web/page_imports.h"
#include "backends/web/web_keys.h"
#include "platform/codepage.h"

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
  const TextColumns columns = ColumnsInUse(frame);
  if (columns != columns_) {
    columns_ = columns;
    vostek_text_columns(columns.first, columns.last);
  }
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

void WebHost::SetWaitingForEnter(bool on) { vostek_waiting_for_enter(on ? 1 : 0); }

void WebHost::Cue(const GameEvent& event) {
  const std::optional<SoundEffect> effect = EffectOfCue(event);
  vostek_cue(static_cast<int>(event.cue), event.kind, effect ? static_cast<int>(*effect) : -1);
}

}  // namespace vostek
