// The hall's store in one SQLite file: WAL, a full sync at each commit, every
// statement prepared once per connection, versioned migrations.
#include <sqlite3.h>

#include <array>
#include <string>

#include "hall/hall_store.h"
#include "hall/sqlite_statement.h"

namespace vostek::hall {

namespace {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

// The schema, one step per version; a step is never changed once shipped.
constexpr std::array<const char*, 3> kMigrations = {
    R"(CREATE TABLE runs (
         id TEXT PRIMARY KEY,
         recording BLOB NOT NULL,
         received TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
         hidden INTEGER NOT NULL DEFAULT 0);
       CREATE TABLE results (
         seq INTEGER PRIMARY KEY AUTOINCREMENT,
         run_id TEXT NOT NULL REFERENCES runs (id),
         round INTEGER NOT NULL,
         line BLOB NOT NULL,
         score INTEGER NOT NULL,
         hidden INTEGER NOT NULL DEFAULT 0,
         UNIQUE (run_id, round));
       CREATE INDEX results_best ON results (score DESC, seq) WHERE hidden = 0;)",
    // Each play once: who holds it; the recordings of runs that never held a
    // place are dropped after a while (size 0, an empty recording). Runs stored
    // before are kept when they have results (they may have held a place), and
    // their plays are found by replaying them (results.play NULL until then).
    R"(ALTER TABLE results ADD COLUMN play TEXT;
       ALTER TABLE runs ADD COLUMN kept INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE runs ADD COLUMN size INTEGER NOT NULL DEFAULT 0;
       UPDATE runs SET size = length(recording),
                       kept = EXISTS (SELECT 1 FROM results WHERE results.run_id = runs.id);
       CREATE TABLE plays (
         play TEXT PRIMARY KEY,
         run_id TEXT NOT NULL REFERENCES runs (id),
         round INTEGER NOT NULL);
       CREATE INDEX runs_unkept ON runs (received) WHERE kept = 0 AND size > 0;
       CREATE INDEX results_unplayed ON results (seq) WHERE play IS NULL;)",
    // What each round's replay knew (facts: 0 to be found by a replay, 1
    // known, 2 none to be found), the best place each result held, its day
    // (yyyy-mm-dd, from its line) for the week's table, and each run's
    // picture once made.
    R"(ALTER TABLE results ADD COLUMN facts INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN hits INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN shots INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN caught INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN remaining INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN ticks INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN bonus INTEGER NOT NULL DEFAULT 0;
       ALTER TABLE results ADD COLUMN best_place INTEGER;
       ALTER TABLE results ADD COLUMN day TEXT NOT NULL DEFAULT '';
       UPDATE results SET day = CAST(substr(line, 21, 4) || '-' || substr(line, 18, 2) || '-' || substr(line, 15, 2)
                                     AS TEXT);
       CREATE INDEX results_day ON results (day, score DESC, seq) WHERE hidden = 0;
       CREATE INDEX results_unknown ON results (seq) WHERE facts = 0;
       CREATE TABLE pictures (
         run_id TEXT PRIMARY KEY REFERENCES runs (id),
         png BLOB NOT NULL);)",
};

