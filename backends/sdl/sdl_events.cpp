// From SDL's events to the host's: keys, text, pads, the window's news.

#include "backends/sdl/sdl_events.h"

#include <string_view>

#include "backends/sdl/sdl_keys.h"
#include "platform/host/utf8.h"

namespace vostek {

// Adds at the tail of a ring: the slot wraps past the end of the array, so with 8 slots, head_ 6
// and count_ 3 the event goes into slot 1.
void EventQueue::Push(const HostEvent& event) {
  if (count_ == events_.size()) {
    return;  // cannot happen: the queue is drained before the next SDL event is read
  }
  events_[(head_ + count_) % events_.size()] = event;
  ++count_;
}

// Takes the oldest event first; on an empty queue it returns false and leaves `event` as it was.
bool EventQueue::Pop(HostEvent& event) {
  if (count_ == 0) {
    return false;
  }
  event = events_[head_];
  head_ = (head_ + 1) % events_.size();
  --count_;
  return true;
}

// Reads the window system's news only when marked due or once kPumpMicros have passed. Calls in
// between refresh just the pads, and leave lastMicros_ alone so that they never put off the next
// full pump.
void EventPump::PumpIfDue(std::int64_t now, bool gamepads) {
  if (due_ || now - lastMicros_ >= kPumpMicros) {
    SDL_PumpEvents();
    due_ = false;
    lastMicros_ = now;
  } else if (gamepads && SDL_NumJoysticks() > 0) {
    SDL_GameControllerUpdate();
  }
}

// What the game should hear goes into `queue`, possibly several events for one of SDL's; what the
// host must do itself is returned as the action.
HostAction EventTranslator::Translate(const SDL_Event& e, Gamepads* gamepads, EventQueue& queue) {
  switch (e.type) {
    case SDL_QUIT: {
      HostEvent event;
      event.type = HostEvent::Type::Quit;
      queue.Push(event);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        return HostAction::Redraw;
      }
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
        return HostAction::ShowAgain;
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // For the pause (backends/overlay/pausing_host.h); the game never sees them.
        HostEvent event;
        event.type =
            e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ? HostEvent::Type::FocusLost : HostEvent::Type::FocusGained;
        queue.Push(event);
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      return HostAction::TargetsReset;
    case SDL_RENDER_DEVICE_RESET:
      return HostAction::DeviceReset;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& key = e.key.keysym;
      const bool down = e.type == SDL_KEYDOWN;
      // Auto-repeats of a held Alt+Enter are swallowed too but return None, or the window would
      // flip between modes for as long as the keys are down.
      if (down && (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
          (key.mod & KMOD_ALT) != 0) {
        swallowedScancode_ = key.scancode;
        return e.key.repeat == 0 ? HostAction::ToggleFullScreen : HostAction::None;
      }
      // Matched by scancode without asking for Alt, which may be released before Enter. Otherwise
      // the game would get a KeyUp for a press it never saw.
      if (!down && key.scancode == swallowedScancode_) {
        swallowedScancode_ = -1;
        break;
      }
      if (key.scancode == SDL_SCANCODE_PRINTSCREEN) {  // the host's own key: the game never sees it
        return down && e.key.repeat == 0 ? HostAction::Screenshot : HostAction::None;
      }
      HostEvent event;
      event.type = down ? HostEvent::Type::KeyDown : HostEvent::Type::KeyUp;
      event.key = HostKeyOfSdlKey(key.scancode, key.sym, (key.mod & KMOD_NUM) != 0, (key.mod & KMOD_SHIFT) != 0);
      event.physical = key.scancode;
      event.repeat = e.key.repeat != 0;
      // SDL's text events carry no repeat flag, so the Text events that follow borrow it from the
      // latest key event queued here; a KeyUp clears it.
      keyDownRepeated_ = down && event.repeat;
      queue.Push(event);
      break;
    }
    case SDL_TEXTINPUT: {
      // One slot per byte of SDL's text buffer is enough, since each UTF-8 character takes at
      // least one byte.
      std::array<char32_t, SDL_TEXTINPUTEVENT_TEXT_SIZE> characters{};
      const std::size_t n = DecodeUtf8(std::string_view(e.text.text), characters);
      for (std::size_t i = 0; i < n; ++i) {
        HostEvent event;
        event.type = HostEvent::Type::Text;
        event.character = characters[i];
        event.repeat = keyDownRepeated_;
        queue.Push(event);
      }
      break;
    }
    default:
      if (gamepads != nullptr) {
        std::array<HostEvent, Gamepads::kMaxEvents> keys;
        const std::size_t n = gamepads->Translate(e, keys);
        for (std::size_t i = 0; i < n; ++i) queue.Push(keys[i]);
      }
      break;
  }
  return HostAction::None;
}

}  // namespace vostek
