#pragma once
// The entry point's work: the tables created at start-up, the key-repeat set-up,
// the title, the score table, and the endless cycle of rounds and results.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/assets.h"
#include "platform/display.h"
#include "platform/host/host.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "results/score_table.h"
#include "round/round_state.h"

namespace vostek {

// The key-repeat routine as the program stores it: twenty hexadecimal items.
inline constexpr std::string_view kKeyRepeatCode = " 55,16,1E,06,B8,05,03,B3,00,B7,00,CD,16,07,1F,17,5D,CA,00,00";

// Everything created at start-up that lives for the whole run.
struct GameTables {
  SpriteStore spriteStore{};
  GunTable gunTable{};
  HighScoreTable highScoreTable{};
  // Lines 1 to 10 as the file gave them at start-up: a run whose table differs
  // from them has a result to keep.
  HighScoreTable loadedScoreTable{};
  std::array<std::uint8_t, 22> codeBuffer{};  // 11 words
  PictureBuffer pictureBuffer{};
  RoundState round{};
};

// Start-up step 2: the items of the key-repeat text converted into the buffer.
void InstallKeyRepeatCode(std::string_view code, std::array<std::uint8_t, 22>& buffer);
// Start-up step 5.
void FillGunTable(GunTable& gun);

// True when lines 1 to 10 of the two tables differ.
bool ScoreTableChanged(const HighScoreTable& now, const HighScoreTable& loaded);

// One run of the program on a host: the display, the machine services and the
// tables, created at start-up and kept until the end.
class Game {
 public:
  // `holdLastScreen` false: the run ends without waiting for a key after the
  // farewell or a fatal report (for scripts).
  Game(Host& host, std::filesystem::path folder, bool holdLastScreen = true);
  // The folder is found as the run's first step, so that a failure to find or
  // make it is reported like every other fatal error.
  Game(Host& host, std::function<std::filesystem::path()> findFolder, bool holdLastScreen = true);
  // Plays until the farewell, a closed window or a fatal error; gives the exit
  // code: 0 after the farewell or a closed window, 255 after a fatal error. The
  // farewell, and a fatal report that had no key wait of its own, stay on the
  // screen until a key or a close. A window closed after the table changed saves
  // the table first, as the farewell does.
  int Run();

  Display& GetDisplay() { return display_; }
  Machine& GetMachine() { return machine_; }
  GameTables& Tables() { return *tables_; }
  // Called after every round's play, before its results (a replay's summary).
  void OnRoundEnd(std::function<void(const RoundState&)> observer) { roundEnd_ = std::move(observer); }
  // Called before every round's play (where a replay's frames fell).
  void OnRoundStart(std::function<void()> observer) { roundStart_ = std::move(observer); }

 private:
  void Play();
  void HoldLastScreen();
  Host& host_;
  bool holdLastScreen_;
  Display display_;
  Machine machine_;
  Platform platform_;
  std::unique_ptr<GameTables> tables_;
  std::function<std::filesystem::path()> findFolder_;
  std::function<void(const RoundState&)> roundEnd_;
  std::function<void()> roundStart_;
};

// Game(host, folder, holdLastScreen).Run().
int RunGame(Host& host, const std::filesystem::path& folder, bool holdLastScreen = true);

}  // namespace vostek
