// The hall's store in PostgreSQL: one connection per store, every statement
// prepared on it, versioned migrations under an advisory lock (several hall
// processes may start at once). A lost connection is made again at the next call.
#include <array>
#include <pqxx/pqxx>

#include "hall/hall_store.h"

namespace vostek::hall {

namespace {

// Keeps the hall's runs, round results, plays, facts and pictures in PostgreSQL. Do is the path of
// every call: it opens a connection when there is none, runs Migrate and then Prepare on it, and
// hands it to the method's step, which does its work in one transaction of its own. Reads leave
// hidden rows out through their SQL, except where a statement says otherwise. The array below is
// the schema's history: the step at index v brings a database to version v + 1, so new steps go at
// the end and those already applied somewhere stay as they are.
constexpr std::array<const char*, 3> kMigrations = {
    R"(CREATE TABLE runs (
         id TEXT PRIMARY KEY,
         recording BYTEA NOT NULL,
         received TIMESTAMPTZ NOT NULL DEFAULT now(),
         hidden BOOLEAN NOT NULL DEFAULT false);
       CREATE TABLE results (
         seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
         run_id TEXT NOT NULL REFERENCES runs (id),
         round INTEGER NOT NULL,
         line BYTEA NOT NULL,
         score INTEGER NOT NULL,
         hidden BOOLEAN NOT NULL DEFAULT false,
         UNIQUE (run_id, round));
       CREATE INDEX results_best ON results (score DESC, seq) WHERE NOT hidden;)",
    // As the SQLite store's second step: each play once, recordings of runs
    // that never held a place dropped after a while.
    R"(ALTER TABLE results ADD COLUMN play TEXT;
       ALTER TABLE runs ADD COLUMN kept BOOLEAN NOT NULL DEFAULT false,
                        ADD COLUMN size BIGINT NOT NULL DEFAULT 0;
       UPDATE runs SET size = length(recording),
                       kept = EXISTS (SELECT 1 FROM results WHERE results.run_id = runs.id);
       CREATE TABLE plays (
         play TEXT PRIMARY KEY,
         run_id TEXT NOT NULL REFERENCES runs (id),
         round INTEGER NOT NULL);
       CREATE INDEX runs_unkept ON runs (received) WHERE NOT kept AND size > 0;
       CREATE INDEX results_unplayed ON results (seq) WHERE play IS NULL;)",
    // As the SQLite store's third step: each round's facts, best place and
    // day, and each run's picture.
    R"(ALTER TABLE results ADD COLUMN facts SMALLINT NOT NULL DEFAULT 0,
                           ADD COLUMN hits INTEGER NOT NULL DEFAULT 0,
                           ADD COLUMN shots INTEGER NOT NULL DEFAULT 0,
                           ADD COLUMN caught BOOLEAN NOT NULL DEFAULT false,
                           ADD COLUMN remaining INTEGER NOT NULL DEFAULT 0,
                           ADD COLUMN ticks INTEGER NOT NULL DEFAULT 0,
                           ADD COLUMN bonus INTEGER NOT NULL DEFAULT 0,
                           ADD COLUMN best_place INTEGER,
                           ADD COLUMN day TEXT NOT NULL DEFAULT '';
       UPDATE results SET day = encode(substring(line from 21 for 4), 'escape') || '-' ||
                                encode(substring(line from 18 for 2), 'escape') || '-' ||
                                encode(substring(line from 15 for 2), 'escape');
       CREATE INDEX results_day ON results (day, score DESC, seq) WHERE NOT hidden;
       CREATE INDEX results_unknown ON results (seq) WHERE facts = 0;
       CREATE TABLE pictures (
         run_id TEXT PRIMARY KEY REFERENCES runs (id),
         png BYTEA NOT NULL);)",
};

// Any number, the same in every hall process: migrations run one at a time.
constexpr long kMigrationLock = 0x766f7374;

