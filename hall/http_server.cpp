// The hall's HTTP server on Boost.Beast: one acceptor, one session per
// connection on a strand of its own, a deadline timer per request.
#include "hall/http_server.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/message_generator.hpp>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace vostek::hall {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// What a refused or lingering connection may still send us before it is closed.
constexpr std::size_t kDrainBytes = 1 << 20;
// Close sets this once for the whole drain, and the reads do not renew it, so a client that sends
// slowly cannot stretch it.
constexpr std::chrono::seconds kDrainTime{1};
constexpr int kListenBacklog = 1024;

bool SameLetters(std::string_view a, std::string_view b) {
  // The lengths are compared first because std::equal reads as many characters from b as a has.
  // Setting bit 0x20 makes ASCII capitals equal to their small letters.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

// Connections at once, per address and in all.
class ConnectionCount {
 public:
  ConnectionCount(int total, int perAddress) : total_(total), perAddress_(perAddress) {}
  bool Take(const std::string& address) {
    const std::lock_guard lock(mutex_);
    auto it = byAddress_.find(address);
    // Both limits are checked before anything changes, so a refused connection leaves no entry and
    // needs no Give. The lock is needed because sessions end on any of the server's threads.
    if (open_ >= total_ || (it != byAddress_.end() && it->second >= perAddress_)) return false;
    if (it == byAddress_.end()) it = byAddress_.emplace(address, 0).first;
    ++it->second;
    ++open_;
    return true;
  }
  void Give(const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return;
    --open_;
    // An address leaves the map with its last connection, so the map never has more entries than
    // there are open connections.
    if (--it->second == 0) byAddress_.erase(it);
  }

 private:
  const int total_, perAddress_;
  std::mutex mutex_;
  int open_ = 0;
  std::unordered_map<std::string, int> byAddress_;
};

// Bytes held at once, per address and in all.
class ByteBudget {
 public:
  ByteBudget(std::uint64_t total, std::uint64_t perAddress) : total_(total), perAddress_(perAddress) {}
  bool Take(const std::string& address, std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    std::uint64_t& mine = byAddress_[address];
    if (held_ + bytes > total_ || mine + bytes > perAddress_) {
      // The lookup above made an entry for a new address. When the bytes are refused it is removed
      // again, or refused addresses would pile up in the map.
      if (mine == 0) byAddress_.erase(address);
      return false;
    }
    mine += bytes;
    held_ += bytes;
    return true;
  }
  // The bytes must be the same number that Take was given; the counts are unsigned and would wrap
  // below 0.
  void Give(const std::string& address, std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    const auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return;
    held_ -= bytes;
    it->second -= bytes;
    if (it->second == 0) byAddress_.erase(it);
  }

 private:
  const std::uint64_t total_, perAddress_;
  std::mutex mutex_;
  std::uint64_t held_ = 0;
  std::unordered_map<std::string, std::uint64_t> byAddress_;
};

}  // namespace

struct HttpServerState {
  explicit HttpServerState(const HttpLimits& l)
      : limits(l), count(l.connections, l.perAddress), bodies(l.bodyBytes, l.bodyBytesPerAddress) {}
  HttpLimits limits;
  ConnectionCount count;  // outlive the sessions, which the context destroys
  ByteBudget bodies;
  // Set by Run before the first accept, so each session finds it. The handler belongs to the
  // caller and must live as long as Run.
  HttpHandler* handler = nullptr;
  // Declared before the acceptor and the timer, which are built on it and so must be destroyed
  // first.
  net::io_context ioc;
  tcp::acceptor acceptor{ioc};
  net::steady_timer pause{ioc};  // before accepting again when out of descriptors
};

// The first field of that name wins, letter case ignored. A missing field and an empty one both
// give an empty view, and the view is valid only while this head keeps its strings.
std::string_view HttpHead::Field(std::string_view name) const {
  for (const auto& [key, value] : fields)
    if (SameLetters(key, name)) return value;
  return {};
}

