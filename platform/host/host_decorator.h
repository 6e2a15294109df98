#pragma once
// A host in front of another: every call of the door goes on to the host behind
// it, so a decorator overrides only the calls it changes, and a call added to
// the door reaches the host behind every decorator without a change there
// (tests/backends/host_decorator_test.cpp checks that none is dropped).

#include <cstdint>
#include <string_view>

#include "platform/host/host.h"

namespace vostek {

class HostDecorator : public Host {
 public:
  explicit HostDecorator(Host& inner) : inner_(inner) {}

  std::int64_t NowMicros() override { return inner_.NowMicros(); }
  LocalTime LocalNow() override { return inner_.LocalNow(); }
  bool NextEvent(HostEvent& event) override { return inner_.NextEvent(event); }
  void IdleUntil(std::int64_t micros) override { inner_.IdleUntil(micros); }
  void Present(const FrameView& frame) override { inner_.Present(frame); }
  void WriteConsole(std::string_view text) override { inner_.WriteConsole(text); }
  bool ConsoleInteractive() override { return inner_.ConsoleInteractive(); }
  bool TakeConsoleKey() override { return inner_.TakeConsoleKey(); }
  void HoldLastScreen() override { inner_.HoldLastScreen(); }
  void FilesChanged() override { inner_.FilesChanged(); }
  void SetTextEntry(bool typing) override { inner_.SetTextEntry(typing); }
  void SetWaitingForEnter(bool on) override { inner_.SetWaitingForEnter(on); }
  void ShowOverlay(const HostOverlay& overlay) override { inner_.ShowOverlay(overlay); }
  void Cue(const GameEvent& event) override { inner_.Cue(event); }

 protected:
  Host& Inner() const { return inner_; }

 private:
  Host& inner_;
};

}  // namespace vostek