// Tells a failure worth another connection from one that would come back. The first two characters
// of an SQLSTATE are its class: "40001", a serialization failure, matches "40", while "23503", a
// broken foreign key, matches nothing here and becomes a plain runtime_error in Do.
bool Transient(const pqxx::sql_error& e) {
  const std::string& state = e.sqlstate();
  // Connection, resources, operator intervention, serialization.
  return state.starts_with("08") || state.starts_with("53") || state.starts_with("57") || state.starts_with("40");
}

// Brings the schema up to date in a single transaction, so a step that fails leaves neither half a
// table nor a version row behind. It runs on every new connection and changes nothing when the
// schema is current.
void Migrate(pqxx::connection& c) {
  pqxx::work w(c);
  // Taken before the version is read: a second process waits here until the first commits, then
  // reads the new version and skips the steps already done. The lock goes with the transaction, so
  // no unlock is needed.
  w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
  w.exec0("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
  const pqxx::row r = w.exec1("SELECT coalesce(max(version), 0) FROM hall_schema");
  const auto version = r[0].as<std::size_t>();
  if (version > kMigrations.size())
    throw std::runtime_error("the database is of a newer hall (schema version " + std::to_string(version) + ")");
  // The version is also the index of the next step. With version 1 stored, the loop runs
  // kMigrations[1] and kMigrations[2] and inserts rows 2 and 3; at version 3 it does not run.
  for (std::size_t v = version; v < kMigrations.size(); ++v) {
    w.exec0(kMigrations[v]);
    w.exec0("INSERT INTO hall_schema (version) VALUES (" + std::to_string(v + 1) + ")");
  }
  w.commit();
}

// The best among one day's results, for each of the week's days in turn: each
// day is a short range of its own index.
std::string BestOnSql() {
  std::string sql = "SELECT run_id, round, line, seq FROM (";
  for (int i = 1; i <= 7; ++i) {
    // UNION ALL keeps duplicates, so a day given twice would bring its results twice.
    if (i > 1) sql += " UNION ALL ";
    // The parentheses give each day its own ORDER BY and LIMIT. $8 is used here and again outside:
    // with a count of 10, at most 70 rows reach the last sort, which cuts them to 10. The score is
    // selected only for that sort.
    sql += "(SELECT run_id, round, line, seq, score FROM results WHERE NOT hidden AND day = $" + std::to_string(i) +
           " ORDER BY score DESC, seq LIMIT $8)";
  }
  return sql + ") AS week ORDER BY score DESC, seq LIMIT $8";
}

// Reads seven columns in a row, starting at `first`, in the order facts, hits, shots, caught,
// remaining, ticks, bonus; a query that feeds it must keep that order.
RoundFacts FactsOf(const pqxx::row& row, int first) {
  RoundFacts f;
  // The facts column has three states: 0 not worked out yet, 1 known, 2 looked at but not known.
  // Readers see 0 and 2 alike as unknown.
  f.known = row[first].as<int>() == 1;
  f.hits = row[first + 1].as<int>();
  f.shots = row[first + 2].as<int>();
  f.caught = row[first + 3].as<bool>();
  f.remainingSeconds = row[first + 4].as<int>();
  f.ticks = row[first + 5].as<int>();
  f.bonus = row[first + 6].as<int>();
  return f;
}

// Prepared statements live and die with their connection, so each new one needs them all. The
// schema must be current first, since PostgreSQL checks tables and columns when it prepares.
void Prepare(pqxx::connection& c) {
  c.prepare("add_run", "INSERT INTO runs (id, recording, size) VALUES ($1, $2, $3) ON CONFLICT (id) DO NOTHING");
  c.prepare("add_result",
            "INSERT INTO results (run_id, round, line, score, play, facts, hits, shots, caught, remaining, ticks, "
            "bonus, day) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)");
  // Without ON CONFLICT on purpose of its caller: a play stored meanwhile by another process must
  // raise unique_violation, which AddRun turns into a second try.
  c.prepare("add_play", "INSERT INTO plays (play, run_id, round) VALUES ($1, $2, $3)");
  c.prepare("add_play_if_new", "INSERT INTO plays (play, run_id, round) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING");
  c.prepare("find_play", "SELECT run_id, round FROM plays WHERE play = $1");
  c.prepare("set_play", "UPDATE results SET play = $1 WHERE run_id = $2 AND round = $3");
  // A copy of a play held elsewhere is hidden as it is marked, so one play does not fill two
  // places.
  c.prepare("set_copy", "UPDATE results SET play = $1, hidden = true WHERE run_id = $2 AND round = $3");
  c.prepare("no_play", "UPDATE results SET play = '' WHERE run_id = $1 AND play IS NULL");
  c.prepare("unplayed", "SELECT run_id FROM results WHERE play IS NULL GROUP BY run_id ORDER BY min(seq) LIMIT $1");
  c.prepare("has_run", "SELECT 1 FROM runs WHERE id = $1");
  c.prepare("recording", "SELECT recording FROM runs WHERE id = $1 AND NOT hidden");
  c.prepare("any_recording", "SELECT recording FROM runs WHERE id = $1");
  c.prepare("best", "SELECT run_id, round, line, seq FROM results WHERE NOT hidden ORDER BY score DESC, seq LIMIT $1");
  c.prepare("best_on", BestOnSql());
  c.prepare("run_results",
            "SELECT r.round, r.line, r.facts, r.hits, r.shots, r.caught, r.remaining, r.ticks, r.bonus, "
            "coalesce(r.best_place, 0), runs.size FROM runs JOIN results r ON r.run_id = runs.id "
            "WHERE runs.id = $1 AND NOT runs.hidden AND NOT r.hidden ORDER BY r.round");
  // A place only ever improves: with 5 stored, noting 3 writes 3, and noting 8 after that changes
  // nothing.
  c.prepare("best_place",
            "UPDATE results SET best_place = $1 WHERE run_id = $2 AND round = $3 AND "
            "(best_place IS NULL OR best_place > $1)");
  c.prepare("picture",
            "SELECT p.png FROM pictures p JOIN runs ON runs.id = p.run_id WHERE p.run_id = $1 AND NOT runs.hidden");
  c.prepare("set_picture", "INSERT INTO pictures (run_id, png) VALUES ($1, $2) ON CONFLICT DO NOTHING");
  c.prepare("unknown", "SELECT run_id FROM results WHERE facts = 0 GROUP BY run_id ORDER BY min(seq) LIMIT $1");
  c.prepare("set_facts",
            "UPDATE results SET facts = $1, hits = $2, shots = $3, caught = $4, remaining = $5, ticks = $6, "
            "bonus = $7 WHERE run_id = $8 AND round = $9");
  c.prepare("no_facts", "UPDATE results SET facts = 2 WHERE run_id = $1 AND facts = 0");
  c.prepare("hide_run", "UPDATE runs SET hidden = true WHERE id = $1");
  c.prepare("hide_results", "UPDATE results SET hidden = true WHERE run_id = $1");
  c.prepare("keep", "UPDATE runs SET kept = true WHERE id = $1");
  // Only the bytes go. The row stays, because results and plays refer to it, and size 0 keeps it
  // out of later drops.
  c.prepare("drop_old",
            "UPDATE runs SET recording = '\\x', size = 0 WHERE NOT kept AND size > 0 AND "
            "received < now() - make_interval(secs => $1)");
  // Adds up sizes from the newest run to the oldest and drops those past the limit. With a limit
  // of 100 and sizes 60, 30 and 20, the sums are 60, 90 and 110, so only the oldest goes. The id
  // settles the order of runs received at the same moment.
  c.prepare("drop_beyond",
            "UPDATE runs SET recording = '\\x', size = 0 WHERE id IN (SELECT id FROM (SELECT id, "
            "sum(size) OVER (ORDER BY received DESC, id) AS upto FROM runs WHERE NOT kept AND size > 0) AS unkept "
            "WHERE upto > $1)");
}

// Decodes a BYTEA from its text form into the raw bytes, zero bytes included; reading the field as
// a string would give the escaped form.
std::string Bytes(const pqxx::field& f) {
  const pqxx::binarystring b(f);
  return b.str();
}

// One connection and no lock of its own: calls must come one at a time, since a pqxx connection
// cannot be shared by threads at work together.
class PostgresStore final : public HallStore {
 public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {
    // The first connection migrates; a failure here stops the start.
    Do([](pqxx::connection&) { return 0; });
  }

  // Answers who holds each result's play, in the order of `results`, and whether this call stored
  // the run. Each attempt is a new transaction, so the second one sees what the other process
  // committed.
  AddedRun AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
                  const std::vector<NewResult>& results) override {
    // Two halls may store one play at once: the second meets the first's
    // play in the index and, tried again, finds it there.
    for (int attempt = 0;; ++attempt) {
      try {
        return Do([&](pqxx::connection& c) { return TryAddRun(c, id, recording, results); });
      } catch (const pqxx::unique_violation&) {
        if (attempt > 0) throw StoreUnavailable("a play was stored twice at once");
      }
    }
  }

  // Also true for a hidden run and for one whose recording was dropped, as both keep their row.
  bool HasRun(const std::string& id) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      return !w.exec_prepared("has_run", id).empty();
    });
  }

  std::optional<std::vector<std::uint8_t>> Recording(const std::string& id, bool hiddenToo) override {
    return Do([&](pqxx::connection& c) -> std::optional<std::vector<std::uint8_t>> {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_prepared(hiddenToo ? "any_recording" : "recording", id);
      if (r.empty()) return std::nullopt;
      const std::string bytes = Bytes(r[0][0]);
      // An empty recording is one that DropUnkept cleared, so it is answered like a missing one.
      if (bytes.empty()) return std::nullopt;
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
  }

  // Equal scores go by seq, so the result stored first stands higher.
  std::vector<HallResult> Best(int count) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      std::vector<HallResult> out;
      for (const pqxx::row& row : w.exec_prepared("best", count))
        out.push_back({row[0].as<std::string>(), row[1].as<int>(), Bytes(row[2]), row[3].as<std::int64_t>()});
      return out;
    });
  }

  std::vector<HallResult> BestOn(int count, const std::vector<std::string>& days) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      // The statement has a fixed seven days, so a shorter list is filled up; days after the
      // seventh are not looked at.
      const auto day = [&](std::size_t i) { return i < days.size() ? days[i] : std::string(); };
      std::vector<HallResult> out;
      for (const pqxx::row& row :
           w.exec_prepared("best_on", day(0), day(1), day(2), day(3), day(4), day(5), day(6), count))
        out.push_back({row[0].as<std::string>(), row[1].as<int>(), Bytes(row[2]), row[3].as<std::int64_t>()});
      return out;
    });
  }

  // Nothing comes back for an unknown or hidden run, nor for one with no visible result, since the
  // join then gives no rows.
  std::optional<StoredRun> Run(const std::string& id) override {
    return Do([&](pqxx::connection& c) -> std::optional<StoredRun> {
      pqxx::read_transaction w(c);
      const pqxx::result rows = w.exec_prepared("run_results", id);
      if (rows.empty()) return std::nullopt;
      StoredRun run;
      for (const pqxx::row& row : rows) {
        // The size belongs to the run and is the same on each row; 0 means the recording was
        // dropped. Column 9 below is the best place, 0 when none was ever noted.
        run.recordingKept = row[10].as<std::int64_t>() > 0;
        run.results.push_back({row[0].as<int>(), Bytes(row[1]), FactsOf(row, 2), row[9].as<int>()});
      }
      return run;
    });
  }

  // A run that takes a place is also marked kept, in the same transaction, so DropUnkept leaves
  // its recording alone from then on.
  void NotePlaces(const std::vector<HallPlace>& places) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      for (const HallPlace& p : places) {
        w.exec_prepared("keep", p.result.runId);
        w.exec_prepared("best_place", p.place, p.result.runId, p.result.round);
      }
      w.commit();
      return 0;
    });
  }

  std::optional<std::vector<std::uint8_t>> Picture(const std::string& id) override {
    return Do([&](pqxx::connection& c) -> std::optional<std::vector<std::uint8_t>> {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_prepared("picture", id);
      if (r.empty()) return std::nullopt;
      const std::string bytes = Bytes(r[0][0]);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
  }

  // The first picture stays: a later one for the same run is ignored without an error. The run
  // must exist already, or the foreign key refuses the row.
  void SetPicture(const std::string& id, const std::vector<std::uint8_t>& png) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      w.exec_prepared("set_picture", id, pqxx::binarystring(png.data(), png.size()));
      w.commit();
      return 0;
    });
  }

  // Gives each run once, however many of its rounds lack facts, starting with the run of the
  // oldest such result.
  std::vector<std::string> RunsWithoutFacts(int count) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      std::vector<std::string> out;
      for (const pqxx::row& row : w.exec_prepared("unknown", count)) out.push_back(row[0].as<std::string>());
      return out;
    });
  }

  void SetFacts(const std::string& id, const std::vector<std::pair<int, RoundFacts>>& facts) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      for (const auto& [round, f] : facts) {
        w.exec_prepared("set_facts", f.known ? 1 : 2, f.hits, f.shots, f.caught, f.remainingSeconds, f.ticks, f.bonus,
                        id, round);
      }
      // Rounds that `facts` did not name are marked 2 as well. Without this the run would come
      // back from RunsWithoutFacts again and again, even when nothing could be learned of it.
      w.exec_prepared("no_facts", id);
      w.commit();
      return 0;
    });
  }

  // True when the run exists, also if it was hidden before. Its rows in plays stay, so the same
  // play sent under another id is still found as held.
  bool Hide(const std::string& id) override {
    return Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      const bool found = w.exec_prepared("hide_run", id).affected_rows() > 0;
      // The best lists look only at the result's own flag, so hiding the run alone would leave its
      // rounds listed.
      w.exec_prepared("hide_results", id);
      w.commit();
      return found;
    });
  }

  void Keep(const std::vector<std::string>& ids) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      for (const std::string& id : ids) w.exec_prepared("keep", id);
      w.commit();
      return 0;
    });
  }

  void DropUnkept(std::chrono::seconds age, std::uint64_t bytes) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      // Age goes first: what it clears has size 0 and no longer counts toward the byte limit of
      // the next statement.
      w.exec_prepared("drop_old", static_cast<double>(age.count()));
      w.exec_prepared("drop_beyond", static_cast<std::int64_t>(bytes));
      w.commit();
      return 0;
    });
  }

  std::vector<std::string> RunsWithoutPlays(int count) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      std::vector<std::string> out;
      for (const pqxx::row& row : w.exec_prepared("unplayed", count)) out.push_back(row[0].as<std::string>());
      return out;
    });
  }

  void SetPlays(const std::string& id, const std::vector<std::pair<int, std::string>>& plays) override {
    Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      for (const auto& [round, play] : plays) {
        // The insert itself decides who holds the play: one row added means this round is the
        // first, none means another row has it and this round becomes a hidden copy.
        const bool first = w.exec_prepared("add_play_if_new", play, id, round).affected_rows() > 0;
        w.exec_prepared(first ? "set_play" : "set_copy", play, id, round);
      }
      // Marks the rounds still without a play as looked at, so that RunsWithoutPlays does not
      // return this run again.
      w.exec_prepared("no_play", id);
      w.commit();
      return 0;
    });
  }

 private:
  // Sorts the results into plays already held and fresh ones, then stores the run with the fresh
  // ones only. Every return before the commit rolls the transaction back, so it leaves nothing
  // written.
  static AddedRun TryAddRun(pqxx::connection& c, const std::string& id, const std::vector<std::uint8_t>& recording,
                            const std::vector<NewResult>& results) {
    pqxx::work w(c);
    AddedRun out;
    out.holders.resize(results.size());
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < results.size(); ++i) {
      const pqxx::result held = w.exec_prepared("find_play", results[i].play);
      if (!held.empty())
        out.holders[i] = {held[0][0].as<std::string>(), held[0][1].as<int>()};
      else if (const std::size_t same = SamePlayBefore(results, i); same < i)
        out.holders[i] = {id, results[same].round};
      else
        fresh.push_back(i);
    }
    // With every play held elsewhere, not even the recording is stored. A run with no results at
    // all passes on and is stored.
    if (fresh.empty() && !results.empty()) return out;
    const pqxx::binarystring bytes(recording.data(), recording.size());
    // No row added means the id is already stored: the fresh rounds are answered as that run's own
    // and nothing changes. The run must go in before its results and plays, which refer to it.
    if (w.exec_prepared("add_run", id, bytes, static_cast<std::int64_t>(recording.size())).affected_rows() == 0) {
      for (const std::size_t i : fresh) out.holders[i] = {id, results[i].round};
      return out;
    }
    for (const std::size_t i : fresh) {
      const NewResult& r = results[i];
      const pqxx::binarystring line(r.line.data(), r.line.size());
      const RoundFacts& f = r.facts;
      // Score and day are taken from the line into columns of their own, so the indexes can order
      // and select by them. Two results with the same round would break UNIQUE (run_id, round).
      w.exec_prepared("add_result", id, r.round, line, static_cast<int>(ResultScore(r.line)), r.play, f.known ? 1 : 2,
                      f.hits, f.shots, f.caught, f.remainingSeconds, f.ticks, f.bonus, LineDay(r.line));
      w.exec_prepared("add_play", r.play, id, r.round);
      out.holders[i] = {id, r.round};
    }
    w.commit();
    out.stored = true;
    return out;
  }

  // Runs `step` at most twice, so a step must build its output afresh and write only inside its
  // transaction. Only a connection left from an earlier call earns the second try; one opened in
  // this attempt that fails means the database is really away.
  template <typename Step>
  auto Do(Step step) -> decltype(step(std::declval<pqxx::connection&>())) {
    for (int attempt = 0;; ++attempt) {
      const bool fresh = !c_;
      try {
        if (!c_) {
          auto c = std::make_unique<pqxx::connection>(url_);
          Migrate(*c);
          Prepare(*c);
          // Kept only once migrated and prepared, so a failure in either leaves c_ empty and the
          // next call starts over.
          c_ = std::move(c);
        }
        return step(*c_);
      } catch (const pqxx::broken_connection& e) {
        c_.reset();
        // A connection that broke while it waited (the database restarted):
        // once more on a new one.
        if (!fresh && attempt == 0) continue;
        throw StoreUnavailable(std::string("the database is away: ") + e.what());
      } catch (const pqxx::in_doubt_error& e) {
        c_.reset();
        // Must stand before sql_error, its base class, or AddRun would never see it.
        throw StoreUnavailable(std::string("the database may not have kept the change: ") + e.what());
      } catch (const pqxx::unique_violation&) {
        throw;  // AddRun tries again
      } catch (const pqxx::sql_error& e) {
        if (!Transient(e)) throw std::runtime_error(e.what());
        c_.reset();
        if (!fresh && attempt == 0) continue;
        throw StoreUnavailable(std::string("the database cannot answer now: ") + e.what());
      }
    }
  }

  std::string url_;
  // Empty before the first use and after a lost connection; when set, the schema is current and
  // all statements are prepared.
  std::unique_ptr<pqxx::connection> c_;
};

}  // namespace

// Connects and migrates before it returns, so a database that cannot be reached or is of a newer
// schema throws here.
std::unique_ptr<HallStore> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace vostek::hall