// A session is kept alive by the handlers waiting on it, and by the HttpReply while the hall works
// on an answer. Requests pass through NextRequest, ReadHead, OnHead, perhaps ReadBody, then
// Dispatch; the answer comes back through Answer to Write, which starts the next request or
// closes. All of this runs on the stream's strand, so the members need no lock.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(tcp::socket socket, HttpServerState& s, std::string address)
      : stream_(std::move(socket)), late_(stream_.get_executor()), s_(s), address_(std::move(address)) {}
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;
  // Gives back the connection Accept took for this address, however the session ended.
  ~HttpSession() { s_.count.Give(address_); }

  // Apart from the constructor because shared_from_this works only once a shared_ptr owns the
  // session.
  void Start() { NextRequest(); }

  // From any thread: the answer goes out on the session's strand.
  void Answer(HttpResponse response) {
    net::dispatch(stream_.get_executor(),
                  [self = shared_from_this(), r = std::move(response)]() mutable { self->Write(std::move(r)); });
  }

 private:
  // Waits for the next request's first byte, at most the idle time.
  void NextRequest() {
    bodyShare_.reset();
    // The last read may already have brought the start of the next request. Waiting for more bytes
    // would then stall a client that has sent everything.
    if (buffer_.size() > 0) return ReadHead();
    stream_.expires_after(s_.limits.idleTime);
    stream_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
      self->buffer_.commit(n);
      if (ec || n == 0) return self->Close(false);
      self->ReadHead();
    });
  }

  // From the first byte, the head and the body share one deadline.
  void ReadHead() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(s_.limits.headBytes));
    parser_->body_limit(boost::none);  // the route's limit is set once the head is read
    reading_ = true;
    lateFired_ = false;
    // A timer that has already run out can no longer be cancelled, and its handler may run after
    // the next request has begun. The number lets it see that its own request is over.
    const std::uint64_t request = ++requests_;
    late_.expires_after(s_.limits.requestTime);
    late_.async_wait([self = shared_from_this(), request](beast::error_code ec) {
      if (ec || !self->reading_ || self->requests_ != request) return;
      self->lateFired_ = true;
      beast::error_code ignored;
      // Cancelling makes the pending read fail, and OnReadError then finds lateFired_ set and
      // answers 408.
      self->stream_.socket().cancel(ignored);
    });
    // A backstop only: the timer above ends the request first, and answers.
    stream_.expires_after(s_.limits.requestTime + std::chrono::seconds(1));
    http::async_read_header(stream_, buffer_, *parser_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHead(ec); });
  }

  void OnHead(beast::error_code ec) {
    if (ec) return OnReadError(ec);
    const auto& req = parser_->get();
    if (static_cast<std::size_t>(std::distance(req.begin(), req.end())) > s_.limits.headFields)
      return Refuse(431, "a request has at most " + std::to_string(s_.limits.headFields) + " header fields");
    head_ = {};
    head_.method = std::string(req.method_string());
    const std::string_view target = req.target();
    const std::size_t question = target.find('?');
    // Without a question mark the whole target is the path; "/run?id=7" gives the path "/run" and
    // the query "id=7".
    head_.path = std::string(target.substr(0, question));
    if (question != std::string_view::npos) head_.query = std::string(target.substr(question + 1));
    head_.address = address_;
    for (const auto& field : req) head_.fields.emplace_back(field.name_string(), field.value());
    keepAlive_ = req.keep_alive();
    version_ = req.version();

    // The handler sees the head alone, before any memory is set aside for the body, and either
    // refuses or names the limit for this body.
    HttpAdmission admission = s_.handler->Admit(head_);
    if (admission.refusal) return Write(std::move(*admission.refusal));
    // A declared length is refused here before its body is read. A chunked body declares none and
    // is stopped by the parser's limit while it arrives.
    if (const auto length = parser_->content_length(); length && *length > admission.bodyLimit)
      return Refuse(413, "the body is over its limit of " + std::to_string(admission.bodyLimit) + " bytes");
    parser_->body_limit(admission.bodyLimit);
    if (parser_->is_done()) return Dispatch();
    // A body of unknown length is counted at the most it may become, so the budget holds whatever
    // arrives.
    const std::uint64_t share = parser_->content_length().value_or(admission.bodyLimit);
    if (!s_.bodies.Take(address_, share)) {
      HttpResponse busy;
      busy.status = 503;
      busy.type = "application/json";
      busy.body = "{\"error\":\"the hall takes too many bodies at once; try again in a few seconds\"}\n";
      busy.headers.emplace_back("Retry-After", "5");
      busy.close = true;
      return Write(std::move(busy));
    }
    // The pointer is null, but a shared_ptr runs its deleter all the same when the last copy goes.
    // Dispatch moves it into the request, so the bytes stay counted while the request holds it.
    bodyShare_ =
        std::shared_ptr<void>(nullptr, [&s = s_, address = address_, share](void*) { s.bodies.Give(address, share); });
    if (SameLetters(req[http::field::expect], "100-continue")) {
      // The write only refers to this message, so the handler keeps it alive until the write has
      // ended. The client may hold its body back until it gets this answer.
      auto proceed = std::make_shared<http::response<http::empty_body>>(http::status::continue_, version_);
      http::async_write(stream_, *proceed, [self = shared_from_this(), proceed](beast::error_code e, std::size_t) {
        if (e) return self->OnReadError(e);
        self->ReadBody();
      });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->OnReadError(ec);
      self->Dispatch();
    });
  }

  void OnReadError(beast::error_code ec) {
    // Must be asked first: the deadline's own cancel arrives as operation_aborted, which below
    // counts as a client that has gone and gets no answer.
    if (lateFired_) return Refuse(408, "the request took too long to arrive");
    if (ec == http::error::header_limit)
      return Refuse(431, "a request's head is at most " + std::to_string(s_.limits.headBytes) + " bytes");
    if (ec == http::error::body_limit) return Refuse(413, "the body is over its limit");
    const bool gone = ec == http::error::end_of_stream || ec == net::error::eof || ec == beast::error::timeout ||
                      ec == net::error::connection_reset || ec == net::error::operation_aborted ||
                      ec == http::error::partial_message;
    if (gone) return Close(false);
    Refuse(400, "not a request this server reads");
  }

  // The message goes into the JSON as it stands, so it must hold no quotes, backslashes or control
  // characters. The connection always closes after a refusal.
  void Refuse(int status, const std::string& message) {
    HttpResponse r;
    r.status = status;
    r.type = "application/json";
    r.body = "{\"error\":\"" + message + "\"}\n";
    r.close = true;
    Write(std::move(r));
  }

  void Dispatch() {
    // The request has arrived in full, so its deadline ends here. No timer runs on the stream
    // while the handler works; Write sets the next one.
    reading_ = false;
    late_.cancel();
    stream_.expires_never();
    HttpRequest request{std::move(head_), std::move(parser_->get().body()), std::move(bodyShare_)};
    s_.handler->Handle(std::move(request), HttpReply(shared_from_this()));
  }

  void Write(HttpResponse r) {
    // True when the answer goes out before the body was read, as after a refusal in OnHead. The
    // connection must then close, or the unread body would be taken for the next request.
    const bool bodyLeft = parser_ && !parser_->is_done();
    reading_ = false;
    late_.cancel();
    const bool close = r.close || !keepAlive_ || bodyLeft;
    stream_.expires_after(s_.limits.writeTime);
    const auto written = [self = shared_from_this(), close, bodyLeft](beast::error_code ec, std::size_t) {
      if (ec || close) return self->Close(bodyLeft && !ec);
      self->parser_.reset();
      self->NextRequest();
    };
    if (r.file.Valid() && !r.headOnly) {
      http::response<http::file_body> res{static_cast<http::status>(r.status), version_};
      Fields(res, r, close);
      beast::file file;
      // beast::file closes the descriptor it is given, so the response has to let go of it first.
      file.native_handle(r.file.Release());
      beast::error_code ec;
      res.body().reset(std::move(file), ec);
      if (ec) return Close(false);
      res.prepare_payload();
      beast::async_write(stream_, http::message_generator(std::move(res)), written);
      return;
    }
    http::response<http::string_body> res{static_cast<http::status>(r.status), version_};
    Fields(res, r, close);
    if (r.headOnly) {
      // An answer without its body still states the length the body would have had.
      res.content_length(r.file.Valid() ? r.fileSize : r.body.size());
    } else {
      res.body() = std::move(r.body);
      res.prepare_payload();
    }
    beast::async_write(stream_, http::message_generator(std::move(res)), written);
  }

  template <typename Message>
  static void Fields(Message& res, const HttpResponse& r, bool close) {
    res.set("X-Content-Type-Options", "nosniff");
    res.set("Referrer-Policy", "same-origin");
    if (!r.type.empty()) res.set(http::field::content_type, r.type);
    // These come after the fixed fields and replace one of the same name; a name given twice here
    // keeps its last value.
    for (const auto& [name, value] : r.headers) res.set(name, value);
    res.keep_alive(!close);
  }

  // Ends the connection. `linger`: the client may still be sending a body we
  // did not read; closing at once would reset the connection and lose our
  // answer, so what it sends is read and dropped for a while first.
  void Close(bool linger) {
    reading_ = false;
    late_.cancel();
    beast::error_code ignored;
    if (!linger) {
      stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      stream_.close();
      return;
    }
    // Only the sending side ends, so the client sees the end of the answer while its remaining
    // bytes can still be read.
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    stream_.expires_after(kDrainTime);
    Drain(0);
  }

  void Drain(std::size_t drained) {
    // Dropping the old bytes before each read keeps the buffer small however much the client
    // sends.
    buffer_.consume(buffer_.size());
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this(), drained](beast::error_code ec, std::size_t n) {
                              if (ec || drained + n > kDrainBytes) {
                                self->stream_.close();
                                return;
                              }
                              self->buffer_.commit(n);
                              self->Drain(drained + n);
                            });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::vector_body<std::uint8_t>>> parser_;
  net::steady_timer late_;
  HttpServerState& s_;
  const std::string address_;
  HttpHead head_;
  std::shared_ptr<void> bodyShare_;  // the body being read; given back if it never arrives
  bool reading_ = false;             // a request is being read, and the deadline may end it
  bool lateFired_ = false;           // it did
  std::uint64_t requests_ = 0;
  bool keepAlive_ = true;
  unsigned version_ = 11;
};

