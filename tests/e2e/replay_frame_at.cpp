// The picture a recorded run shows at a moment of its own clock, found by a
// headless replay, for the web page's watch player test: the last frame the
// game presented once it has read a clock answer at or past the moment
// (counted from the run's first clock answer) and next waits, having drawn
// what it draws for that moment (the run's last frame for a moment past its
// end), written as a binary PPM of the frame's own size.
// Usage: replay_frame_at RECORDING DATA_DIR MILLISECONDS OUT.ppm
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/pixels/render.h"
#include "backends/recording/recording.h"
#include "backends/recording/replay_host.h"
#include "flow/game_cycle.h"
#include "platform/data_files.h"
#include "program/replay_folder.h"
#include "results/score_table.h"

namespace {

namespace fs = std::filesystem;

// In front of the replay: follows the clock it answers and keeps each frame
// presented, until the game waits after the moment has come.
class MomentProbe : public vostek::HostDecorator {
 public:
  MomentProbe(vostek::Host& replay, std::int64_t momentMicros) : HostDecorator(replay), moment_(momentMicros) {}
  std::int64_t NowMicros() override {
    const std::int64_t now = Inner().NowMicros();
    if (!started_) {
      started_ = true;
      first_ = now;
    }
    if (now - first_ >= moment_) reached_ = true;
    return now;
  }
  void IdleUntil(std::int64_t micros) override {
    if (reached_) done_ = true;
    Inner().IdleUntil(micros);
  }
  void Present(const vostek::FrameView& frame) override {
    if (!done_) {
      size_ = vostek::FrameSize(frame);
      pixels_.resize(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height));
      vostek::RenderFrame(frame, pixels_);
    }
    Inner().Present(frame);
  }
  bool Write(const fs::path& file) const {
    std::ofstream out(file, std::ios::binary);
    out << "P6\n" << size_.width << " " << size_.height << "\n255\n";
    for (const std::uint32_t p : pixels_) {
      const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                           static_cast<char>(p & 0xFF)};
      out.write(rgb, 3);
    }
    return static_cast<bool>(out);
  }

 private:
  std::int64_t moment_;
  bool started_ = false, reached_ = false, done_ = false;
  std::int64_t first_ = 0;
  vostek::RenderSize size_{};
  std::vector<std::uint32_t> pixels_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: replay_frame_at RECORDING DATA_DIR MILLISECONDS OUT.ppm\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const vostek::DecodedRecording decoded = vostek::DecodeRecording(bytes);
  if (!decoded.recording) {
    std::fprintf(stderr, "replay_frame_at: %s\n", decoded.error.c_str());
    return 1;
  }
  const vostek::Recording& r = *decoded.recording;
  const vostek::ScratchFolder scratch("vostek-frame-at-");
  for (const char* name : vostek::kDataFileNames) {
    std::string why;
    if (!vostek::CopyDataFile(fs::path(argv[2]) / name, scratch.Path() / name, why)) {
      std::fprintf(stderr, "replay_frame_at: %s: %s\n", name, why.c_str());
      return 1;
    }
  }
  if (r.scoreFile) {
    std::ofstream scores(scratch.Path() / vostek::kScoreFileName, std::ios::binary);
    scores.write(reinterpret_cast<const char*>(r.scoreFile->data()), static_cast<std::streamsize>(r.scoreFile->size()));
  }
  vostek::ReplayHost replay(r.calls);
  MomentProbe probe(replay, static_cast<std::int64_t>(std::atof(argv[3]) * 1000.0));
  vostek::Game(probe, scratch.Path(), false).Run();
  if (!replay.Finished()) {
    std::fprintf(stderr, "replay_frame_at: the replay did not play the whole run\n");
    return 1;
  }
  return probe.Write(argv[4]) ? 0 : 1;
}
