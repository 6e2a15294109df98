#pragma once
// The keys of a recorded player told as the web page's watch player shows them:
// each press and release with a label, "Left", "Space" or the character typed.
// Free of the browser, so that the native tests check it.

#include <array>
#include <optional>
#include <string>

#include "platform/host/host.h"

namespace vostek {

struct PlayerKey {
  bool down = false;
  std::string label;  // UTF-8: a key's name, or the character it types
  int physical = 0;   // pairs a press with its release
};

class PlayerKeys {
 public:
  // The key that `event` (as the game takes it) presses or lets go, if any: a
  // character key is told with its Text event, which follows its press.
  std::optional<PlayerKey> Take(const HostEvent& event);

 private:
  static constexpr std::size_t kMaxHeld = 16;
  struct Held {
    int physical = 0;
    std::string label;
  };
  std::array<Held, kMaxHeld> held_{};  // labels of keys down, by physical key
  int pendingCharacter_ = 0;           // the physical key whose character comes next
  void Note(int physical, const std::string& label);
};

// The name the watch player gives a key without a character ("Left", "F2").
std::string_view NameOfHostKey(HostKey key);

}  // namespace vostek
