#pragma once
// Where ferrodune-scores keeps its records: SQLite for one process, PostgreSQL
// for several sharing one database. Values reach SQL only as bound parameters.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct ScoreRecord {
  std::string map;  // lower case, as the game sends it
  int difficulty = 0;
  bool story = false;  // Story and Survival records are kept apart
  std::string name;
  int32_t score = 0;
  int64_t seconds = 0;
};

struct ScoreRow {
  std::string name;
  int32_t score = 0;
  int64_t seconds = 0;
};

// A store that cannot do what was asked (connection lost, disk full).
struct StoreError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;
  // Keeps the record when it beats the name's best for that map, difficulty and
  // mode (a higher score, or the same score faster). True when it was kept.
  // Returns only once the write is committed.
  virtual bool Submit(const ScoreRecord& record) = 0;
  // The best `limit` rows for a map and difficulty, one per name (its best of
  // Story and Survival): higher score first, then faster.
  virtual std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit) = 0;
  // Drops every record: for tests and load runs on a throwaway database.
  virtual void Clear() = 0;
};

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections);
// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is a SQLite file.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int pg_connections = 4);
