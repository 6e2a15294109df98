// The hall's client, on cpp-httplib; the answer's places read from its JSON.
#include "program/hall_share.h"

#include <httplib.h>

#include <cstdio>
#include <regex>

namespace vostek {

namespace {

// "http://host:port/base" as the client's origin and the path's start.
bool SplitUrl(const std::string& url, std::string& origin, std::string& base) {
  const std::regex form(R"(^(https?://[^/?#]+)(/[^?#]*)?$)");
  std::smatch m;
  if (!std::regex_match(url, m, form)) return false;
  origin = m[1];
  base = m[2];
  while (!base.empty() && base.back() == '/') base.pop_back();
  return true;
}

std::string Message(const std::string& body) {
  const std::regex error(R"re("error":"((?:[^"\\]|\\.)*)")re");
  std::smatch m;
  return std::regex_search(body, m, error) ? std::string(m[1]) : body.substr(0, 200);
}

}  // namespace

HallAnswer SendToHall(const std::string& url, std::span<const std::uint8_t> recording,
                      std::chrono::milliseconds limit) {
  HallAnswer answer;
  std::string origin, base;
  if (!SplitUrl(url, origin, base)) {
    answer.problem = "not an http:// or https:// address: " + url;
    return answer;
  }
  httplib::Client client(origin);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(limit / 2);
  client.set_read_timeout(limit / 2);
  client.set_write_timeout(limit / 2);
  const std::string body(recording.begin(), recording.end());
  const httplib::Result result = client.Post(base + "/api/runs", body, "application/octet-stream");
  if (!result) {
    answer.problem = "no answer (" + httplib::to_string(result.error()) + ")";
    return answer;
  }
  if (result->status != 200 && result->status != 201) {
    answer.problem = std::to_string(result->status) + ": " + Message(result->body);
    return answer;
  }
  answer.sent = true;
  const std::regex place(R"("place":(\d+))");
  for (auto it = std::sregex_iterator(result->body.begin(), result->body.end(), place); it != std::sregex_iterator();
       ++it)
    answer.places.push_back(std::stoi((*it)[1]));
  return answer;
}

void ShareRun(const std::string& url, std::span<const std::uint8_t> recording) {
  const HallAnswer answer = SendToHall(url, recording);
  if (!answer.sent) {
    std::fprintf(stderr, "vostek: the hall at %s did not take the run: %s\n", url.c_str(), answer.problem.c_str());
    return;
  }
  for (const int place : answer.places) {
    if (place > 0)
      std::printf("Hallen: plads %d af alle\n", place);
    else
      std::printf("Hallen: ingen plads blandt de ti bedste\n");
  }
  std::fflush(stdout);
}

}  // namespace vostek
