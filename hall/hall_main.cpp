// vostek-hall: the shared table of the ten best, fed only by runs it replays
// itself. "vostek-hall [OPTIONS]" serves; "vostek-hall hide ID --db URL" hides a
// run, its places and its plays, working on the database directly.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "hall/hall_pages.h"
#include "hall/hall_server.h"
#include "hall/hall_store.h"

namespace {

// Turns the command line into HallSettings, then either hides one run in the store or serves the
// hall. Options are read from left to right as pairs of name and value, and a number is checked
// against its range before it is stored. The first wrong argument ends the program through Wrong,
// before the database is opened or serving starts.
constexpr const char* kUsage =
    "Usage: vostek-hall [OPTIONS]          serve the hall\n"
    "       vostek-hall hide ID [--db URL]  hide a run, its places and its plays\n"
    "Options:\n"
    "  --listen HOST:PORT   where to listen (127.0.0.1:8000; port 0: any free one)\n"
    "  --db URL             sqlite:PATH (sqlite:vostek-hall.db) or postgresql://...\n"
    "  --data DIR           the game's data files (.)\n"
    "  --site DIR           also serve the web game's site from DIR\n"
    "  --public-url URL     the hall's address as visitors use it, for the links its pages give\n"
    "                       (http(s)://HOST[:PORT]; else each request's Host when it is a plain name)\n"
    "  --threads N          I/O threads, each serving many connections (4)\n"
    "  --replays N          replays at once (the number of processors)\n"
    "  --queue N            runs waiting for their replay, an eighth of them from one address (256)\n"
    "  --rate N             submissions a second per client address, 0 for no limit (1)\n"
    "  --burst N            submissions an address may make at once (30)\n"
    "  --timeout SECONDS    for a request from its first byte to the end of its body (10)\n"
    "  --connections N      connections at once (4096)\n"
    "  --per-address N      connections at once from one client address (64)\n"
    "  --keep-unplaced SECONDS  how long the recording of a run without a place is kept (3600)\n"
    "  --scratch DIR        where the replays get their folders (the temporary folder)\n";

// The view is copied because strtod needs a terminated string. The whole text has to be a number:
// "12x" stops at the x and fails, and the empty text is refused by itself, since strtod would stop
// right at its end. Negative numbers and NaN fail the last test. Fractions pass, so callers that
// cast to a whole number cut them off.
bool Number(std::string_view text, double& out) {
  char* end = nullptr;
  const std::string copy(text);
  out = std::strtod(copy.c_str(), &end);
  return !copy.empty() && end && *end == '\0' && out >= 0;
}

// Gives back the exit status, so main can return the call itself: 2 for a wrong command line,
// apart from the 1 of a hide that failed.
int Wrong(const std::string& why) {
  std::fprintf(stderr, "vostek-hall: %s\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vostek::hall::HallSettings s;
  std::string hide;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Taken as a command only in first place. The loop then goes on, so that --db may follow the
    // id.
    if (arg == "hide" && i == 1) {
      if (i + 1 >= argc) return Wrong("hide needs a run id");
      hide = argv[++i];
      continue;
    }
    if (!arg.starts_with("--")) return Wrong("unknown argument " + std::string(arg));
    // From here on each option takes a value, so this one test covers them all; --help has already
    // returned.
    if (i + 1 >= argc) return Wrong(std::string(arg) + " needs a value");
    const std::string value = argv[++i];
    double n = 0;
    if (arg == "--listen") {
      // The last colon parts host from port, so an IPv6 host keeps its own: [::1]:8000 gives the
      // host [::1], brackets included, and port 8000.
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos || !Number(value.substr(colon + 1), n) || n > 65535)
        return Wrong("--listen takes HOST:PORT");
      s.host = value.substr(0, colon);
      s.port = static_cast<int>(n);
    } else if (arg == "--db") {
      s.db = value;
    } else if (arg == "--data") {
      s.data = value;
    } else if (arg == "--site") {
      s.rules.site = value;
    } else if (arg == "--public-url") {
      // Stored as PublicBase gives it back, without a final slash; code that builds links adds its
      // own.
      const std::optional<std::string> base = vostek::hall::PublicBase(value);
      if (!base) return Wrong("--public-url takes http://HOST[:PORT] or https://HOST[:PORT]");
      s.rules.publicUrl = *base;
    } else if (arg == "--scratch") {
      s.scratch = value;
    } else if (arg == "--threads") {
      // The range is tested before the cast, so 0.5 is refused rather than cut to 0, while 2.7
      // passes and becomes 2.
      if (!Number(value, n) || n < 1 || n > 64) return Wrong("--threads takes 1 to 64");
      s.http.ioThreads = static_cast<int>(n);
    } else if (arg == "--queue") {
      if (!Number(value, n) || n < 1 || n > 65536) return Wrong("--queue takes 1 to 65536");
      s.rules.queuedReplays = static_cast<std::size_t>(n);
    } else if (arg == "--connections") {
      if (!Number(value, n) || n < 1 || n > 1000000) return Wrong("--connections takes 1 to 1000000");
      s.http.connections = static_cast<int>(n);
    } else if (arg == "--per-address") {
      if (!Number(value, n) || n < 1 || n > 1000000) return Wrong("--per-address takes 1 to 1000000");
      s.http.perAddress = static_cast<int>(n);
    } else if (arg == "--keep-unplaced") {
      // 0 is allowed here. The upper bound also keeps the cast to whole seconds in range.
      if (!Number(value, n) || n > 1e9) return Wrong("--keep-unplaced takes a number of seconds");
      s.rules.keepUnplaced = std::chrono::seconds(static_cast<long long>(n));
    } else if (arg == "--replays") {
      if (!Number(value, n) || n < 1 || n > 256) return Wrong("--replays takes 1 to 256");
      s.rules.replays = static_cast<int>(n);
    } else if (arg == "--rate") {
      if (!Number(value, n)) return Wrong("--rate takes a number");
      s.rules.ratePerSecond = n;
    } else if (arg == "--burst") {
      if (!Number(value, n) || n < 1) return Wrong("--burst takes a number from 1");
      s.rules.rateBurst = n;
    } else if (arg == "--timeout") {
      if (!Number(value, n) || n < 1 || n > 600) return Wrong("--timeout takes 1 to 600 seconds");
      // Multiplied before the cast, so that a fraction counts: 1.5 becomes 1500 milliseconds.
      s.http.requestTime = std::chrono::milliseconds(static_cast<long long>(n * 1000));
      // A kept connection waits for its next request no longer than a request may take.
      s.http.idleTime = std::min(s.http.idleTime, s.http.requestTime);
    } else {
      return Wrong("unknown option " + std::string(arg));
    }
  }
  // Hiding needs only the database setting; other options given with it are checked but have no
  // effect.
  if (!hide.empty()) {
    try {
      const bool found = vostek::hall::OpenStore(s.db)->Hide(hide);
      // Both formats take exactly one string, so the same argument fits either.
      std::printf(found ? "hidden: %s\n" : "no run %s\n", hide.c_str());
      return found ? 0 : 1;
    } catch (const std::exception& e) {
      // A database error ends with status 1, as an unknown run does; the error goes to stderr, the
      // unknown run to stdout.
      std::fprintf(stderr, "vostek-hall: %s\n", e.what());
      return 1;
    }
  }
  return vostek::hall::Serve(s);
}
