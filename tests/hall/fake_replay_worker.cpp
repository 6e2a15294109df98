// The real replay worker, faulty the first time it is started for a test: with
// VOSTEK_FAKE_FAULT set and the file VOSTEK_FAKE_ONCE not yet there, it makes
// that file, says it is ready, takes one recording and then dies, never
// answers, answers garbage, or answers half and dies. Started again, it works.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "hall/replay_protocol.h"
#include "hall/replay_worker.h"

int main(int argc, char** argv) {
  using namespace vostek::hall;
  const char* fault = std::getenv("VOSTEK_FAKE_FAULT");
  const char* once = std::getenv("VOSTEK_FAKE_ONCE");
  if (fault == nullptr || once == nullptr) return RunReplayWorker(argc, argv);
  const int flag = ::open(once, O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (flag < 0) return RunReplayWorker(argc, argv);
  ::close(flag);
  const std::string mode = fault;
  constexpr Deadline kNever = Deadline::max();
  std::string recording;
  if (WriteMessage(kWorkerSocket, kNever, std::string()) != IoEnd::kDone ||
      ReadMessage(kWorkerSocket, kNever, kLargestWorkerMessage, recording) != IoEnd::kDone)
    return 1;
  if (mode == "dies") ::_exit(3);
  if (mode == "silent") {
    for (;;) ::pause();
  }
  if (mode == "garbage") {
    WriteMessage(kWorkerSocket, kNever, std::string("\x00\x09replayed!\x01\x00\x00\x00", 14));
    for (;;) ::pause();
  }
  if (mode == "half") {
    const std::uint8_t head[] = {100, 0, 0, 0, 0, 1, 2};
    WriteBy(kWorkerSocket, kNever, head);
    ::_exit(3);
  }
  return 2;
}
