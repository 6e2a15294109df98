// Gamepad buttons and sticks turned into the keys the game reads.
#include "backends/sdl/sdl_gamepad.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace vostek {

namespace {

// Physical key ids of the pads' controls, apart from any keyboard scancode.
constexpr int kPadPhysical = 0x10000;
// Each pad gets a block of 32 ids, so the same control on two pads stays two separate keys:
// control 1 is 65537 on pad id 0 and 65569 on pad id 1. A control number must stay below 32 or it
// would run into the next pad's block.
int Physical(SDL_JoystickID id, int control) { return kPadPhysical + static_cast<int>(id) * 32 + control; }
// Above SDL's own button numbers, and shared by the d-pad and the stick, which together hold one
// key per direction.
constexpr int kLeftControl = 30, kRightControl = 31;

HostEvent Key(HostEvent::Type type, HostKey key, int physical) { return {type, key, physical, false, 0}; }

}  // namespace

Gamepads::Gamepads(std::span<const char* const> mappingFiles) {
  for (const char* file : mappingFiles) {
    std::error_code ec;
    // With the error code, a path that cannot be checked counts as missing instead of throwing.
    if (!std::filesystem::exists(file, ec)) continue;
    SDL_GameControllerAddMappingsFromFile(file);  // a file it cannot read leaves the built-in mappings
    break;
  }
  pads_.reserve(8);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

Gamepads::~Gamepads() {
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
}

void Gamepads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // The instance id stays with a pad while device indices shift, so it tells whether the pad is
  // already open; without this test a pad opened by the constructor would be added again by its
  // device event.
  if (id < 0 || Find(id) != nullptr) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  Pad pad;
  pad.controller = controller;
  pad.id = id;
  pads_.push_back(pad);
}

Gamepads::Pad* Gamepads::Find(SDL_JoystickID id) {
  for (Pad& pad : pads_)
    if (pad.id == id) return &pad;
  return nullptr;
}

// Left or Right held from the d-pad or the stick; a change is a key going down
// or up. Both at once (a d-pad rocked over) hold both, as two keys would.
std::size_t Gamepads::Turn(Pad& pad, std::span<HostEvent, kMaxEvents> out) {
  std::size_t n = 0;
  // With d-pad and stick both to the left, letting go of one leaves `left` true, so no key-up is
  // sent until the other lets go too.
  const bool left = pad.dpadLeft || pad.stick < 0, right = pad.dpadRight || pad.stick > 0;
  if (left != pad.left) {
    out[n++] =
        Key(left ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp, HostKey::Left, Physical(pad.id, kLeftControl));
    pad.left = left;
  }
  if (right != pad.right) {
    out[n++] =
        Key(right ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp, HostKey::Right, Physical(pad.id, kRightControl));
    pad.right = right;
  }
  return n;
}

std::size_t Gamepads::Button(Pad& pad, int button, bool down, std::span<HostEvent, kMaxEvents> out) const {
  const auto type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
  const int physical = Physical(pad.id, button);
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      pad.dpadLeft = down;
      return Turn(pad, out);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      pad.dpadRight = down;
      return Turn(pad, out);
    case SDL_CONTROLLER_BUTTON_START:
      out[0] = Key(type, HostKey::Enter, physical);
      return 1;
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_B: {
      bool& held = button == SDL_CONTROLLER_BUTTON_A ? pad.fireDown : pad.noDown;
      // A press during typing gives nothing, and so does its release.
      if (down && textEntry_) return 0;
      // Only a press that was passed on gets a release. Typing that starts between the two does
      // not block the key-up, so the key cannot stay held.
      if (!down && !held) return 0;
      held = down;
      out[0] = Key(type, HostKey::Character, physical);
      if (!down) return 1;
      out[1] = HostEvent{HostEvent::Type::Text, HostKey::Unknown, physical, false,
                         button == SDL_CONTROLLER_BUTTON_A ? U' ' : U'n'};
      return 2;
    }
    default:
      return 0;
  }
}

std::size_t Gamepads::Translate(const SDL_Event& event, std::span<HostEvent, kMaxEvents> out) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index; in the other pad events it is an instance id.
      Open(event.cdevice.which);
      return 0;
    case SDL_CONTROLLERDEVICEREMOVED: {
      // A pad pulled out while a direction was held lets it go.
      Pad* pad = Find(event.cdevice.which);
      if (pad == nullptr) return 0;
      pad->dpadLeft = pad->dpadRight = false;
      pad->stick = 0;
      std::size_t n = Turn(*pad, out);
      // 0 and 1 are SDL's numbers for A and B, so these key-ups carry the same physical ids as the
      // presses. With two from Turn they fill `out` at most exactly.
      for (const auto& [held, button] : {std::pair{pad->fireDown, 0}, std::pair{pad->noDown, 1}}) {
        if (held && n < out.size())
          out[n++] = Key(HostEvent::Type::KeyUp, HostKey::Character, Physical(pad->id, button));
      }
      SDL_GameControllerClose(pad->controller);
      // Erasing moves later pads down, so `pad` must not be used after this.
      pads_.erase(pads_.begin() + (pad - pads_.data()));
      return n;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Pad* pad = Find(event.cbutton.which);
      if (pad == nullptr) return 0;
      return Button(*pad, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, out);
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = Find(event.caxis.which);
      if (pad == nullptr || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) return 0;
      const int v = event.caxis.value;
      // Releases are tested before presses, so one event can swing the stick across: from 1, a
      // value of -20000 gives 0, then -1, and Turn sends Left down and Right up. From 1, a value
      // of 12000 changes nothing, and 9999 lets go.
      if (pad->stick < 0 && v > -kStickRelease) pad->stick = 0;
      if (pad->stick > 0 && v < kStickRelease) pad->stick = 0;
      if (pad->stick == 0 && v <= -kStickPress) pad->stick = -1;
      if (pad->stick == 0 && v >= kStickPress) pad->stick = 1;
      return Turn(*pad, out);
    }
    default:
      return 0;
  }
}

}  // namespace vostek