// Brings the database to the newest schema in a single transaction, so a failing step leaves the
// old version whole. BEGIN IMMEDIATE takes the write lock before the version is read; of two
// processes starting together, the second waits and then finds the work done.
void Migrate(Connection& c) {
  c.Exec("BEGIN IMMEDIATE");
  try {
    c.Exec("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
      // max() over an empty table gives one row holding NULL, which reads as 0, a new database.
      // The braces finalize the statement, so no read is open when the steps run.
      Statement read(c.db, "SELECT max(version) FROM hall_schema");
      if (read.Start().Step()) version = read.ColumnInt(0);
    }
    // A higher version than this program has steps for is refused, because its statements may not
    // fit those tables.
    if (version > static_cast<std::int64_t>(kMigrations.size()))
      throw std::runtime_error("the database is of a newer hall (schema version " + std::to_string(version) + ")");
    // The version is the number of steps already taken and so the index of the next one: at
    // version 1 the steps at index 1 and 2 run and note versions 2 and 3.
    for (auto v = static_cast<std::size_t>(version); v < kMigrations.size(); ++v) {
      c.Exec(kMigrations[v]);
      Statement note(c.db, "INSERT INTO hall_schema (version) VALUES (?)");
      note.Start().Int(static_cast<std::int64_t>(v + 1)).Run();
    }
    c.Exec("COMMIT");
  } catch (...) {
    // Called directly rather than through Exec, so that a failing rollback cannot throw and hide
    // the first error.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// The week's days bound to a statement, one parameter each.
constexpr std::size_t kWeekDays = 7;

// facts, hits, shots, caught, remaining, ticks, bonus.
Statement& BindFacts(Statement& s, const RoundFacts& f) {
  // Binds from the statement's next free parameter, so its SQL must list these seven columns in
  // this order. 0 is not written here: a round that has been through a replay gets 1 or 2 and is
  // not looked for again.
  return s.Int(f.known ? 1 : 2)
      .Int(f.hits)
      .Int(f.shots)
      .Int(f.caught ? 1 : 0)
      .Int(f.remainingSeconds)
      .Int(f.ticks)
      .Int(f.bonus);
}
// The same seven columns from `first` on.
RoundFacts FactsOf(Statement& s, int first) {
  RoundFacts f;
  // 0 (still to be found) and 2 (none to be found) both read as not known.
  f.known = s.ColumnInt(first) == 1;
  f.hits = static_cast<int>(s.ColumnInt(first + 1));
  f.shots = static_cast<int>(s.ColumnInt(first + 2));
  f.caught = s.ColumnInt(first + 3) != 0;
  f.remainingSeconds = static_cast<int>(s.ColumnInt(first + 4));
  f.ticks = static_cast<int>(s.ColumnInt(first + 5));
  f.bonus = static_cast<int>(s.ColumnInt(first + 6));
  return f;
}

// The run ids a query of at most `count` rows gives, in its order.
std::vector<std::string> RunIds(Statement& s, int count) {
  std::vector<std::string> out;
  s.Start().Int(count);
  while (s.Step()) out.push_back(s.ColumnText(0));
  // Ends the read; a statement left in the middle of its rows would keep its snapshot open.
  s.Reset();
  return out;
}

// The best among one day's results, for each of the week's days in turn: each
// day is a short range of its own index.
std::string BestOnSql() {
  // Parameters 1 to 7 are the days and 8 is the limit, used for each day and again for the whole.
  // Ten from each day are enough to find the ten best of the week, so at most 70 rows are sorted
  // at the end. The extra SELECT around each day is needed because SQLite takes no ORDER BY or
  // LIMIT directly on a part of a UNION ALL.
  std::string sql = "SELECT run_id, round, line, seq FROM (";
  for (std::size_t i = 0; i < kWeekDays; ++i) {
    if (i > 0) sql += " UNION ALL ";
    sql += "SELECT * FROM (SELECT run_id, round, line, seq, score FROM results WHERE hidden = 0 AND day = ?" +
           std::to_string(i + 1) + " ORDER BY score DESC, seq LIMIT ?8)";
  }
  return sql + ") ORDER BY score DESC, seq LIMIT ?8";
}

// One connection with its statements, shared by all methods, so calls must not overlap. Methods
// that write with several statements wrap them in a Transaction, and those that read copy the rows
// out and reset the statement before they return.
class SqliteStore final : public HallStore {
 public:
  explicit SqliteStore(const std::string& path) : c_(path) {}

  AddedRun AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
                  const std::vector<NewResult>& results) override {
    // Every return before the Commit rolls back.
    Transaction t(begin_, commit_, rollback_);
    AddedRun out;
    // One holder for each result, at the same index: the run and round that own the play, whether
    // stored earlier or by this call.
    out.holders.resize(results.size());
    std::vector<std::size_t> fresh;
    for (std::size_t i = 0; i < results.size(); ++i) {
      // The play is already held by a stored run, which stays its holder.
      if (findPlay_.Start().Text(results[i].play).Step()) {
        out.holders[i] = {findPlay_.ColumnText(0), static_cast<int>(findPlay_.ColumnInt(1))};
      } else if (const std::size_t same = SamePlayBefore(results, i); same < i) {
        // The same play occurs earlier in this very upload, so that round holds it: if rounds 1
        // and 3 are the same play, round 3 is answered with round 1. The earlier one is itself
        // new, or the lookup above would have found this one too.
        out.holders[i] = {id, results[same].round};
      } else {
        fresh.push_back(i);
      }
      findPlay_.Reset();
    }
    // With every play already held there is nothing to add. A run that has no results at all goes
    // on and is stored with its recording alone.
    if (fresh.empty() && !results.empty()) return out;
    addRun_.Start().Text(id).Blob(recording.data(), recording.size()).Int(static_cast<std::int64_t>(recording.size()));
    addRun_.Run();
    // No row changed means the id was there already and the insert did nothing. The answer then
    // names this id as holder, but stored is not set.
    if (sqlite3_changes(c_.db) == 0) {
      for (const std::size_t i : fresh) out.holders[i] = {id, results[i].round};
      return out;
    }
    // The run's row has to come first, since results and plays refer to it and foreign keys are
    // enforced.
    for (const std::size_t i : fresh) {
      const NewResult& r = results[i];
      // Score and day are taken from the line and stored beside it so that the indexes can sort by
      // them. The binds follow the SQL: five here, seven facts, then the day, thirteen in all.
      addResult_.Start().Text(id).Int(r.round).Blob(r.line.data(), r.line.size()).Int(ResultScore(r.line)).Text(r.play);
      BindFacts(addResult_, r.facts).Text(LineDay(r.line)).Run();
      addPlay_.Start().Text(r.play).Text(id).Int(r.round).Run();
      out.holders[i] = {id, r.round};
    }
    t.Commit();
    out.stored = true;
    return out;
  }

  // Hidden runs count too, as the query does not look at that column.
  bool HasRun(const std::string& id) override {
    const bool found = hasRun_.Start().Text(id).Step();
    hasRun_.Reset();
    return found;
  }

  std::optional<std::vector<std::uint8_t>> Recording(const std::string& id, bool hiddenToo) override {
    std::optional<std::vector<std::uint8_t>> found;
    Statement& s = hiddenToo ? anyRecording_ : recording_;
    if (s.Start().Text(id).Step()) {
      const std::string bytes = s.ColumnBytes(0);
      // An empty recording is one that was dropped, so it is answered like an unknown id.
      if (!bytes.empty()) found.emplace(bytes.begin(), bytes.end());
    }
    s.Reset();
    return found;
  }

  std::vector<HallResult> Best(int count) override {
    std::vector<HallResult> out;
    // Equal scores are ordered by seq, so the result stored first keeps the higher place.
    best_.Start().Int(count);
    while (best_.Step()) {
      out.push_back(
          {best_.ColumnBytes(0), static_cast<int>(best_.ColumnInt(1)), best_.ColumnBytes(2), best_.ColumnInt(3)});
    }
    best_.Reset();
    return out;
  }

  std::vector<HallResult> BestOn(int count, const std::vector<std::string>& days) override {
    std::vector<HallResult> out;
    Statement& s = bestOn_.Start();
    // All seven day parameters are filled, whatever the length of the list, so that the count
    // lands on the eighth. With two days given, five get an empty text; days beyond the seventh
    // are not used.
    for (std::size_t i = 0; i < kWeekDays; ++i) s.Text(i < days.size() ? days[i] : std::string());
    s.Int(count);
    while (s.Step())
      out.push_back({s.ColumnBytes(0), static_cast<int>(s.ColumnInt(1)), s.ColumnBytes(2), s.ColumnInt(3)});
    s.Reset();
    return out;
  }

  std::optional<StoredRun> Run(const std::string& id) override {
    std::optional<StoredRun> run;
    runResults_.Start().Text(id);
    while (runResults_.Step()) {
      // The run comes into being with its first row, so one that is hidden or has no visible
      // result is answered like an unknown id.
      if (!run) run.emplace();
      // The size belongs to the run and is the same in each of its rows; it is 0 once the
      // recording was dropped.
      run->recordingKept = runResults_.ColumnInt(10) > 0;
      RunResult r;
      r.round = static_cast<int>(runResults_.ColumnInt(0));
      r.line = runResults_.ColumnBytes(1);
      r.facts = FactsOf(runResults_, 2);
      r.bestPlace = static_cast<int>(runResults_.ColumnInt(9));
      run->results.push_back(std::move(r));
    }
    runResults_.Reset();
    return run;
  }

  // Marks the runs in the table as kept, which spares their recordings from DropUnkept, and notes
  // each place if it beats the one noted before.
  void NotePlaces(const std::vector<HallPlace>& places) override {
    Transaction t(begin_, commit_, rollback_);
    for (const HallPlace& p : places) {
      keep_.Start().Text(p.result.runId).Run();
      bestPlace_.Start().Int(p.place).Text(p.result.runId).Int(p.result.round).Run();
    }
    t.Commit();
  }

  std::optional<std::vector<std::uint8_t>> Picture(const std::string& id) override {
    std::optional<std::vector<std::uint8_t>> found;
    if (picture_.Start().Text(id).Step()) {
      const std::string bytes = picture_.ColumnBytes(0);
      // A stored picture is returned whatever its length; none means that no row was found, or
      // that the run is hidden.
      found.emplace(bytes.begin(), bytes.end());
    }
    picture_.Reset();
    return found;
  }

  void SetPicture(const std::string& id, const std::vector<std::uint8_t>& png) override {
    // A picture already stored stays, as the insert does nothing on a conflict. A single statement
    // is a transaction of its own, so none is opened here.
    setPicture_.Start().Text(id).Blob(png.data(), png.size()).Run();
  }

  std::vector<std::string> RunsWithoutFacts(int count) override { return RunIds(unknown_, count); }

  void SetFacts(const std::string& id, const std::vector<std::pair<int, RoundFacts>>& facts) override {
    Transaction t(begin_, commit_, rollback_);
    // The seven facts take the first parameters; the id and the round follow as the eighth and
    // ninth.
    for (const auto& [round, f] : facts) BindFacts(setFacts_.Start(), f).Text(id).Int(round).Run();
    // Rounds the replay gave nothing for go from 0 to 2. With rounds 1 and 2 stored and facts for
    // round 1 only, round 2 is closed here; otherwise RunsWithoutFacts would return the run again
    // and again.
    noFacts_.Start().Text(id).Run();
    t.Commit();
  }

  bool Hide(const std::string& id) override {
    Transaction t(begin_, commit_, rollback_);
    hideRun_.Start().Text(id).Run();
    // Must be read before the next update, which replaces the count. SQLite counts matched rows,
    // so a run that was hidden already is still reported as found.
    const bool found = sqlite3_changes(c_.db) > 0;
    hideResults_.Start().Text(id).Run();
    t.Commit();
    return found;
  }

  void Keep(const std::vector<std::string>& ids) override {
    Transaction t(begin_, commit_, rollback_);
    for (const std::string& id : ids) keep_.Start().Text(id).Run();
    t.Commit();
  }

  void DropUnkept(std::chrono::seconds age, std::uint64_t bytes) override {
    Transaction t(begin_, commit_, rollback_);
    // The age becomes a date modifier: 3600 seconds are bound as "-3600 seconds".
    dropOld_.Start().Text("-" + std::to_string(age.count()) + " seconds").Run();
    // Runs after the drop by age, whose runs now have size 0 and no longer count towards the
    // bound.
    dropBeyond_.Start().Int(static_cast<std::int64_t>(bytes)).Run();
    t.Commit();
  }

  std::vector<std::string> RunsWithoutPlays(int count) override { return RunIds(unplayed_, count); }

  void SetPlays(const std::string& id, const std::vector<std::pair<int, std::string>>& plays) override {
    Transaction t(begin_, commit_, rollback_);
    for (const auto& [round, play] : plays) {
      // The first run to bring a play becomes its holder; for a play that is already held the
      // insert changes nothing.
      addPlayIfNew_.Start().Text(play).Text(id).Int(round).Run();
      // The count has to be read right after the insert. One changed row means this round holds
      // the play and only notes it; none means it is a copy, which is also hidden from the tables.
      Statement& set = sqlite3_changes(c_.db) > 0 ? setPlay_ : setCopy_;
      set.Start().Text(play).Text(id).Int(round).Run();
    }
    // Rounds whose play could not be found get a text in place of NULL, which takes the run out of
    // RunsWithoutPlays.
    noPlay_.Start().Text(id).Run();
    t.Commit();
  }

 private:
  // Set up and migrated before the statements are prepared.
  static bool SetUp(Connection& c) {
    sqlite3_busy_timeout(c.db, 5000);
    // Errors now carry their detail in the higher bits, which is why Unavailable looks at the low
    // byte only.
    sqlite3_extended_result_codes(c.db, 1);
    c.Exec("PRAGMA journal_mode = WAL");
    c.Exec("PRAGMA synchronous = FULL");
    // Holds for this connection only and has no effect inside a transaction, so it is set before
    // Migrate opens one.
    c.Exec("PRAGMA foreign_keys = ON");
    Migrate(c);
    return true;
  }
  Connection c_;
  // A member only so that its initializer runs at this point: members are set up in the order they
  // are declared, and the statements below can be prepared only once the tables exist. Destruction
  // goes the other way, so the statements are finalized before the connection closes. Keep new
  // statements below this line.
  bool ready_ = SetUp(c_);
  Statement begin_{c_.db, "BEGIN IMMEDIATE"};
  Statement commit_{c_.db, "COMMIT"};
  Statement rollback_{c_.db, "ROLLBACK"};
  // The conflict clause lets AddRun recognise a known id by the count of changed rows instead of
  // by an exception.
  Statement addRun_{c_.db, "INSERT INTO runs (id, recording, size) VALUES (?, ?, ?) ON CONFLICT (id) DO NOTHING"};
  Statement addResult_{c_.db,
                       "INSERT INTO results (run_id, round, line, score, play, facts, hits, shots, caught, remaining, "
                       "ticks, bonus, day) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
  // Has no conflict clause, unlike the next one: AddRun has already looked each play up within the
  // same transaction, so a duplicate here is an error.
  Statement addPlay_{c_.db, "INSERT INTO plays (play, run_id, round) VALUES (?, ?, ?)"};
  Statement addPlayIfNew_{c_.db, "INSERT INTO plays (play, run_id, round) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"};
  Statement findPlay_{c_.db, "SELECT run_id, round FROM plays WHERE play = ?"};
  Statement setPlay_{c_.db, "UPDATE results SET play = ? WHERE run_id = ? AND round = ?"};
  // A copy of a play stored before plays were known: hidden, its place the first one's.
  Statement setCopy_{c_.db, "UPDATE results SET play = ?, hidden = 1 WHERE run_id = ? AND round = ?"};
  Statement noPlay_{c_.db, "UPDATE results SET play = '' WHERE run_id = ? AND play IS NULL"};
  // Grouping gives each run once, however many of its rounds are open, and the run with the oldest
  // open result comes first.
  Statement unplayed_{c_.db, "SELECT run_id FROM results WHERE play IS NULL GROUP BY run_id ORDER BY min(seq) LIMIT ?"};
  Statement hasRun_{c_.db, "SELECT 1 FROM runs WHERE id = ?"};
  Statement recording_{c_.db, "SELECT recording FROM runs WHERE id = ? AND hidden = 0"};
  Statement anyRecording_{c_.db, "SELECT recording FROM runs WHERE id = ?"};
  // The condition and order match the index results_best, so the best rows can be read from its
  // start without sorting the table.
  Statement best_{c_.db,
                  "SELECT run_id, round, line, seq FROM results WHERE hidden = 0 ORDER BY score DESC, seq LIMIT ?"};
  // The temporary string lives until the constructor has returned, and SQLite keeps what it needs
  // of the text.
  Statement bestOn_{c_.db, BestOnSql().c_str()};
  // Run reads these columns by number: 0 round, 1 line, 2 to 8 the facts, 9 the best place with 0
  // for none, 10 the recording's size.
  Statement runResults_{c_.db,
                        "SELECT r.round, r.line, r.facts, r.hits, r.shots, r.caught, r.remaining, r.ticks, r.bonus, "
                        "coalesce(r.best_place, 0), runs.size FROM runs JOIN results r ON r.run_id = runs.id "
                        "WHERE runs.id = ? AND runs.hidden = 0 AND r.hidden = 0 ORDER BY r.round"};
  // Only a smaller number replaces the one noted: after places 5, 3 and 7 the column holds 3. The
  // numbered parameters let the place be bound once and used twice.
  Statement bestPlace_{c_.db,
                       "UPDATE results SET best_place = ?1 WHERE run_id = ?2 AND round = ?3 AND "
                       "(best_place IS NULL OR best_place > ?1)"};
  Statement picture_{c_.db,
                     "SELECT p.png FROM pictures p JOIN runs ON runs.id = p.run_id WHERE p.run_id = ? AND "
                     "runs.hidden = 0"};
  Statement setPicture_{c_.db, "INSERT INTO pictures (run_id, png) VALUES (?, ?) ON CONFLICT DO NOTHING"};
  Statement unknown_{c_.db, "SELECT run_id FROM results WHERE facts = 0 GROUP BY run_id ORDER BY min(seq) LIMIT ?"};
  Statement setFacts_{c_.db,
                      "UPDATE results SET facts = ?, hits = ?, shots = ?, caught = ?, remaining = ?, ticks = ?, "
                      "bonus = ? WHERE run_id = ? AND round = ?"};
  Statement noFacts_{c_.db, "UPDATE results SET facts = 2 WHERE run_id = ? AND facts = 0"};
  Statement hideRun_{c_.db, "UPDATE runs SET hidden = 1 WHERE id = ?"};
  Statement hideResults_{c_.db, "UPDATE results SET hidden = 1 WHERE run_id = ?"};
  // No statement here sets kept back to 0, so a run that once held a place stays kept.
  Statement keep_{c_.db, "UPDATE runs SET kept = 1 WHERE id = ?"};
  // Only the recording is emptied; the row stays, so results and plays still refer to a run that
  // exists. Both times are UTC text of one fixed format, so comparing them as text compares them
  // as times.
  Statement dropOld_{c_.db,
                     "UPDATE runs SET recording = X'', size = 0 WHERE kept = 0 AND size > 0 AND "
                     "received < strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ?)"};
  // The newest within the bound stay.
  Statement dropBeyond_{c_.db,
                        "UPDATE runs SET recording = X'', size = 0 WHERE id IN (SELECT id FROM (SELECT id, "
                        "sum(size) OVER (ORDER BY received DESC, id) AS upto FROM runs WHERE kept = 0 AND size > 0) "
                        "WHERE upto > ?)"};
};

}  // namespace

std::unique_ptr<HallStore> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

// The scheme picks the database. For SQLite the seven characters of "sqlite:" are cut off and the
// rest is the file's path, so "sqlite:/data/hall.db" opens /data/hall.db; PostgreSQL gets the
// address whole.
std::unique_ptr<HallStore> OpenStore(const std::string& url) {
  if (url.starts_with("sqlite:")) return OpenSqliteStore(url.substr(7));
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return OpenPostgresStore(url);
  throw std::runtime_error("unknown database " + url + " (sqlite:PATH or postgresql://...)");
}

}  // namespace vostek::hall
