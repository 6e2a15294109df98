// The program's life: start-up, title, the rounds and their results, the farewell, the fatal report.
#include "flow/game_cycle.h"

#include <charconv>
#include <cstdio>
#include <exception>
#include <new>

#include "flow/title_sequence.h"
#include "platform/fatal_error.h"
#include "platform/fatal_words.h"
#include "results/results_screen.h"
#include "round/play_round.h"
#include "round/sprites.h"

namespace vostek {

void InstallKeyRepeatCode(std::string_view code, std::array<std::uint8_t, 22>& buffer) {
  // Twenty comma-separated hexadecimal items; leading blanks of an item are skipped.
  std::size_t pos = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    const std::size_t end = std::min(code.find(',', pos), code.size());
    std::string_view item = code.substr(pos, end - pos);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    unsigned value = 0;
    std::from_chars(item.data(), item.data() + item.size(), value, 16);
    buffer[i] = static_cast<std::uint8_t>(value);
    pos = end + 1;
  }
}

void FillGunTable(GunTable& gun) {
  constexpr std::int16_t x[8] = {0, 137, 143, 150, 150, 150, 150, 148};
  constexpr std::int16_t y[8] = {0, 171, 162, 162, 163, 162, 162, 171};
  for (std::size_t p = 1; p <= 7; ++p) {
    gun.x[p] = x[p];
    gun.y[p] = y[p];
    gun.sprite[p] = sprite::kGun[p];
  }
}

bool ScoreTableChanged(const HighScoreTable& now, const HighScoreTable& loaded) {
  for (std::size_t i = 1; i <= 10; ++i) {
    if (now[i] != loaded[i]) return true;
  }
  return false;
}

Game::Game(Host& host, std::filesystem::path folder, bool holdLastScreen)
    : host_(host),
      holdLastScreen_(holdLastScreen),
      machine_(host, display_),
      platform_{machine_, display_, std::move(folder)} {
  try {
    tables_ = std::make_unique<GameTables>();
  } catch (const std::bad_alloc&) {
    // Reported as the game's error 7 once the run starts.
  }
}

Game::Game(Host& host, std::function<std::filesystem::path()> findFolder, bool holdLastScreen)
    : Game(host, ".", holdLastScreen) {
  findFolder_ = std::move(findFolder);
}

void Game::Play() {
  if (findFolder_) platform_.folder = findFolder_();
  if (!tables_) RaiseFatalError(error::kOutOfMemory);
  GameTables& t = *tables_;
  InstallKeyRepeatCode(kKeyRepeatCode, t.codeBuffer);
  machine_.SetFastKeyRepeat(std::span<const std::uint8_t>(t.codeBuffer.data(), 20));
  RunTitleSequence(platform_, t.pictureBuffer);
  LoadScoreTable(platform_.File(kScoreFileName), t.highScoreTable);
  t.loadedScoreTable = t.highScoreTable;
  host_.FilesChanged();  // the file may have just been created
  FillGunTable(t.gunTable);
  for (;;) {
    if (roundStart_) roundStart_();
    PlayRound(platform_, t.spriteStore, t.gunTable, t.round);
    if (roundEnd_) roundEnd_(t.round);
    ShowResults(platform_, t.round, t.highScoreTable);
  }
}

void Game::HoldLastScreen() {
  machine_.Present();
  if (holdLastScreen_) host_.HoldLastScreen();
}

int Game::Run() {
  bool closed = false;
  FatalError failure;
  try {
    try {
      Play();
      return 0;
    } catch (const ProgramEnd& end) {
      // A name entered just before the close is kept: the table is saved exactly
      // as the farewell saves it, failures included. Unchanged, the file stays
      // as start-up left it.
      closed = end.windowClosed;
      if (closed && tables_ && ScoreTableChanged(tables_->highScoreTable, tables_->loadedScoreTable)) {
        SaveScoreTable(platform_.File(kScoreFileName), tables_->highScoreTable);
        host_.FilesChanged();
      }
      throw;
    }
  } catch (const ProgramEnd& end) {
    if (!end.windowClosed) HoldLastScreen();
    display_.RestoreStartMode();
    return end.code;
  } catch (const FatalError& error) {
    failure = error;
  } catch (const std::exception&) {
    // Whatever else escapes the game (an allocation that failed, a library's
    // error) ends the run the same way, with a numbered report.
    failure = FatalErrorOfException(std::current_exception());
  }
  try {
    // Beside the report, which stays as it always was: what it means, in words.
    std::fputs(FatalWords(failure, platform_.folder, platform_.lastFile).c_str(), stderr);
    ReportFatalError(failure, machine_, display_);
    // Without a key wait of its own (output redirected, as from a desktop
    // menu), the report stays in the window until a key.
    if (!closed && !host_.ConsoleInteractive()) HoldLastScreen();
  } catch (const ProgramEnd&) {
    // The window was closed during the key wait: end at once.
  }
  display_.RestoreStartMode();
  return 255;
}

int RunGame(Host& host, const std::filesystem::path& folder, bool holdLastScreen) {
  return Game(host, folder, holdLastScreen).Run();
}

}  // namespace vostek
