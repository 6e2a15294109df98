#pragma once
// The whole-game tests' fixtures: a fresh folder holding the game data this
// build made (the test is skipped where there is none), a stored recording read
// back, and a changed recording replayed there with what it said captured.

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/data_files.h"
#include "program/recorded_run.h"
#include "tests/support/files.h"

namespace vostek::test {

inline const std::filesystem::path kGameDataDir = VOSTEK_GAME_DATA_DIR;

// A stored recording, decoded; throws with the reason when it cannot be.
inline Recording StoredRecording(const std::filesystem::path& file) {
  DecodedRecording d = DecodeRecording(ReadBytes(file));
  if (!d.recording) throw std::runtime_error(file.string() + ": " + d.error);
  return *d.recording;
}

class GameDataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kDataFileNames)
      if (!std::filesystem::exists(kGameDataDir / name)) GTEST_SKIP() << "no game data in " << kGameDataDir;
    CopyDataFiles(kGameDataDir, folder_.Path());
  }
  // Replays `r` written into the folder; gives the exit code, with standard
  // error in `said` and standard output in `out`.
  int Play(const Recording& r, std::string& said, std::string& out, const std::filesystem::path& pictures = {}) {
    const auto file = folder_.Path() / "changed.vrec";
    std::string error;
    EXPECT_TRUE(WriteRecording(file, r, error)) << error;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const int code = Replay({file, [this] { return folder_.Path(); }, false, nullptr}, pictures);
    out = ::testing::internal::GetCapturedStdout();
    said = ::testing::internal::GetCapturedStderr();
    return code;
  }
  TempFolder folder_;
};

}  // namespace vostek::test
