// A replay checks every frame against the recorded run's: the stored recording
// of a round with a catch, its frame hashes changed, cut or lengthened. Each
// change is refused with exit code 2 and names the frame (its number, where it
// fell), and the pictures of the frame that differs are written when asked.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "program/recorded_run.h"
#include "tests/e2e/game_data_fixture.h"

namespace vostek {
namespace {

const std::filesystem::path kStored = VOSTEK_REPLAYS_DIR "/catch.vrec";

Recording Stored() { return test::StoredRecording(kStored); }

class FrameCheck : public test::GameDataFolder {
 protected:
  // Hides the fixture's four-argument version, hence the qualified call inside. Each replay asks
  // for pictures, and what it printed on standard output is checked here, so the tests look only
  // at the exit code and standard error.
  int Play(const Recording& r, std::string& said) {
    std::string out;
    const int code = GameDataFolder::Play(r, said, out, Pictures());
    EXPECT_TRUE(code == 0 || out.empty()) << "a summary printed for a refused replay: " << out;
    return code;
  }
  std::filesystem::path Pictures() const { return folder_.Path() / "pictures"; }
};

TEST_F(FrameCheck, TheFirstFrameThatDiffersIsNamedWithItsPictures) {
  struct Case {
    const char* name;
    // Counted from 0, while the messages and picture names count from 1: 150 here is "frame 151"
    // there.
    std::size_t frame;  // 0 for the first
    const char* place;
  };
  const Recording stored = Stored();
  // Keeps index 150 valid and well apart from the last frame, so the three cases stay distinct.
  ASSERT_GT(stored.frameHashes.size(), 200u);
  const Case cases[] = {
      {"the first frame", 0, "at the title, tick "},
      {"a frame of the round", 150, "in round 1, tick "},
      {"the last frame", stored.frameHashes.size() - 1, "at the results of round 1, tick "},
  };
  for (const Case& c : cases) {
    Recording r = stored;
    // Every hash from this frame on is changed, not just one, so the number in the message shows
    // that the first difference is the one reported. Flipping a bit always gives a different
    // value.
    for (std::size_t i = c.frame; i < r.frameHashes.size(); ++i) r.frameHashes[i] ^= 0x40;
    std::string said;
    EXPECT_EQ(Play(r, said), 2) << c.name;
    const std::string number = std::to_string(c.frame + 1);
    EXPECT_NE(said.find("frame " + number + " (" + c.place), std::string::npos) << c.name << ": " << said;
    EXPECT_NE(said.find("differs from the recorded run's"), std::string::npos) << c.name << ": " << said;
    // The cases share one pictures folder, but their frame numbers differ, so a picture left by an
    // earlier case cannot satisfy a later one.
    EXPECT_TRUE(std::filesystem::exists(Pictures() / ("frame_" + number + "_expected.png"))) << c.name;
    EXPECT_TRUE(std::filesystem::exists(Pictures() / ("frame_" + number + "_actual.png"))) << c.name;
  }
}

TEST_F(FrameCheck, AFrameMoreOrLessThanRecordedIsRefused) {
  const Recording stored = Stored();
  const std::size_t n = stored.frameHashes.size();
  Recording fewer = stored;
  // With n - 1 hashes left, the replay's frame n has nothing to be compared with.
  fewer.frameHashes.pop_back();
  std::string said;
  EXPECT_EQ(Play(fewer, said), 2);
  EXPECT_NE(said.find("frame " + std::to_string(n) + " (at the results of round 1, tick "), std::string::npos) << said;
  EXPECT_NE(said.find("was presented, but the recorded run ended after " + std::to_string(n - 1) + " frames"),
            std::string::npos)
      << said;

  Recording more = stored;
  // The value is arbitrary: the replay ends after n frames and never reaches this entry.
  more.frameHashes.push_back(12345);
  EXPECT_EQ(Play(more, said), 2);
  EXPECT_NE(said.find("the replay ended after " + std::to_string(n) + " frames; the recorded run presented " +
                      std::to_string(n + 1)),
            std::string::npos)
      << said;
}

TEST_F(FrameCheck, ARecordingWithoutItsFramesStillNamesTheFrame) {
  Recording r = Stored();
  // The hashes stay, so the difference is still found; only the expected picture has no source.
  r.frames.clear();
  r.frameHashes[10] ^= 1;
  std::string said;
  EXPECT_EQ(Play(r, said), 2);
  EXPECT_NE(said.find("frame 11 (at the title"), std::string::npos) << said;
  EXPECT_NE(said.find("the recording keeps no frames, so there is no recorded picture"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(Pictures() / "frame_11_actual.png"));
}

}  // namespace
}  // namespace vostek
