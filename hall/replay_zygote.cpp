// The zygote: descriptors in over a Unix socket (SCM_RIGHTS), one worker each.
#include "hall/replay_zygote.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace vostek::hall {

namespace {

// One byte carrying one descriptor over a Unix socket (SCM_RIGHTS): the message
// and its control space, laid out as both ends expect.
struct DescriptorMessage {
  // At least one byte of real data goes with the descriptor, so that a received length of 0 can
  // only mean the other end has closed.
  char byte = 0;
  // Aligned as a cmsghdr because the CMSG macros read and write headers straight in this buffer.
  alignas(cmsghdr) char space[CMSG_SPACE(sizeof(int))] = {};
  iovec io{&byte, 1};
  msghdr message{};
  DescriptorMessage() {
    message.msg_iov = &io;
    message.msg_iovlen = 1;
    message.msg_control = space;
    message.msg_controllen = sizeof space;
  }
  // The message points into this very object, so a copy would still refer to the buffers of the
  // first one.
  DescriptorMessage(const DescriptorMessage&) = delete;
  DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

// A stream may deliver the data in pieces: a size of 4 bytes can come as 3 and then 1. False means
// an error or an end before the last byte.
bool ReadExactly(int fd, void* to, std::size_t size) {
  auto* p = static_cast<char*>(to);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A worker: the recording from the socket, replayed, the answer back.
[[noreturn]] void Work(int socket, const DataFiles& data, const std::filesystem::path& scratch,
                       const ReplayLimits& limits, std::size_t largest) {
  ::signal(SIGCHLD, SIG_DFL);  // its own child is waited for
  // The request is the size in the machine's own byte order, as both ends run on one host,
  // followed by that many bytes.
  std::uint32_t size = 0;
  std::vector<std::uint8_t> recording;
  ConfinedReplay answer;
  // The size is checked before the resize, so a worker never allocates more than `largest` for a
  // recording.
  if (!ReadExactly(socket, &size, sizeof size) || size > largest) {
    answer.message = "the recording did not arrive";
  } else {
    recording.resize(size);
    if (ReadExactly(socket, recording.data(), size))
      answer = ReplayConfined(recording, data, scratch, limits);
    else
      answer.message = "the recording did not arrive";
  }
  // Failures are answered too, so Replay can pass on their message. The answer carries no length:
  // the socket closing at the exit marks its end.
  WriteAll(socket, EncodeAnswer(answer));
  ::_exit(0);
}

// Runs in the forked child and never returns. The data files were in memory at the fork, so each
// worker inherits them without reading them again.
[[noreturn]] void Zygote(int control, const DataFiles& data, const std::filesystem::path& scratch,
                         const ReplayLimits& limits, std::size_t largest) {
  ::signal(SIGCHLD, SIG_IGN);  // the workers are reaped by the system
  ::signal(SIGPIPE, SIG_IGN);
  for (;;) {
    // Made anew for each message, since recvmsg overwrites the control length with what it
    // received.
    DescriptorMessage in;
    const ssize_t n = ::recvmsg(control, &in.message, MSG_CMSG_CLOEXEC);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(0);  // the hall has ended
    const cmsghdr* c = CMSG_FIRSTHDR(&in.message);
    // A message without a descriptor has no one to answer, so it is skipped.
    if (c == nullptr || c->cmsg_type != SCM_RIGHTS) continue;
    int socket = -1;
    // The number is a new descriptor in this process, not the one the hall used. It is copied by
    // memcpy since the control data need not be aligned for an int.
    std::memcpy(&socket, CMSG_DATA(c), sizeof socket);
    const pid_t worker = ::fork();
    if (worker == 0) {
      ::close(control);
      Work(socket, data, scratch, limits, largest);
    }
    ::close(socket);  // a failed fork: the hall sees the socket close unanswered
  }
}

}  // namespace

std::unique_ptr<ReplayZygote> ReplayZygote::Start(const DataFiles& data, const std::filesystem::path& scratch,
                                                  const ReplayLimits& limits, std::size_t largestRecording,
                                                  std::string& error) {
  int ends[2];
  // SEQPACKET keeps message boundaries, so each recvmsg gets one request with its own descriptor,
  // even when several are waiting.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    error = std::string("cannot make the replays' socket: ") + std::strerror(errno);
    return nullptr;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    error = std::string("cannot start the replays' process: ") + std::strerror(errno);
    ::close(ends[0]);
    ::close(ends[1]);
    return nullptr;
  }
  // The child must drop the hall's end: while it held a copy itself, its recvmsg would never
  // report that the hall has closed.
  if (pid == 0) {
    ::close(ends[0]);
    Zygote(ends[1], data, scratch, limits, largestRecording);
  }
  ::close(ends[1]);
  return std::unique_ptr<ReplayZygote>(new ReplayZygote(ends[0], pid, limits.wallSeconds));
}

ReplayZygote::~ReplayZygote() {
  ::close(control_);
  // The close above comes first because it is what makes the zygote's recvmsg return 0 and the
  // process exit; waiting before it would not end.
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

// Each call makes its own socket pair, so answers of concurrent replays cannot mix; the control
// socket is all they share.
ConfinedReplay ReplayZygote::Replay(std::span<const std::uint8_t> recording) {
  ConfinedReplay result;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    result.message = std::string("cannot make a socket for the replay: ") + std::strerror(errno);
    return result;
  }
  const int mine = ends[0];
  {
    DescriptorMessage out;
    cmsghdr* c = CMSG_FIRSTHDR(&out.message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &ends[1], sizeof(int));
    // Held for the handing over and not for the replay, so other threads can start theirs
    // meanwhile.
    const std::lock_guard lock(sending_);
    // The message carries its own reference to the descriptor, so this side closes its copy at
    // once. It has to: with that copy open, reading from `mine` would never see the worker's end
    // close.
    const ssize_t sent = ::sendmsg(control_, &out.message, MSG_NOSIGNAL);
    ::close(ends[1]);
    if (sent != 1) {
      ::close(mine);
      result.message = "the replays' process has ended";
      return result;
    }
  }
  const auto size = static_cast<std::uint32_t>(recording.size());
  std::string head(reinterpret_cast<const char*>(&size), sizeof size);
  WriteAll(mine, head);
  WriteAll(mine, std::string(recording.begin(), recording.end()));
  // The worker keeps its own deadline; this one only guards against a lost worker.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds_ + 5);
  std::string answer;
  char buffer[16384];
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    pollfd p{mine, POLLIN, 0};
    if (left <= 0 || (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)) break;
    const ssize_t n = ::read(mine, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // A read of 0 is the normal end, when the worker has exited. The size is tested before the
    // append, so an answer can reach 1,048,576 + 16,384 bytes.
    if (n <= 0 || answer.size() > (1u << 20)) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(mine);
  // Also the outcome when the zygote's fork failed, as its copy of the socket is then closed
  // unanswered.
  if (answer.empty()) {
    result.message = "the replay's worker gave no answer";
    return result;
  }
  return DecodeAnswer(std::move(answer));
}

}  // namespace vostek::hall
