#pragma once
// SDL itself, started for the window (and for gamepads where it can) and quit
// at the end; it refuses to start where no display could show the window.

namespace vostek {

class SdlLibrary {
 public:
  // Throws std::runtime_error when there is no display, or SDL's reason when
  // its video does not start.
  SdlLibrary();
  ~SdlLibrary();
  SdlLibrary(const SdlLibrary&) = delete;
  SdlLibrary& operator=(const SdlLibrary&) = delete;

  // Whether SDL's gamepad part started: gamepads are welcome, not needed.
  bool Gamepads() const { return gamepads_; }

 private:
  bool gamepads_ = false;
};

}  // namespace vostek
