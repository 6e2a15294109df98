// The hall's store in one SQLite file: WAL, a full sync at each commit, every
// statement prepared once per connection, versioned migrations.
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <string_view>

#include "hall/hall_store.h"

namespace vostek::hall {

namespace {

// The schema, one step per version; a step is never changed once shipped.
constexpr std::array<const char*, 1> kMigrations = {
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
};

// The low byte of an extended code is its primary code. SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY, so it counts as unavailable.
bool Unavailable(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
      return true;
    default:
      return false;
  }
}

// Call it right after the failing call: sqlite3_errmsg tells of the connection's latest one.
[[noreturn]] void Fail(sqlite3* db, int code, std::string_view what) {
  const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  if (Unavailable(code)) throw StoreUnavailable(message);
  throw std::runtime_error(message);
}

// One prepared statement for repeated use: Start, then the values in the order of the question
// marks, then Step or Run. After Step the caller reads the columns and calls Reset. The connection
// must outlive it.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s_, nullptr);
    if (code != SQLITE_OK) Fail(db, code, "prepare");
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(s_); }

  // Binds the values, from the first; resets what ran before.
  Statement& Start() {
    sqlite3_reset(s_);
    // A reset alone keeps the old bindings; clearing them makes a forgotten value null and not the
    // one from the last call.
    sqlite3_clear_bindings(s_);
    // Parameters count from 1, while the columns read below count from 0.
    next_ = 1;
    return *this;
  }
  Statement& Text(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument need not live until the step.
    return Check(sqlite3_bind_text(s_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  Statement& Blob(const void* data, std::size_t size) {
    // An empty vector may give a null pointer, which SQLite would bind as NULL and the NOT NULL
    // columns would refuse. The "" makes it a blob of length zero.
    return Check(sqlite3_bind_blob64(s_, next_++, size ? data : "", size, SQLITE_TRANSIENT));
  }
  Statement& Int(std::int64_t v) { return Check(sqlite3_bind_int64(s_, next_++, v)); }
  // True while there is a row.
  bool Step() {
    const int code = sqlite3_step(s_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    // Ends the failed statement so it holds no locks; the reset reports the same error again, so
    // Fail still finds its text.
    sqlite3_reset(s_);
    Fail(db_, code, "step");
  }
  void Run() {
    while (Step()) {
    }
    sqlite3_reset(s_);
  }
  std::int64_t ColumnInt(int i) { return sqlite3_column_int64(s_, i); }
  std::string ColumnBytes(int i) {
    // The pointer is good only until the next step or reset, so the bytes are copied out. A blob
    // of length zero comes back as null and gives an empty string.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  void Reset() { sqlite3_reset(s_); }

 private:
  Statement& Check(int code) {
    if (code != SQLITE_OK) Fail(db_, code, "bind");
    return *this;
  }
  sqlite3* db_;
  sqlite3_stmt* s_ = nullptr;
  int next_ = 1;
};

struct Connection {
  explicit Connection(const std::string& path) {
    const int code =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
      // The text belongs to the handle, so it is copied before the close. The close is needed here
      // because a constructor that throws does not run the destructor.
      const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
      sqlite3_close(db);
      throw StoreUnavailable("cannot open " + path + ": " + why);
    }
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { sqlite3_close(db); }
  void Exec(const char* sql) const {
    char* error = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
      // SQLite allocates the message, so it is copied and freed before anything is thrown.
      const std::string why = error ? error : sqlite3_errstr(code);
      sqlite3_free(error);
      if (Unavailable(code)) throw StoreUnavailable(why);
      throw std::runtime_error(why);
    }
  }
  sqlite3* db = nullptr;
};

void Migrate(Connection& c) {
  // Takes the write lock before the version is read. Of two processes starting together, the
  // second waits, then reads version 1 and has nothing to do.
  c.Exec("BEGIN IMMEDIATE");
  try {
    c.Exec("CREATE TABLE IF NOT EXISTS hall_schema (version INTEGER NOT NULL)");
    std::int64_t version = 0;
    {
      Statement read(c.db, "SELECT max(version) FROM hall_schema");
      // max over an empty table gives one row holding null, which ColumnInt reads as 0, the
      // version of a new database.
      if (read.Start().Step()) version = read.ColumnInt(0);
    }
    if (version > static_cast<std::int64_t>(kMigrations.size()))
      throw std::runtime_error("the database is of a newer hall (schema version " + std::to_string(version) + ")");
    // Each step and its version note are in the same transaction, so a failure cannot leave tables
    // without their version.
    for (auto v = static_cast<std::size_t>(version); v < kMigrations.size(); ++v) {
      c.Exec(kMigrations[v]);
      Statement note(c.db, "INSERT INTO hall_schema (version) VALUES (?)");
      note.Start().Int(static_cast<std::int64_t>(v + 1)).Run();
    }
    c.Exec("COMMIT");
  } catch (...) {
    // Called directly and not by Exec, so that a failing rollback cannot replace the error being
    // passed on.
    sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Statement& begin, Statement& commit, Statement& rollback)
      : commit_(commit), rollback_(rollback) {
    // If the begin fails, the constructor throws and the destructor does not run, so there is no
    // rollback without a transaction.
    begin.Start().Run();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) {
      // The destructor may run while another exception is on its way; a second one leaving it
      // would end the process.
      try {
        rollback_.Start().Run();
      } catch (...) {
      }
    }
  }
  void Commit() {
    commit_.Start().Run();
    // Set only after the commit succeeded, so a failed commit is still rolled back.
    done_ = true;
  }

 private:
  Statement& commit_;
  Statement& rollback_;
  bool done_ = false;
};

// One connection with its statements. Writes go through a Transaction, and reads reset their
// statement when done so that no read stays open between calls.
class SqliteStore final : public HallStore {
 public:
  explicit SqliteStore(const std::string& path) : c_(path) {}

  bool AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
              const std::vector<NewResult>& results) override {
    Transaction t(begin_, commit_, rollback_);
    addRun_.Start().Text(id).Blob(recording.data(), recording.size()).Run();
    // Read straight after the insert, before another statement changes the count. 0 means the id
    // was there, and the early return rolls back.
    if (sqlite3_changes(c_.db) == 0) return false;
    // Inserted in the order given, so results with equal scores from one run keep that order by
    // their rising seq.
    for (const NewResult& r : results)
      addResult_.Start().Text(id).Int(r.round).Blob(r.line.data(), r.line.size()).Int(ResultScore(r.line)).Run();
    t.Commit();
    return true;
  }

  bool HasRun(const std::string& id) override {
    const bool found = hasRun_.Start().Text(id).Step();
    // One step leaves the statement on its row; without the reset its read would stay open and
    // keep the WAL from being fully checkpointed and restarted.
    hasRun_.Reset();
    return found;
  }

  std::optional<std::vector<std::uint8_t>> Recording(const std::string& id) override {
    std::optional<std::vector<std::uint8_t>> found;
    if (recording_.Start().Text(id).Step()) {
      const std::string bytes = recording_.ColumnBytes(0);
      found.emplace(bytes.begin(), bytes.end());
    }
    recording_.Reset();
    return found;
  }

  std::vector<HallResult> Best(int count) override {
    std::vector<HallResult> out;
    best_.Start().Int(count);
    while (best_.Step()) {
      out.push_back(
          {best_.ColumnBytes(0), static_cast<int>(best_.ColumnInt(1)), best_.ColumnBytes(2), best_.ColumnInt(3)});
    }
    best_.Reset();
    return out;
  }

  bool Hide(const std::string& id) override {
    Transaction t(begin_, commit_, rollback_);
    hideRun_.Start().Text(id).Run();
    // Taken before the next update overwrites the count. The update matches rows already hidden,
    // so a second Hide of the same run is true as well.
    const bool found = sqlite3_changes(c_.db) > 0;
    hideResults_.Start().Text(id).Run();
    t.Commit();
    return found;
  }

 private:
  // Set up and migrated before the statements are prepared.
  static bool SetUp(Connection& c) {
    // Comes first, so the statements below and Migrate wait up to 5 seconds for a lock held by
    // another process.
    sqlite3_busy_timeout(c.db, 5000);
    sqlite3_extended_result_codes(c.db, 1);
    c.Exec("PRAGMA journal_mode = WAL");
    c.Exec("PRAGMA synchronous = FULL");
    // SQLite keeps this setting per connection, and it cannot be changed inside a transaction, so
    // it stands before Migrate.
    c.Exec("PRAGMA foreign_keys = ON");
    Migrate(c);
    return true;
  }
  Connection c_;
  // The order of the members matters. The connection opens, this initializer creates the tables,
  // and only then can the statements below be prepared against them. Destruction goes the other
  // way, so the statements are finalized before sqlite3_close, which refuses to close while any
  // remain.
  bool ready_ = SetUp(c_);
  Statement begin_{c_.db, "BEGIN IMMEDIATE"};
  Statement commit_{c_.db, "COMMIT"};
  Statement rollback_{c_.db, "ROLLBACK"};
  Statement addRun_{c_.db, "INSERT INTO runs (id, recording) VALUES (?, ?) ON CONFLICT (id) DO NOTHING"};
  Statement addResult_{c_.db, "INSERT INTO results (run_id, round, line, score) VALUES (?, ?, ?, ?)"};
  Statement hasRun_{c_.db, "SELECT 1 FROM runs WHERE id = ?"};
  Statement recording_{c_.db, "SELECT recording FROM runs WHERE id = ? AND hidden = 0"};
  // The condition and the order match the partial index results_best, so SQLite can read the best
  // rows from it without sorting.
  Statement best_{c_.db,
                  "SELECT run_id, round, line, seq FROM results WHERE hidden = 0 ORDER BY score DESC, seq LIMIT ?"};
  Statement hideRun_{c_.db, "UPDATE runs SET hidden = 1 WHERE id = ?"};
  Statement hideResults_{c_.db, "UPDATE results SET hidden = 1 WHERE run_id = ?"};
};

}  // namespace

std::unique_ptr<HallStore> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }

std::unique_ptr<HallStore> OpenStore(const std::string& url) {
  // Drops the 7 characters of the prefix: "sqlite:vostek-hall.db" opens "vostek-hall.db". A
  // PostgreSQL address is passed on whole, scheme included.
  if (url.starts_with("sqlite:")) return OpenSqliteStore(url.substr(7));
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) return OpenPostgresStore(url);
  throw std::runtime_error("unknown database " + url + " (sqlite:PATH or postgresql://...)");
}

}  // namespace vostek::hall
