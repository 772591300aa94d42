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

// A record sent with its replay, waiting for a verifier.
struct PendingCheck {
  int64_t id = 0;
  ScoreRecord record;
  std::string address;  // the sender's, for the log
  std::string replay;   // compressed, as it came
};

enum class CheckStatus : int { Queued = 0, Taken = 1, Verified = 2, Refused = 3, Unknown = 9 };

struct CheckState {
  CheckStatus status = CheckStatus::Unknown;
  std::string reason;  // why it was refused
  int place = 0;       // verified: the record's place in its table
};

// A verified record as the leaderboard page lists it.
struct BoardRow {
  int64_t check_id = 0;  // its replay
  std::string name;
  int32_t score = 0;
  int64_t seconds = 0;
  int64_t date = 0;  // Unix seconds of the record
};

// A check a verifier holds. Finish() stores the outcome (and the verified
// record) in one transaction; a lease dropped without it, or a verifier that
// dies, leaves the check queued for another.
class CheckLease {
 public:
  virtual ~CheckLease() = default;
  virtual const PendingCheck& check() const = 0;
  // `reason` empty: verified.
  virtual void Finish(const std::string& reason) = 0;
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
  // Submit() keeps plain records, which nobody checked; Top() lists them with
  // `verified` false. Verified records come only from a finished check.
  virtual std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit, bool verified = false) = 0;
  // Queues a record with its replay; returns the check's ticket.
  virtual int64_t Enqueue(const ScoreRecord& record, const std::string& address, const std::string& replay) = 0;
  // Whether a record exactly like this one came with a replay (queued or checked).
  virtual bool HasCheckFor(const ScoreRecord& record) = 0;
  // The oldest queued check, or null when none is waiting.
  virtual std::unique_ptr<CheckLease> TakeCheck() = 0;
  virtual CheckState StateOf(int64_t ticket) = 0;
  // Verified records of a map and difficulty, one per name, best first; `name`
  // not empty: only names that contain it.
  virtual std::vector<BoardRow> Board(const std::string& map, int difficulty, const std::string& name, int limit) = 0;
  // The replay of a verified record, compressed; false when there is none.
  virtual bool VerifiedReplay(int64_t check_id, std::string& packed) = 0;
  // Drops every record: for tests and load runs on a throwaway database.
  virtual void Clear() = 0;
};

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path);
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections);
// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is a SQLite file.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int pg_connections = 4);
