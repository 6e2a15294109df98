// The hall's client on Boost.Beast (and OpenSSL for https): one deadline over
// the whole exchange; the answer's places read from its JSON.
#include "program/hall_share.h"

#include <netdb.h>
#include <sys/socket.h>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

namespace vostek {

namespace {

namespace net = boost::asio;
namespace ssl = net::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Posts a recording over HTTP or HTTPS and turns the outcome into a HallAnswer, which ShareRun
// prints. SendToHall fixes one deadline, parses the address, has Resolve look the name up on
// another thread, then runs the coroutine Post on an io_context of its own until it ends. Post and
// PostOn mark their progress in a shared Exchange, so that after an error SendToHall can tell a
// hall that was not reached from one that may already hold the run.
constexpr std::size_t kLargestAnswer = 64 * 1024;

struct HallUrl {
  bool tls = false;
  std::string host, port, base;
};

// "http://host[:port][/base]" (or https); none for anything else.
std::optional<HallUrl> ParseUrl(const std::string& url) {
  // The groups are scheme, host (a name or a bracketed IPv6 address), port and path. The whole
  // text must match, so a query, a fragment or a user name before the host is turned down.
  const std::regex form(R"(^(https?)://(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9.-]+)(?::(\d{1,5}))?(/[^?#]*)?$)");
  std::smatch m;
  if (!std::regex_match(url, m, form)) return std::nullopt;
  HallUrl u;
  u.tls = m[1] == "https";
  u.host = m[2];
  // Brackets belong to the URL's syntax, not the address: "[::1]" becomes "::1", the form
  // getaddrinfo takes.
  if (u.host.front() == '[') u.host = u.host.substr(1, u.host.size() - 2);
  u.port = m[3].matched ? std::string(m[3]) : (u.tls ? "443" : "80");
  // Trailing slashes go, since the request path adds its own: "/hall/" becomes "/hall" and the
  // target "/hall/api/runs".
  u.base = m[4];
  while (!u.base.empty() && u.base.back() == '/') u.base.pop_back();
  return u;
}

// The host's addresses, or none when they are not known by `deadline`. A
// lookup cannot be cancelled: one that hangs is left to end on its own thread.
std::vector<tcp::endpoint> Resolve(const HallUrl& url, Clock::time_point deadline, std::string& problem) {
  // Shared between Resolve and its detached thread through a shared_ptr, because after a timeout
  // the thread outlives the call and still writes here. For the same reason the thread takes
  // copies of host and port.
  struct Lookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<tcp::endpoint> found;
    std::string error;
  };
  auto lookup = std::make_shared<Lookup>();
  std::thread([lookup, host = url.host, port = url.port] {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int code = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
    std::vector<tcp::endpoint> found;
    for (const addrinfo* a = list; a; a = a->ai_next) {
      if (a->ai_family != AF_INET && a->ai_family != AF_INET6) continue;
      tcp::endpoint e;
      std::memcpy(e.data(), a->ai_addr, a->ai_addrlen);
      e.resize(a->ai_addrlen);
      found.push_back(e);
    }
    if (list) ::freeaddrinfo(list);
    // Locked only once the lookup is over; held during getaddrinfo, the mutex would keep the
    // waiter past its deadline.
    const std::lock_guard lock(lookup->mutex);
    lookup->found = std::move(found);
    if (code != 0) lookup->error = ::gai_strerror(code);
    lookup->finished = true;
    lookup->done.notify_all();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  // The predicate covers a lookup that finished before the wait began, as well as spurious
  // wakeups.
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    problem = "its name was not found in time";
    return {};
  }
  if (lookup->found.empty()) problem = lookup->error.empty() ? "it has no address" : lookup->error;
  return lookup->found;
}

// The pattern steps over escaped quotes, so an error text holding \" is not cut short; its escapes
// stay as they are. A body without such a field gives its first 200 bytes.
std::string Message(const std::string& body) {
  const std::regex error(R"re("error":"((?:[^"\\]|\\.)*)")re");
  std::smatch m;
  return std::regex_search(body, m, error) ? std::string(m[1]) : body.substr(0, 200);
}

// What the exchange came to: how far it got before an error.
struct Exchange {
  bool connected = false, sent = false;
  beast::error_code error;
  http::response<http::string_body> answer;
};

template <typename Stream>
net::awaitable<void> PostOn(Stream& stream, const http::request<http::vector_body<std::uint8_t>>& request,
                            Exchange& out) {
  co_await http::async_write(stream, request, net::use_awaitable);
  // Set only when the whole request has been written. From here on an error, an answer over the
  // size limit included, counts as NoAnswer, not Unreachable.
  out.sent = true;
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(kLargestAnswer);
  co_await http::async_read(stream, buffer, parser, net::use_awaitable);
  out.answer = parser.release();
}

// The coroutine keeps references to its arguments, so they must live until it ends; SendToHall
// holds them all while io.run() works.
net::awaitable<void> Post(const HallUrl& url, const std::vector<tcp::endpoint>& at, Clock::time_point deadline,
                          const http::request<http::vector_body<std::uint8_t>>& request, Exchange& out) {
  const auto executor = co_await net::this_coro::executor;
  if (!url.tls) {
    beast::tcp_stream stream(executor);
    stream.expires_at(deadline);
    co_await stream.async_connect(at, net::use_awaitable);
    out.connected = true;
    stream.socket().set_option(tcp::no_delay(true));
    co_await PostOn(stream, request, out);
    co_return;
  }
  ssl::context context(ssl::context::tls_client);
  context.set_default_verify_paths();
  context.set_verify_mode(ssl::verify_peer);
  beast::ssl_stream<beast::tcp_stream> stream(executor, context);
  // A valid chain alone would also admit another host's certificate; this ties it to the name in
  // the URL. It must be set before the handshake.
  stream.set_verify_callback(ssl::host_name_verification(url.host));
  SSL_set_tlsext_host_name(stream.native_handle(), url.host.c_str());
  // The timer sits in the TCP layer beneath TLS, so this one deadline bounds the connection, the
  // handshake, the write and the read.
  beast::get_lowest_layer(stream).expires_at(deadline);
  co_await beast::get_lowest_layer(stream).async_connect(at, net::use_awaitable);
  out.connected = true;
  co_await stream.async_handshake(ssl::stream_base::client, net::use_awaitable);
  co_await PostOn(stream, request, out);
}

}  // namespace

HallAnswer SendToHall(const std::string& url, std::span<const std::uint8_t> recording,
                      std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  HallAnswer answer;
  const std::optional<HallUrl> where = ParseUrl(url);
  if (!where) {
    answer.problem = "not an http:// or https:// address: " + url;
    return answer;
  }
  const std::vector<tcp::endpoint> at = Resolve(*where, deadline, answer.problem);
  if (at.empty()) return answer;

  http::request<http::vector_body<std::uint8_t>> request{http::verb::post, where->base + "/api/runs", 11};
  request.set(http::field::host, where->host);
  request.set(http::field::content_type, "application/vnd.vostek.run");
  request.set(http::field::user_agent, "vostek");
  request.body().assign(recording.begin(), recording.end());
  // Sets Content-Length from the body, so it must come after the body is filled.
  request.prepare_payload();

  Exchange exchange;
  net::io_context io;
  // Nothing runs until io.run(). A failure arrives here as an exception pointer and is turned into
  // an error code, so that a timeout can be told from the rest below.
  net::co_spawn(io, Post(*where, at, deadline, request, exchange), [&](const std::exception_ptr& failure) {
    if (!failure) return;
    try {
      std::rethrow_exception(failure);
    } catch (const boost::system::system_error& e) {
      exchange.error = e.code();
    } catch (const std::exception&) {
      exchange.error = net::error::fault;
    }
  });
  io.run();

  // The default 5000 ms becomes "5.000000", cut to "5.0".
  const std::string seconds = std::to_string(std::chrono::duration<double>(limit).count()).substr(0, 3);
  if (exchange.error) {
    const bool late = exchange.error == beast::error::timeout;
    if (exchange.sent) {
      answer.kind = HallAnswer::Kind::NoAnswer;
      answer.problem = late ? "no answer within " + seconds + " s" : "no answer (" + exchange.error.message() + ")";
    } else if (exchange.connected) {
      // The kind stays Unreachable, its starting value, even though a connection was made: the run
      // was not fully sent.
      answer.problem = late ? "the run could not be sent within " + seconds + " s" : exchange.error.message();
    } else {
      answer.problem = late ? "no connection within " + seconds + " s" : exchange.error.message();
    }
    return answer;
  }
  const http::response<http::string_body>& r = exchange.answer;
  const std::string& body = r.body();
  if (r.result_int() != 200 && r.result_int() != 201) {
    answer.kind = HallAnswer::Kind::Refused;
    answer.problem = std::to_string(r.result_int()) + ": " + Message(body);
    return answer;
  }
  answer.kind = HallAnswer::Kind::Taken;
  answer.known = body.find("\"new\":false") != std::string::npos;
  // Matches digits directly after the colon: "place":3 adds 3, while a null adds no entry.
  const std::regex place(R"("place":(\d+))");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), place); it != std::sregex_iterator(); ++it)
    answer.places.push_back(std::stoi((*it)[1]));
  return answer;
}

void ShareRun(const std::string& url, std::span<const std::uint8_t> recording) {
  const HallAnswer answer = SendToHall(url, recording);
  switch (answer.kind) {
    case HallAnswer::Kind::Taken:
      for (const int place : answer.places) {
        if (place > 0)
          std::printf("Hallen: plads %d af alle\n", place);
        else
          std::printf("Hallen: ingen plads blandt de ti bedste\n");
      }
      std::fflush(stdout);
      return;
    case HallAnswer::Kind::Refused:
      std::fprintf(stderr, "vostek: the hall at %s did not take the run: %s\n", url.c_str(), answer.problem.c_str());
      return;
    case HallAnswer::Kind::Unreachable:
      std::fprintf(stderr, "vostek: the hall at %s could not be reached: %s\n", url.c_str(), answer.problem.c_str());
      return;
    case HallAnswer::Kind::NoAnswer:
      std::fprintf(stderr, "vostek: the hall at %s gave %s; it may still take the run: see its table at %s\n",
                   url.c_str(), answer.problem.c_str(), url.c_str());
      return;
  }
}

}  // namespace vostek
