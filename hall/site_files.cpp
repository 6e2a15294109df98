// The site's files, opened with openat2(RESOLVE_BENEATH): the kernel itself
// refuses every path that would leave the folder, by ".." or by a link.
#include "hall/site_files.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace vostek::hall {

namespace {

// -1 marks a character that is no hex digit; SitePath tests the sign before it combines two
// digits.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A file below `folder`, never outside it; -1 when there is none.
int OpenBeneath(int folder, const std::string& path) {
  open_how how{};
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; Open turns away what is
  // not a regular file afterwards.
  how.flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  // The system call fails on an empty path, so the site's own folder is asked for as ".".
  const std::string relative = path.empty() ? "." : path;
  return static_cast<int>(::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
}

}  // namespace

// Decodes first and splits afterwards, so an escaped dot or slash is judged as what it becomes:
// "/a%2F..%2Fb" turns into "/a/../b" and is refused.
std::optional<std::string> SitePath(std::string_view urlPath) {
  std::string out;
  for (std::size_t i = 0; i < urlPath.size(); ++i) {
    char c = urlPath[i];
    if (c == '%') {
      // Two characters must follow the percent sign: "%41" passes, "%4" at the end does not.
      if (i + 2 >= urlPath.size()) return std::nullopt;
      const int high = Hex(urlPath[i + 1]), low = Hex(urlPath[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // A NUL would end the C string early, and another file than the one checked would be opened.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  // Each part of the path: none may be "..".
  std::string clean;
  std::size_t start = 0;
  // A start equal to the size still gives one last, empty part; after it start is past the size
  // and the loop ends.
  while (start <= out.size()) {
    std::size_t end = out.find('/', start);
    if (end == std::string::npos) end = out.size();
    const std::string_view part(out.data() + start, end - start);
    if (part == "..") return std::nullopt;
    // Empty parts and "." fall away, so "//a/./b/" becomes "a/b". The result has no leading slash,
    // which RESOLVE_BENEATH would refuse as an absolute path.
    if (!part.empty() && part != ".") {
      if (!clean.empty()) clean.push_back('/');
      clean.append(part);
    }
    start = end + 1;
  }
  return clean;
}

// The endings are compared with their case, so "A.PNG" gets the general type at the end.
std::string_view SiteFileType(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes = {{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
  }};
  for (const auto& [ending, type] : kTypes)
    if (name.ends_with(ending)) return type;
  return "application/octet-stream";
}

// An O_PATH descriptor cannot be read; it serves as the starting point for the lookups.
SiteFiles::SiteFiles(const std::filesystem::path& folder)
    : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

std::optional<HttpResponse> SiteFiles::Open(std::string_view urlPath) const {
  std::optional<std::string> path = SitePath(urlPath);
  if (!path || !folder_.Valid()) return std::nullopt;
  UniqueFd file(OpenBeneath(folder_.Get(), *path));
  struct stat st {};
  if (!file.Valid() || ::fstat(file.Get(), &st) != 0) return std::nullopt;
  // A folder is answered by its index.html, and the second fstat makes size and kind those of that
  // file.
  if (S_ISDIR(st.st_mode)) {
    *path += path->empty() ? "index.html" : "/index.html";
    file = UniqueFd(OpenBeneath(folder_.Get(), *path));
    if (!file.Valid() || ::fstat(file.Get(), &st) != 0) return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  HttpResponse r;
  r.type = std::string(SiteFileType(*path));
  // The size is read from the descriptor that is handed on, so both belong to the same file even
  // if the name is replaced meanwhile.
  r.fileSize = static_cast<std::uint64_t>(st.st_size);
  r.file = std::move(file);
  return r;
}

}  // namespace vostek::hall
