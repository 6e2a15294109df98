#pragma once
// The web game's site beside the hall: a file of the site folder by its URL
// path, never one outside it (no "..", no symbolic link out), with its type.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "hall/http_server.h"
#include "platform/unique_fd.h"

namespace vostek::hall {

class SiteFiles {
 public:
  // The folder is opened now; Valid() is false when it is not a folder.
  explicit SiteFiles(const std::filesystem::path& folder);
  bool Valid() const { return folder_.Valid(); }

  // The file `urlPath` names ("/", a folder: its index.html), opened, with its
  // length and type; none when there is no such file in the site.
  std::optional<HttpResponse> Open(std::string_view urlPath) const;

 private:
  UniqueFd folder_;
};

// The path below the site, %-decoded, or none when it cannot name a file there
// (a ".." part, a NUL, a bad escape). "" stands for the site's own folder.
std::optional<std::string> SitePath(std::string_view urlPath);

// The Content-Type for a file's name.
std::string_view SiteFileType(std::string_view name);

}  // namespace vostek::hall
