#pragma once
// Where the hall keeps its runs and their results: a database, SQLite or
// PostgreSQL. The hall process keeps nothing of its own, so several processes
// may serve one PostgreSQL database. Every method commits before it returns.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hall/hall_table.h"

namespace vostek::hall {

// The database cannot answer now (down, full, busy): the request may be tried again.
struct StoreUnavailable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A result of a run, before it is stored.
struct NewResult {
  int round = 0;
  std::string line;
};

class HallStore {
 public:
  virtual ~HallStore() = default;
  // Stores the run and its results in one transaction. False when a run with
  // this id was there already (then nothing changes).
  virtual bool AddRun(const std::string& id, const std::vector<std::uint8_t>& recording,
                      const std::vector<NewResult>& results) = 0;
  virtual bool HasRun(const std::string& id) = 0;
  // The recording of a run that is not hidden.
  virtual std::optional<std::vector<std::uint8_t>> Recording(const std::string& id) = 0;
  // The results that can hold a place: the `count` best by score, earlier first
  // among equals, none hidden.
  virtual std::vector<HallResult> Best(int count) = 0;
  // Hides a run and its results; false when there is no such run.
  virtual bool Hide(const std::string& id) = 0;
};

// Opens the store `url` names: "sqlite:PATH" (the file made on first use) or
// "postgresql://..." / "postgres://...". Brings its tables to the newest
// version. Throws std::runtime_error with the reason.
std::unique_ptr<HallStore> OpenStore(const std::string& url);

// Made by each kind; the connection is opened and migrated.
std::unique_ptr<HallStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<HallStore> OpenPostgresStore(const std::string& url);

}  // namespace vostek::hall
