#pragma once
// The hall's HTTP/1.1 server, event-driven on Boost.Beast and Boost.Asio: a few
// I/O threads serve every connection, so a slow client holds no thread; each
// request has one deadline for its head and body, bounded head size and field
// count, a body limit its route gives, and connections are counted per address
// and in all. The handler answers at once or later from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unique_fd.h"

namespace vostek::hall {

struct HttpLimits {
  int ioThreads = 4;
  std::size_t headBytes = 16 * 1024;  // the request line and every field, 431 beyond
  std::size_t headFields = 100;       // 431 beyond
  // From a request's first byte until its body is whole (408 after it).
  std::chrono::milliseconds requestTime{10000};
  // A connection waiting for its next request (or its first) is closed after this.
  std::chrono::milliseconds idleTime{5000};
  // For an answer to be taken by the client.
  std::chrono::milliseconds writeTime{10000};
  int connections = 4096;  // at once, in all
  int perAddress = 64;     // at once, from one client address
  // Request bodies held at once (being read, or waiting for the handler's
  // work), by the length they announce (the route's limit when chunked): in all
  // and from one address. 503 beyond: memory is bounded whatever strangers send.
  std::uint64_t bodyBytes = 64ull << 20;
  std::uint64_t bodyBytesPerAddress = 8ull << 20;
};

// A request's head, as the handler sees it before its body is read.
struct HttpHead {
  std::string method;   // "GET", "POST", ...
  std::string path;     // the target before "?", as sent (not decoded)
  std::string query;    // after "?", without it
  std::string address;  // the client's address
  std::vector<std::pair<std::string, std::string>> fields;
  // The value of the field `name` (any case), or empty.
  std::string_view Field(std::string_view name) const;
};

struct HttpRequest {
  HttpHead head;
  std::vector<std::uint8_t> body;
  // The body's share of HttpLimits::bodyBytes, given back when the last copy goes.
  std::shared_ptr<void> bodyShare;
};

struct HttpResponse {
  int status = 200;
  std::string type;  // Content-Type; none when empty
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  bool close = false;     // the connection ends after it
  bool headOnly = false;  // the answer to HEAD: the length of the body, not the body
  UniqueFd file;          // when valid, the body is this file's bytes (and `body` is ignored)
  std::uint64_t fileSize = 0;
};

class HttpSession;
struct HttpServerState;

// How a handler answers a request: once, from any thread.
class HttpReply {
 public:
  explicit HttpReply(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}
  void operator()(HttpResponse response) const;

 private:
  std::shared_ptr<HttpSession> session_;
};

// What the handler says of a head: a refusal at once, or the most body it takes.
struct HttpAdmission {
  std::optional<HttpResponse> refusal;
  std::uint64_t bodyLimit = 0;  // 413 beyond
};

class HttpHandler {
 public:
  virtual ~HttpHandler() = default;
  // On an I/O thread: must not wait.
  virtual HttpAdmission Admit(const HttpHead& head) = 0;
  // On an I/O thread: must not wait; slow work goes to threads of the handler's own.
  virtual void Handle(HttpRequest request, HttpReply reply) = 0;
};

class HttpServer {
 public:
  explicit HttpServer(const HttpLimits& limits);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;
  ~HttpServer();

  // Listens on host:port (port 0: any free one), with SO_REUSEADDR so that a
  // restarted hall listens at once. The port, or -1 with `error`.
  int Listen(const std::string& host, int port, std::string& error);
  // Serves on the I/O threads (this one among them) until Stop.
  void Run(HttpHandler& handler);
  // Safe from any thread, also before Run.
  void Stop();

 private:
  std::unique_ptr<HttpServerState> state_;
};

}  // namespace vostek::hall
