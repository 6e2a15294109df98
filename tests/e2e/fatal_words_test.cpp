// Whole games on the scripted backend that end with a fatal report: the report
// on the console is the game's own, and standard error gets one line in plain
// words that names the file and the folder.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "backends/scripted/scripted_host.h"
#include "flow/game_cycle.h"
#include "platform/game_folder.h"
#include "tests/support/files.h"

namespace vostek {
namespace {

// Each case copies the data files into a fresh folder, spoils one thing there and runs a game on a
// host whose keys were scripted beforehand. The two outputs are then judged apart: the host's
// console for the report, and the captured standard error for the line in words.
const std::filesystem::path kDataDir = VOSTEK_GAME_DATA_DIR;
constexpr std::int64_t kSecond = 1000000;

TEST(FatalWords, EveryReportGetsALineNamingTheFileAndTheFolder) {
  // The skip leaves the test before any copying, since copy_file would throw on an absent source.
  for (const char* name : kDataFileNames)
    if (!std::filesystem::exists(kDataDir / name)) GTEST_SKIP() << "no game data in " << kDataDir;
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> spoil;
    const char* report;  // the start of the console's report line
    const char* file;
    const char* words;
  };
  const auto write = [](const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  };
  const Case cases[] = {
      {"a title strip missing", [](const auto& f) { std::filesystem::remove(f / "VUTTRO2.PIC"); }, "File not found",
       "VUTTRO2.PIC", "is not in the folder"},
      {"the round's sprites cut short", [&](const auto& f) { write(f / "VUTS2.PIC", "\xFD\x01"); }, "Bad file mode",
       "VUTS2.PIC", "is damaged or not the game's own"},
      {"the title palette empty", [&](const auto& f) { write(f / "VUTTRO0.PIC", ""); }, "Input past end of file",
       "VUTTRO0.PIC", "is damaged or not the game's own"},
      {"the score file a folder", [](const auto& f) { std::filesystem::create_directory(f / "vut.HIG"); },
       "Path/File access error", "vut.HIG", "may not be opened or written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    for (const char* name : kDataFileNames) std::filesystem::copy_file(kDataDir / name, folder.Path() / name);
    c.spoil(folder.Path());
    ScriptedHost host{CivilDate{1997, 12, 24}, 20, 0, 0};
    // The Enter takes the game on from the title, so that the case with the round's sprites can
    // get as far as its file.
    host.Press(5 * kSecond, HostKey::Enter);
    host.SetTimeLimit(60 * kSecond);
    ::testing::internal::CaptureStderr();
    const int code = RunGame(host, folder.Path(), false);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 255);
    // Searching backwards from position 0 can match only at 0, so this asks that the console
    // begins with the report. The comparison stops before the address itself.
    EXPECT_EQ(host.Console().rfind(std::string("\r\n") + c.report + " in module VUTS22   at address ", 0), 0u)
        << host.Console();
    const std::string file = "\"" + std::string(c.file) + "\"";
    const std::string where = "\"" + folder.Path().lexically_normal().string() + "\"";
    EXPECT_EQ(said.rfind("vostek: ", 0), 0u) << said;
    EXPECT_NE(said.find(file), std::string::npos) << said;
    EXPECT_NE(said.find(where), std::string::npos) << said;
    EXPECT_NE(said.find(c.words), std::string::npos) << said;
    // The first newline must be the last character. Empty output would pass here, as npos equals 0
    // - 1 in size_t, but the prefix check above has already failed on it.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  }
}

}  // namespace
}  // namespace vostek