void HttpReply::operator()(HttpResponse response) const { session_->Answer(std::move(response)); }

namespace {

void Accept(HttpServerState& s) {
  // Each connection gets a strand of its own, so its handlers never overlap although several
  // threads run the context. One accept waits at a time, and its handler starts the next.
  s.acceptor.async_accept(net::make_strand(s.ioc), [&s](beast::error_code ec, tcp::socket socket) {
    // Stop closes the acceptor, which ends the waiting accept with an error; without this check
    // the error would start the retry timer.
    if (!s.acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors (or memory): the connections that close make room.
      s.pause.expires_after(std::chrono::milliseconds(50));
      s.pause.async_wait([&s](beast::error_code) { Accept(s); });
      return;
    }
    beast::error_code ignored;
    const tcp::endpoint remote = socket.remote_endpoint(ignored);
    std::string address = remote.address().to_string();
    // A client may be gone before its address is read, so that error is checked first and nothing
    // is counted for it. From here the session's destructor gives the count back.
    if (!ignored && s.count.Take(address)) {
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<HttpSession>(std::move(socket), s, std::move(address))->Start();
    } else {
      socket.close(ignored);
    }
    Accept(s);
  });
}

}  // namespace

HttpServer::HttpServer(const HttpLimits& limits) : state_(std::make_unique<HttpServerState>(limits)) {}

