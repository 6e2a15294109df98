/*
 * Turns SQLite's result codes into exceptions and ties its handles to object lifetimes. A
 * statement is used in a fixed order: Start, one bind per parameter, then Run, or Step with column
 * reads and a Reset. Transaction borrows three prepared statements, which must outlive it, as the
 * connection must outlive its statements. The connection is opened without SQLite's own mutex, so
 * one thread at a time may use it and what was prepared on it.
 */
#pragma once
// SQLite for the hall's store, as RAII: a connection, statements prepared once
// and bound from their first parameter, and a transaction that rolls back
// unless committed. A failure the database may recover from (busy, full, an
// I/O error) throws StoreUnavailable; any other, std::runtime_error.

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "hall/hall_store.h"

namespace vostek::hall::sqlite {

// The low byte holds the primary code, so extended codes are sorted with their family: 517 (busy,
// snapshot) & 0xff is 5, SQLITE_BUSY.
inline bool Unavailable(int code) {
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

[[noreturn]] inline void Fail(sqlite3* db, int code, std::string_view what) {
  // The text is copied at once, as the next call on the connection may overwrite it.
  const std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
  if (Unavailable(code)) throw StoreUnavailable(message);
  throw std::runtime_error(message);
}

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
    // A reset alone keeps the old values, so a parameter left out would silently reuse the last
    // one.
    sqlite3_clear_bindings(s_);
    next_ = 1;
    return *this;
  }
  Statement& Text(const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so temporaries may be bound.
    return Check(sqlite3_bind_text(s_, next_++, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
  }
  Statement& Blob(const void* data, std::size_t size) {
    // A null pointer would bind NULL, and an empty vector may give one; a non-null pointer with
    // size 0 binds an empty blob.
    return Check(sqlite3_bind_blob64(s_, next_++, size ? data : "", size, SQLITE_TRANSIENT));
  }
  Statement& Int(std::int64_t v) { return Check(sqlite3_bind_int64(s_, next_++, v)); }
  // True while there is a row.
  bool Step() {
    const int code = sqlite3_step(s_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    sqlite3_reset(s_);
    Fail(db_, code, "step");
  }
  void Run() {
    while (Step()) {
    }
    // Ends the statement, so that it holds no lock until its next use.
    sqlite3_reset(s_);
  }
  std::int64_t ColumnInt(int i) { return sqlite3_column_int64(s_, i); }
  std::string ColumnBytes(int i) {
    // The pointer lasts only until the next step or reset, hence the copy. It is null for NULL and
    // for an empty blob.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(s_, i));
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(s_, i))) : std::string();
  }
  std::string ColumnText(int i) {
    // Ends at the first NUL; ColumnBytes keeps the full length.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
    return text ? std::string(text) : std::string();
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
      const std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
      // SQLite can hand out a handle even when opening fails, and the destructor does not run
      // after a throwing constructor.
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
      const std::string why = error ? error : sqlite3_errstr(code);
      sqlite3_free(error);
      if (Unavailable(code)) throw StoreUnavailable(why);
      throw std::runtime_error(why);
    }
  }
  sqlite3* db = nullptr;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Statement& begin, Statement& commit, Statement& rollback)
      : commit_(commit), rollback_(rollback) {
    begin.Start().Run();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!done_) {
      // SQLite may already have rolled back by itself, and then ROLLBACK fails; a destructor must
      // not throw.
      try {
        rollback_.Start().Run();
      } catch (...) {
      }
    }
  }
  void Commit() {
    commit_.Start().Run();
    // Set only after COMMIT succeeded, so a failed one is still rolled back.
    done_ = true;
  }

 private:
  Statement& commit_;
  Statement& rollback_;
  bool done_ = false;
};

}  // namespace vostek::hall::sqlite
