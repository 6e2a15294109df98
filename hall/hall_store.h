#pragma once
// Where the hall keeps its runs and their results: a database, SQLite or
// PostgreSQL. The hall process keeps nothing of its own, so several processes
// may serve one PostgreSQL database. Every method commits before it returns.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "hall/hall_table.h"

namespace vostek::hall {

// The database cannot answer now (down, full, busy): the request may be tried again.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What a round's replay knew of it, kept with its result for the run's page.
struct RoundFacts {
  // False for a result stored before the facts were kept, until its run is
  // replayed (or when that cannot be done: its recording gone or refused).
  bool known = false;
  int hits = 0, shots = 0;
  bool caught = false;       // ended by a ground target at the gun
  int remainingSeconds = 0;  // -1 when its time ran out
  int ticks = 0;             // how long its play lasted, in ticks of the game's clock
  int bonus = 0;             // what its results added to its score
  friend bool operator==(const RoundFacts&, const RoundFacts&) = default;
};

// A result of a run, before it is stored: its round, its line, its play (the
// digest of what that round played, the run's identity) and its facts.
struct NewResult {
  NewResult(int r, std::string l, std::string p, RoundFacts f = {})
      : round(r), line(std::move(l)), play(std::move(p)), facts(f) {}
  int round = 0;
  std::string line;
  std::string play;
  RoundFacts facts;
};

// A stored result of one run, as the run's page shows it.
struct RunResult {
  int round = 0;
  std::string line;
  RoundFacts facts;
  int bestPlace = 0;  // the best place it has held; 0 for none
};
struct StoredRun {
  bool recordingKept = false;
  std::vector<RunResult> results;  // by round
};

// The stored result that holds a play.
struct PlayHolder {
  std::string runId;
  int round = 0;
};

struct AddedRun {
  bool stored = false;  // the run was new: it and the results whose plays were new are stored
  // For each result given, in order: the result that holds its play now (this
  // run's own for those stored now, another's for a play that was there).
  std::vector<PlayHolder> holders;
};

class HallStore {
 public:
  virtual ~HallStore() = default;
  // In one transaction: the results whose plays are not in the hall yet (hidden
  // ones count as there) are stored with the run. A run none of whose plays
  // are new is not stored (unless it has no results at all), nor a run with
  // this id that is there already.
  virtual AddedRun AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
                          const std::vector<NewResult>& results) = 0;
  virtual bool HasRun(const std::string& id) = 0;
  // The recording of a run, while it is kept; `hiddenToo` also of a hidden run.
  virtual std::optional<std::vector<std::uint8_t>> Recording(const std::string& id, bool hiddenToo = false) = 0;
  // The results that can hold a place: the `count` best by score, earlier first
  // among equals, none hidden.
  virtual std::vector<HallResult> Best(int count) = 0;
  // The same among the results whose lines are dated on one of `days`
  // (yyyy-mm-dd, as LineDay gives them; seven at most).
  virtual std::vector<HallResult> BestOn(int count, const std::vector<std::string>& days) = 0;
  // A run and its results, none when it is unknown, hidden or has no result.
  virtual std::optional<StoredRun> Run(const std::string& id) = 0;
  // Hides a run and its results; false when there is no such run.
  virtual bool Hide(const std::string& id) = 0;

  // Marks runs as holding a place: their recordings are kept for good.
  virtual void Keep(const std::vector<std::string>& ids) = 0;
  // The same for the runs of a table's places, and each result's best place
  // becomes its place there when that is better.
  virtual void NotePlaces(const std::vector<HallPlace>& places) = 0;

  // A run's picture (PNG), made once by a replay and kept; none for a hidden run.
  virtual std::optional<std::vector<std::uint8_t>> Picture(const std::string& id) = 0;
  virtual void SetPicture(const std::string& id, const std::vector<std::uint8_t>& png) = 0;
  // Drops the recordings of the runs never kept that came more than `age` ago,
  // and the oldest of them beyond `bytes` in all. Their plays stay known.
  virtual void DropUnkept(std::chrono::seconds age, std::uint64_t bytes) = 0;

  // Runs stored before plays were known, earliest first, at most `count`.
  virtual std::vector<std::string> RunsWithoutPlays(int count) = 0;
  // The plays of a run stored before (round, play); a play that another result
  // holds already makes this one a copy, hidden. Rounds not given get no play.
  virtual void SetPlays(const std::string& id, const std::vector<std::pair<int, std::string>>& plays) = 0;
  // Runs with results stored before their facts were kept, earliest first, at most `count`.
  virtual std::vector<std::string> RunsWithoutFacts(int count) = 0;
  // The facts of a run stored before (round, facts); rounds not given have none to be found.
  virtual void SetFacts(const std::string& id, const std::vector<std::pair<int, RoundFacts>>& facts) = 0;
};

// The first result before `i` with the play of result `i`, or `i` (a run has
// each play once; this guards the store's own index).
inline std::size_t SamePlayBefore(const std::vector<NewResult>& results, std::size_t i) {
  for (std::size_t k = 0; k < i; ++k)
    if (results[k].play == results[i].play) return k;
  return i;
}

// Opens the store `url` names: "sqlite:PATH" (the file made on first use) or
// "postgresql://..." / "postgres://...". Brings its tables to the newest
// version. Throws std::runtime_error with the reason.
std::unique_ptr<HallStore> OpenStore(const std::string& url);

// Made by each kind; the connection is opened and migrated.
std::unique_ptr<HallStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<HallStore> OpenPostgresStore(const std::string& url);

}  // namespace vostek::hall
