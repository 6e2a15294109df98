#pragma once
// Gamepads (SDL GameController) as keys: the d-pad and the left stick turn the
// gun (Left and Right held down and let go, so the game's own key repeat applies
// while they are held), the south button (A) fires (Space), Start is Enter and
// the east button (B) is N. Pads may come and go at any time. While the game
// reads a typed line (the name for the table), A and B type nothing: the name is
// typed on the keyboard.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/host/host.h"

namespace vostek {

// The stick's dead zone: a direction counts once the stick is pushed past
// kStickPress, and stops only when it comes back inside kStickRelease, so a
// stick held near the edge does not flicker between held and let go.
inline constexpr int kStickPress = 16000;  // of 32767, about half way
inline constexpr int kStickRelease = 10000;

class Gamepads {
 public:
  // Needs SDL's game controller subsystem. Reads SDL's mapping database for more
  // pads from the first of `mappingFiles` that exists, and opens the pads
  // already plugged in (they also arrive as added-device events, which are
  // then ignored).
  explicit Gamepads(std::span<const char* const> mappingFiles = kDebianMappingFiles);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // The key events that one SDL event means, at most kMaxEvents; 0 for events
  // that are not a pad's. Never allocates after the pads are open.
  static constexpr std::size_t kMaxEvents = 4;
  std::size_t Translate(const SDL_Event& event, std::span<HostEvent, kMaxEvents> out);

  void SetTextEntry(bool on) { textEntry_ = on; }
  std::size_t Connected() const { return pads_.size(); }

  static constexpr std::array<const char*, 2> kDebianMappingFiles = {"/usr/share/sdl2/gamecontrollerdb.txt",
                                                                     "/usr/share/games/sdl2/gamecontrollerdb.txt"};

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    bool dpadLeft = false, dpadRight = false;
    int stick = 0;                          // -1 left, 0, 1 right
    bool left = false, right = false;       // what the game was told is held
    bool fireDown = false, noDown = false;  // A and B pressed while typing was allowed
  };
  void Open(int deviceIndex);
  Pad* Find(SDL_JoystickID id);
  static std::size_t Turn(Pad& pad, std::span<HostEvent, kMaxEvents> out);
  std::size_t Button(Pad& pad, int button, bool down, std::span<HostEvent, kMaxEvents> out) const;

  std::vector<Pad> pads_;
  bool textEntry_ = false;
};

}  // namespace vostek
