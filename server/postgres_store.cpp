#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "score_store.h"

namespace {

struct Result {
  PGresult* r;
  ~Result() { PQclear(r); }
};

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records ("
    " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, seconds BIGINT NOT NULL, updated TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),"
    " PRIMARY KEY (map, diff, single, name));"
    "CREATE INDEX IF NOT EXISTS records_rank ON records (map, diff, score DESC, seconds, updated DESC);";

// One statement is one transaction; it returns a row only when the record was kept.
constexpr const char* kSubmit =
    "INSERT INTO records (map, diff, single, name, score, seconds) VALUES ($1, $2, $3, $4, $5, $6)"
    " ON CONFLICT (map, diff, single, name) DO UPDATE SET"
    " score = EXCLUDED.score, seconds = EXCLUDED.seconds, updated = clock_timestamp()"
    " WHERE EXCLUDED.score > records.score"
    " OR (EXCLUDED.score = records.score AND EXCLUDED.seconds < records.seconds)"
    " RETURNING 1";
// One row per name, its best: a name may hold a Story and a Survival record here.
constexpr const char* kTop =
    "SELECT name, score, seconds FROM ("
    " SELECT name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM records WHERE map = $1 AND diff = $2) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT $3";

// A few connections, each used by one request at a time.
class PostgresStore : public ScoreStore {
 public:
  PostgresStore(const std::string& conninfo, int connections) : conninfo_(conninfo) {
    try {
      Open(connections);
    } catch (...) {
      for (PGconn* c : free_) PQfinish(c);
      throw;
    }
    all_ = free_;
  }
  ~PostgresStore() override {
    for (PGconn* c : all_) PQfinish(c);
  }

  void Open(int connections) {
    for (int i = 0; i < std::max(1, connections); ++i) {
      PGconn* c = Connect();
      free_.push_back(c);
      if (i == 0) {
        // Two servers starting at once may both create the table: one waits for the other.
        Check(c, PQexec(c, "SELECT pg_advisory_lock(7130)"), PGRES_TUPLES_OK);
        Check(c, PQexec(c, kSchema), PGRES_COMMAND_OK);
        Check(c, PQexec(c, "SELECT pg_advisory_unlock(7130)"), PGRES_TUPLES_OK);
      }
    }
  }

  bool Submit(const ScoreRecord& r) override {
    const std::string diff = std::to_string(r.difficulty), single = r.story ? "1" : "0",
                      score = std::to_string(r.score), seconds = std::to_string(r.seconds);
    const char* values[] = {r.map.c_str(),  diff.c_str(),  single.c_str(),
                            r.name.c_str(), score.c_str(), seconds.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c, kSubmit, 6, nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    return PQntuples(res.r) > 0;
  }

  std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit) override {
    const std::string diff = std::to_string(difficulty), lim = std::to_string(limit);
    const char* values[] = {map.c_str(), diff.c_str(), lim.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c, kTop, 3, nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    std::vector<ScoreRow> rows;
    for (int i = 0; i < PQntuples(res.r); ++i)
      rows.push_back({PQgetvalue(res.r, i, 0), static_cast<int32_t>(std::stol(PQgetvalue(res.r, i, 1))),
                      std::stoll(PQgetvalue(res.r, i, 2))});
    return rows;
  }

  void Clear() override {
    Lease lease(*this);
    Check(lease.c, PQexec(lease.c, "DELETE FROM records"), PGRES_COMMAND_OK);
  }

 private:
  struct Lease {
    PostgresStore& store;
    PGconn* c;
    explicit Lease(PostgresStore& s) : store(s), c(s.Take()) {}
    ~Lease() { store.Give(c); }
  };

  PGconn* Connect() {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
      // The message may quote the host, never the password; the address itself is not repeated.
      const std::string why = PQerrorMessage(c);
      PQfinish(c);
      throw StoreError("cannot connect to PostgreSQL: " + why);
    }
    // "already exists, skipping" and the like are no news for the server's log.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    return c;
  }

  PGconn* Take() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !free_.empty(); });
    PGconn* c = free_.back();
    free_.pop_back();
    lock.unlock();
    if (PQstatus(c) != CONNECTION_OK) PQreset(c);  // the server restarted: try once to come back
    return c;
  }
  void Give(PGconn* c) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(c);
    }
    ready_.notify_one();
  }

  static void CheckKeep(PGconn* c, PGresult* r, ExecStatusType want) {
    if (PQresultStatus(r) != want) throw StoreError(PQerrorMessage(c));
  }
  static void Check(PGconn* c, PGresult* r, ExecStatusType want) {
    Result res{r};
    CheckKeep(c, r, want);
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<PGconn*> free_, all_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections) {
  return std::make_unique<PostgresStore>(conninfo, connections);
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int pg_connections) {
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(db, pg_connections);
  return OpenSqliteStore(db);
}
