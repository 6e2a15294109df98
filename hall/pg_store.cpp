// The hall's store in PostgreSQL: one connection per store, every statement
// prepared on it, versioned migrations under an advisory lock (several hall
// processes may start at once). A lost connection is made again at the next call.
#include <array>
#include <pqxx/pqxx>

#include "hall/hall_store.h"

namespace vostek::hall {

namespace {

// Entry v takes the schema from version v to v + 1, so new steps go at the end and the array's
// size is the newest version.
constexpr std::array<const char*, 1> kMigrations = {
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
};

// Any number, the same in every hall process: migrations run one at a time.
constexpr long kMigrationLock = 0x766f7374;

// The first two characters of an SQLSTATE are its class. A serialization failure, 40001, counts as
// transient; a unique violation, 23505, does not, since repeating it would fail again.
bool Transient(const pqxx::sql_error& e) {
  const std::string& state = e.sqlstate();
  // Connection, resources, operator intervention, serialization.
  return state.starts_with("08") || state.starts_with("53") || state.starts_with("57") || state.starts_with("40");
}

void Migrate(pqxx::connection& c) {
  pqxx::work w(c);
  // The lock lasts until this transaction ends. A second process waits here and reads the version
  // only after the first has committed, so it does not run the same step again.
  w.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
  w.exec0("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
  // max over an empty table is null; coalesce turns it into 0, the version of a new database.
  const pqxx::row r = w.exec1("SELECT coalesce(max(version), 0) FROM hall_schema");
  const auto version = r[0].as<std::size_t>();
  if (version > kMigrations.size())
    throw std::runtime_error("the database is of a newer hall (schema version " + std::to_string(version) + ")");
  // From version 0 this runs entry 0 and notes version 1; the next start reads 1 and the loop does
  // nothing. Steps and notes share one transaction, so a failure leaves neither.
  for (std::size_t v = version; v < kMigrations.size(); ++v) {
    w.exec0(kMigrations[v]);
    w.exec0("INSERT INTO hall_schema (version) VALUES (" + std::to_string(v + 1) + ")");
  }
  w.commit();
}

// Prepared statements belong to one connection, so every new connection needs this call, and after
// Migrate, since the statements name its tables.
void Prepare(pqxx::connection& c) {
  c.prepare("add_run", "INSERT INTO runs (id, recording) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING");
  c.prepare("add_result", "INSERT INTO results (run_id, round, line, score) VALUES ($1, $2, $3, $4)");
  c.prepare("has_run", "SELECT 1 FROM runs WHERE id = $1");
  c.prepare("recording", "SELECT recording FROM runs WHERE id = $1 AND NOT hidden");
  // Equal scores are ordered by seq, the order of insertion. Best hands seq on as the result's
  // order, which BuildHallTable sorts by.
  c.prepare("best", "SELECT run_id, round, line, seq FROM results WHERE NOT hidden ORDER BY score DESC, seq LIMIT $1");
  c.prepare("hide_run", "UPDATE runs SET hidden = true WHERE id = $1");
  c.prepare("hide_results", "UPDATE results SET hidden = true WHERE run_id = $1");
}

// Turns a BYTEA field back into raw bytes; the string may hold zero bytes, so its size counts and
// not a terminator.
std::string Bytes(const pqxx::field& f) {
  const pqxx::binarystring b(f);
  return b.str();
}

class PostgresStore final : public HallStore {
 public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {
    // The first connection migrates; a failure here stops the start.
    Do([](pqxx::connection&) { return 0; });
  }

  bool AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
              const std::vector<NewResult>& results) override {
    return Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      const pqxx::binarystring bytes(recording.data(), recording.size());
      // No row is affected when the id exists already. Leaving without a commit drops the
      // transaction.
      if (w.exec_prepared("add_run", id, bytes).affected_rows() == 0) return false;
      for (const NewResult& r : results) {
        const pqxx::binarystring line(r.line.data(), r.line.size());
        // The score is taken from the line itself, so the database sorts by the same value the
        // table code reads.
        w.exec_prepared("add_result", id, r.round, line, static_cast<int>(ResultScore(r.line)));
      }
      w.commit();
      return true;
    });
  }

  bool HasRun(const std::string& id) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      return !w.exec_prepared("has_run", id).empty();
    });
  }

  std::optional<std::vector<std::uint8_t>> Recording(const std::string& id) override {
    return Do([&](pqxx::connection& c) -> std::optional<std::vector<std::uint8_t>> {
      pqxx::read_transaction w(c);
      const pqxx::result r = w.exec_prepared("recording", id);
      if (r.empty()) return std::nullopt;
      const std::string bytes = Bytes(r[0][0]);
      return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    });
  }

  std::vector<HallResult> Best(int count) override {
    return Do([&](pqxx::connection& c) {
      pqxx::read_transaction w(c);
      std::vector<HallResult> out;
      for (const pqxx::row& row : w.exec_prepared("best", count))
        out.push_back({row[0].as<std::string>(), row[1].as<int>(), Bytes(row[2]), row[3].as<std::int64_t>()});
      return out;
    });
  }

  bool Hide(const std::string& id) override {
    return Do([&](pqxx::connection& c) {
      pqxx::work w(c);
      // The update matches hidden runs too, so hiding a run twice gives true both times.
      const bool found = w.exec_prepared("hide_run", id).affected_rows() > 0;
      // Best looks at the results' own flag and never at the run's, so both must change in one
      // transaction.
      w.exec_prepared("hide_results", id);
      w.commit();
      return found;
    });
  }

 private:
  // Runs one step on the open connection, making it first if there is none. A step may run twice,
  // so it must open its own transaction and leave nothing behind when it throws. If an old
  // connection breaks on attempt 0, it is dropped and attempt 1 starts fresh; a second break
  // throws StoreUnavailable. A connection made in this very call gets no second try.
  template <typename Step>
  auto Do(Step step) -> decltype(step(std::declval<pqxx::connection&>())) {
    for (int attempt = 0;; ++attempt) {
      const bool fresh = !c_;
      try {
        if (!c_) {
          // Kept in a local until it is migrated and prepared, so that a failure on the way cannot
          // leave c_ set to a connection without its statements.
          auto c = std::make_unique<pqxx::connection>(url_);
          Migrate(*c);
          Prepare(*c);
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
        // Not tried again: the commit may have gone through, and a repeated AddRun would then find
        // its own run and return false.
        c_.reset();
        throw StoreUnavailable(std::string("the database may not have kept the change: ") + e.what());
      } catch (const pqxx::sql_error& e) {
        // Other SQL errors keep the connection, since the statement is at fault and not the link.
        if (!Transient(e)) throw std::runtime_error(e.what());
        c_.reset();
        if (!fresh && attempt == 0) continue;
        throw StoreUnavailable(std::string("the database cannot answer now: ") + e.what());
      }
    }
  }

  std::string url_;
  // Null until the first call and after a lost connection. No lock guards it, so calls on one
  // store must not overlap.
  std::unique_ptr<pqxx::connection> c_;
};

}  // namespace

std::unique_ptr<HallStore> OpenPostgresStore(const std::string& url) { return std::make_unique<PostgresStore>(url); }

}  // namespace vostek::hall