HttpServer::~HttpServer() = default;

int HttpServer::Listen(const std::string& host, int port, std::string& error) {
  beast::error_code ec;
  const net::ip::address address = net::ip::make_address(host, ec);
  if (ec) {
    error = host + " is not an IP address";
    return -1;
  }
  const tcp::endpoint at(address, static_cast<unsigned short>(port));
  tcp::acceptor& a = state_->acceptor;
  // The chain stops at the first step that fails, leaving its reason in ec. The message is taken
  // before close, which overwrites ec.
  if (a.open(at.protocol(), ec) || a.set_option(net::socket_base::reuse_address(true), ec) || a.bind(at, ec) ||
      a.listen(kListenBacklog, ec)) {
    error = ec.message();
    a.close(ec);
    return -1;
  }
  // The port is read back from the socket because port 0 lets the system choose one.
  return a.local_endpoint().port();
}

void HttpServer::Run(HttpHandler& handler) {
  state_->handler = &handler;
  // The first accept must be waiting before the context runs, since run returns at once when there
  // is no work.
  Accept(*state_);
  std::vector<std::thread> threads;
  // Counts from 1 because the calling thread runs the context too: with ioThreads at 4, three are
  // started here.
  for (int i = 1; i < state_->limits.ioThreads; ++i) threads.emplace_back([this] { state_->ioc.run(); });
  state_->ioc.run();
  for (std::thread& t : threads) t.join();
}

void HttpServer::Stop() {
  net::post(state_->ioc, [this] {
    beast::error_code ignored;
    state_->acceptor.close(ignored);
    // Makes every run call return without waiting for open connections. Their pending handlers,
    // and the sessions these hold, are destroyed with the context.
    state_->ioc.stop();
  });
}

}  // namespace vostek::hall
