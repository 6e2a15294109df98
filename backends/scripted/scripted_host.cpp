// The scripted host: a virtual clock, scripted keys and the presented frames kept for tests.
#include "backends/scripted/scripted_host.h"

#include <algorithm>

#include "platform/key_codes.h"

namespace vostek {

ScriptedHost::ScriptedHost(CivilDate date, int hours, int minutes, int seconds, int hundredths)
    : date_(date),
      startMicrosSinceMidnight_(((hours * 60LL + minutes) * 60 + seconds) * 1000000 + hundredths * 10000LL) {}

void ScriptedHost::At(std::int64_t micros, const HostEvent& event) {
  Scheduled s{micros, nextOrder_++, event};
  // A new event has the highest order so far, so it goes behind those already set for the same
  // moment.
  auto pos = std::upper_bound(events_.begin(), events_.end(), s, [](const Scheduled& a, const Scheduled& b) {
    return a.micros != b.micros ? a.micros < b.micros : a.order < b.order;
  });
  events_.insert(pos, s);
}

void ScriptedHost::Press(std::int64_t micros, HostKey key, char32_t character, std::int64_t holdMicros) {
  // Physical ids: one per HostKey, and one per character for character keys.
  const int physical = key == HostKey::Character ? 1000 + static_cast<int>(character) : static_cast<int>(key);
  HostEvent down{HostEvent::Type::KeyDown, key, physical, false, 0};
  // The press is scheduled before the text at the same moment, and the order number keeps them so.
  // An 'a' at 1000 with the default hold gives key 1097 down and its text at 1000, then up at
  // 21000.
  At(micros, down);
  if (key == HostKey::Character) {
    HostEvent text{HostEvent::Type::Text, HostKey::Unknown, physical, false, character};
    At(micros, text);
  }
  HostEvent up{HostEvent::Type::KeyUp, key, physical, false, 0};
  At(micros + holdMicros, up);
}

// With the default spacing, "ab" from 0 is pressed at 0 and 60000, and 120000 is returned, ready
// as the start of the next call.
std::int64_t ScriptedHost::Type(std::int64_t micros, std::string_view text, std::int64_t spacing) {
  for (unsigned char c : text) {
    const HostKey key = key::HostKeyTyping(static_cast<char>(c));
    Press(micros, key, key == HostKey::Character ? c : 0);
    micros += spacing;
  }
  return micros;
}

void ScriptedHost::Quit(std::int64_t micros) {
  At(micros, HostEvent{HostEvent::Type::Quit, HostKey::Unknown, 0, false, 0});
}

LocalTime ScriptedHost::LocalNow() {
  // The local time is only asked for at start; later moments follow the virtual clock.
  LocalTime t;
  t.date = date_;
  t.microsSinceMidnight = startMicrosSinceMidnight_ + now_;
  t.atMicros = now_;
  return t;
}

bool ScriptedHost::NextEvent(HostEvent& event) {
  // An event set for exactly now is due. The list is sorted, so a front event still ahead means
  // that none is due.
  if (events_.empty() || events_.front().micros > now_) return false;
  event = events_.front().event;
  events_.erase(events_.begin());
  return true;
}

void ScriptedHost::IdleUntil(std::int64_t micros) {
  // The agent runs before the target is chosen, so an event it adds now can still shorten this
  // idle.
  if (agent_) agent_(now_);
  std::int64_t target = micros;
  // An overdue event counts as due now, so the clock stands still and never runs backwards.
  if (!events_.empty()) target = std::min(target, std::max(now_, events_.front().micros));
  now_ = std::max(now_, target);
  if (now_ > limit_) throw ScriptExhausted{now_};
}

void ScriptedHost::Present(const FrameView& /*frame*/) { ++presents_; }

}  // namespace vostek
