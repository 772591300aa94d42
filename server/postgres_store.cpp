/*
 * Stores scores in PostgreSQL through libpq, on a fixed pool of connections that request threads
 * and verifiers share. Submit writes straight to records, while Enqueue puts a claim with its
 * replay into checks. TakeCheck hands a waiting check to a verifier, and Finish marks it and, if
 * it passed, offers it to verified, which Board and the verified form of Top read. Most calls
 * lease a connection for one call, but a taken check keeps its connection and an open transaction
 * until it is destroyed. Failed statements surface as StoreError.
 */
#include <libpq-fe.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "score_store.h"

namespace {

// Clears the result on every way out, including a throw from CheckKeep. A copy would clear the
// same result twice, so build it in place and do not pass it by value.
struct Result {
  PGresult* r;
  ~Result() { PQclear(r); }
};

// Run at each start, so every statement has to be harmless when its object exists. An existing
// table is left as it is: a column added here does not reach it. The primary keys of records and
// verified are also the conflict targets of kSubmit and kVerify, so they must change together.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS records ("
    " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, seconds BIGINT NOT NULL, updated TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),"
    " PRIMARY KEY (map, diff, single, name));"
    "CREATE INDEX IF NOT EXISTS records_rank ON records (map, diff, score DESC, seconds, updated DESC);"
    "CREATE TABLE IF NOT EXISTS checks ("
    " id BIGSERIAL PRIMARY KEY, map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL,"
    " name TEXT NOT NULL, score INTEGER NOT NULL, seconds BIGINT NOT NULL, address TEXT NOT NULL,"
    " replay BYTEA NOT NULL, status INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '',"
    " created TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp());"
    "CREATE INDEX IF NOT EXISTS checks_waiting ON checks (status, id);"
    "CREATE INDEX IF NOT EXISTS checks_claim ON checks (map, diff, single, name, score, seconds);"
    "CREATE TABLE IF NOT EXISTS verified ("
    " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, seconds BIGINT NOT NULL, updated TIMESTAMPTZ NOT NULL DEFAULT clock_timestamp(),"
    " check_id BIGINT NOT NULL, PRIMARY KEY (map, diff, single, name));"
    "CREATE INDEX IF NOT EXISTS verified_rank ON verified (map, diff, score DESC, seconds, updated DESC);";
// Ranks verified by the same rule as kTop and takes the same parameters, so Top can swap one for
// the other. The place filter sits in an outer query because WHERE cannot use a window function,
// and the limit then counts names, not rows.
constexpr const char* kTopVerified =
    "SELECT name, score, seconds FROM ("
    " SELECT name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM verified WHERE map = $1 AND diff = $2) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT $3";
// strpos looks for plain text, so % and _ in a search have no special meaning as they would with
// LIKE. An empty search matches every name. The time leaves as Unix seconds.
constexpr const char* kBoard =
    "SELECT check_id, name, score, seconds, EXTRACT(EPOCH FROM updated)::BIGINT FROM ("
    " SELECT check_id, name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM verified WHERE map = $1 AND diff = $2 AND strpos(lower(name), lower($3)) > 0) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT $4";
// Verifiers on any number of machines share the queue: each takes the oldest
// check nobody holds, and holds it in its transaction until it is judged.
constexpr const char* kTake =
    "SELECT id, map, diff, single, name, score, seconds, address, replay FROM checks WHERE status = 0"
    " ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED";
// A higher score wins, and an equal score wins only with less time. Against a stored 500 in 90
// seconds, 500 in 80 replaces it, while 500 in 90 or 400 in 10 changes nothing. The check id moves
// with the score, so the row keeps pointing at the replay that earned it.
constexpr const char* kVerify =
    "INSERT INTO verified (map, diff, single, name, score, seconds, check_id) VALUES ($1, $2, $3, $4, $5, $6, $7)"
    " ON CONFLICT (map, diff, single, name) DO UPDATE SET"
    " score = EXCLUDED.score, seconds = EXCLUDED.seconds, updated = clock_timestamp(), check_id = EXCLUDED.check_id"
    " WHERE EXCLUDED.score > verified.score"
    " OR (EXCLUDED.score = verified.score AND EXCLUDED.seconds < verified.seconds)";

// The six fields that say which record it is, as text parameters.
struct RecordParams {
  // libpq takes text parameters as pointers, so these strings must live until the call returns.
  // Keep the object in a named local, as the callers do.
  std::string diff, single, score, seconds;
  explicit RecordParams(const ScoreRecord& r)
      : diff(std::to_string(r.difficulty)),
        single(r.story ? "1" : "0"),
        score(std::to_string(r.score)),
        seconds(std::to_string(r.seconds)) {}
};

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
      // A constructor that throws gets no destructor call, so connections opened before the
      // failure are closed here.
      Open(connections);
    } catch (...) {
      for (PGconn* c : free_) PQfinish(c);
      throw;
    }
    // free_ shrinks while connections are in use; all_ keeps the full list for the destructor.
    all_ = free_;
  }
  ~PostgresStore() override {
    // Closes connections whether or not they were given back, so no lease or held check may
    // outlive the store.
    for (PGconn* c : all_) PQfinish(c);
  }

  // Opens at least one connection, whatever number is asked for. Only the first one sets up the
  // schema.
  void Open(int connections) {
    for (int i = 0; i < std::max(1, connections); ++i) {
      PGconn* c = Connect();
      free_.push_back(c);
      if (i == 0) {
        // Two servers starting at once may both create the table: one waits for the other.
        Check(c, PQexec(c, "SELECT pg_advisory_lock(7130)"), PGRES_TUPLES_OK);
        // If this throws, the lock is not left behind: it belongs to the session, which ends when
        // the constructor closes the connection.
        Check(c, PQexec(c, kSchema), PGRES_COMMAND_OK);
        Check(c, PQexec(c, "SELECT pg_advisory_unlock(7130)"), PGRES_TUPLES_OK);
      }
    }
  }

  // True when the record was new or better than the stored one. The comparison happens inside the
  // statement, so two submissions for one name at the same moment cannot overwrite the better with
  // the worse.
  bool Submit(const ScoreRecord& r) override {
    const std::string diff = std::to_string(r.difficulty), single = r.story ? "1" : "0",
                      score = std::to_string(r.score), seconds = std::to_string(r.seconds);
    // The order has to follow $1 to $6. No types are passed, so the server infers them from the
    // columns and reads the text "500" as an integer.
    const char* values[] = {r.map.c_str(),  diff.c_str(),  single.c_str(),
                            r.name.c_str(), score.c_str(), seconds.c_str()};
    // Declared before the result, so the result is cleared first and the connection goes back
    // last.
    Lease lease(*this);
    Result res{PQexecParams(lease.c, kSubmit, 6, nullptr, values, nullptr, nullptr, 0)};
    // A weaker record gives zero rows but still this status, so it comes out as false and not as
    // an error.
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    return PQntuples(res.r) > 0;
  }

  // Rows come back best first, and an unknown map gives an empty list.
  std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit, bool verified) override {
    const std::string diff = std::to_string(difficulty), lim = std::to_string(limit);
    const char* values[] = {map.c_str(), diff.c_str(), lim.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c, verified ? kTopVerified : kTop, 3, nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    std::vector<ScoreRow> rows;
    for (int i = 0; i < PQntuples(res.r); ++i)
      rows.push_back({PQgetvalue(res.r, i, 0), static_cast<int32_t>(std::stol(PQgetvalue(res.r, i, 1))),
                      std::stoll(PQgetvalue(res.r, i, 2))});
    return rows;
  }

  // PQexec runs the three statements as one transaction, so a failure leaves all tables as they
  // were. DELETE does not reset the id sequence, so an old ticket will not come to mean a new
  // check.
  void Clear() override {
    Lease lease(*this);
    Check(lease.c, PQexec(lease.c, "DELETE FROM records; DELETE FROM verified; DELETE FROM checks"), PGRES_COMMAND_OK);
  }

  // Returns the new row's id, the ticket that StateOf takes later.
  int64_t Enqueue(const ScoreRecord& r, const std::string& address, const std::string& replay) override {
    const RecordParams p(r);
    const char* values[] = {r.map.c_str(),   p.diff.c_str(),    p.single.c_str(), r.name.c_str(),
                            p.score.c_str(), p.seconds.c_str(), address.c_str(),  replay.data()};
    // Lengths count only for binary parameters. The replay needs one because it may contain zero
    // bytes, where a text parameter would end.
    const int lengths[] = {0, 0, 0, 0, 0, 0, 0, static_cast<int>(replay.size())};
    const int formats[] = {0, 0, 0, 0, 0, 0, 0, 1};  // the replay goes as bytes
    Lease lease(*this);
    Result res{PQexecParams(lease.c,
                            "INSERT INTO checks (map, diff, single, name, score, seconds, address, replay)"
                            " VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id",
                            8, nullptr, values, lengths, formats, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    return std::stoll(PQgetvalue(res.r, 0, 0));
  }

  // All six fields must match, but the status is not looked at: a claim that is waiting, passed or
  // refused counts alike. The same score with another time is a different claim.
  bool HasCheckFor(const ScoreRecord& r) override {
    const RecordParams p(r);
    const char* values[] = {r.map.c_str(),  p.diff.c_str(),  p.single.c_str(),
                            r.name.c_str(), p.score.c_str(), p.seconds.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c,
                            "SELECT 1 FROM checks WHERE map = $1 AND diff = $2 AND single = $3 AND name = $4"
                            " AND score = $5 AND seconds = $6 LIMIT 1",
                            6, nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    return PQntuples(res.r) > 0;
  }

  // Returns the oldest waiting check that no other verifier holds, or null when there is none.
  // With 7 and 8 waiting, the first caller locks 7 and the second gets 8 without waiting. The
  // status stays 0 while the check is held; the row lock alone keeps others away. Any throw
  // destroys the held check, which rolls back and returns the connection.
  std::unique_ptr<CheckLease> TakeCheck() override {
    auto held = std::make_unique<HeldCheck>(*this);
    PGconn* c = held->c;
    Check(c, PQexec(c, "BEGIN"), PGRES_COMMAND_OK);
    // Set only once BEGIN has worked, so the destructor does not roll back a transaction that
    // never began.
    held->open = true;
    Result res{PQexecParams(c, kTake, 0, nullptr, nullptr, nullptr, nullptr, 0)};
    CheckKeep(c, res.r, PGRES_TUPLES_OK);
    if (PQntuples(res.r) == 0) return nullptr;  // the destructor rolls back
    PendingCheck& p = held->pending;
    p.id = std::stoll(PQgetvalue(res.r, 0, 0));
    // Column numbers follow the SELECT list of kTake, so a column added in the middle shifts all
    // that come after it.
    p.record = {PQgetvalue(res.r, 0, 1),
                std::stoi(PQgetvalue(res.r, 0, 2)),
                std::string(PQgetvalue(res.r, 0, 3)) == "1",
                PQgetvalue(res.r, 0, 4),
                static_cast<int32_t>(std::stol(PQgetvalue(res.r, 0, 5))),
                std::stoll(PQgetvalue(res.r, 0, 6))};
    p.address = PQgetvalue(res.r, 0, 7);
    size_t length = 0;
    // The result was asked for as text, so the replay arrives escaped and has to be decoded. The
    // buffer belongs to libpq and is freed with PQfreemem once copied.
    unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(res.r, 0, 8)), &length);
    if (bytes == nullptr) throw StoreError("cannot read a queued replay");
    p.replay.assign(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return held;
  }

  // An unknown ticket gives a default CheckState, and a place is worked out only for a verified
  // check.
  CheckState StateOf(int64_t ticket) override {
    const std::string id = std::to_string(ticket);
    const char* values[] = {id.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c, "SELECT status, reason, map, diff, score, seconds FROM checks WHERE id = $1", 1,
                            nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    CheckState state;
    if (PQntuples(res.r) == 0) return state;
    state.status = static_cast<CheckStatus>(std::stoi(PQgetvalue(res.r, 0, 0)));
    state.reason = PQgetvalue(res.r, 0, 1);
    if (state.status == CheckStatus::Verified) {
      // These pointers reach into the first result, which stays alive to the end of the function,
      // so nothing is copied.
      const char* where[] = {PQgetvalue(res.r, 0, 2), PQgetvalue(res.r, 0, 3), PQgetvalue(res.r, 0, 4),
                             PQgetvalue(res.r, 0, 5)};
      // Runs on the lease already held. Taking a second one here could wait forever once every
      // connection is in use by a caller doing the same.
      Result place{PQexecParams(lease.c,
                                "SELECT COUNT(DISTINCT name) FROM verified WHERE map = $1 AND diff = $2"
                                " AND (score > $3 OR (score = $3 AND seconds < $4))",
                                4, nullptr, where, nullptr, nullptr, 0)};
      CheckKeep(lease.c, place.r, PGRES_TUPLES_OK);
      // One more than the number of names with a better record. If only one name is ahead, the
      // place is 2. An equal score and time is not ahead, so ties share a place.
      state.place = std::stoi(PQgetvalue(place.r, 0, 0)) + 1;
    }
    return state;
  }

  // The search text travels as a parameter, so quotes in it cannot change the statement.
  std::vector<BoardRow> Board(const std::string& map, int difficulty, const std::string& name, int limit) override {
    const std::string diff = std::to_string(difficulty), lim = std::to_string(limit);
    const char* values[] = {map.c_str(), diff.c_str(), name.c_str(), lim.c_str()};
    Lease lease(*this);
    Result res{PQexecParams(lease.c, kBoard, 4, nullptr, values, nullptr, nullptr, 0)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    std::vector<BoardRow> rows;
    // The column order of kBoard has to match the field order of BoardRow.
    for (int i = 0; i < PQntuples(res.r); ++i)
      rows.push_back({std::stoll(PQgetvalue(res.r, i, 0)), PQgetvalue(res.r, i, 1),
                      static_cast<int32_t>(std::stol(PQgetvalue(res.r, i, 2))), std::stoll(PQgetvalue(res.r, i, 3)),
                      std::stoll(PQgetvalue(res.r, i, 4))});
    return rows;
  }

  // False for an unknown id or a check with another status, and packed is then left untouched. The
  // status number in the query has to agree with the one Finish writes for CheckStatus::Verified.
  bool VerifiedReplay(int64_t check_id, std::string& packed) override {
    const std::string id = std::to_string(check_id);
    const char* values[] = {id.c_str()};
    Lease lease(*this);
    // Asked for as bytes: the replay comes back as it went in.
    Result res{PQexecParams(lease.c, "SELECT replay FROM checks WHERE id = $1 AND status = 2", 1, nullptr, values,
                            nullptr, nullptr, 1)};
    CheckKeep(lease.c, res.r, PGRES_TUPLES_OK);
    if (PQntuples(res.r) == 0) return false;
    // The length comes from libpq because a replay may hold zero bytes. In binary form there is
    // nothing to unescape, unlike in TakeCheck.
    packed.assign(PQgetvalue(res.r, 0, 0), static_cast<size_t>(PQgetlength(res.r, 0, 0)));
    return true;
  }

 private:
  // A check held in an open transaction on a connection of its own: if the
  // verifier dies, PostgreSQL rolls it back and the check waits for another.
  struct HeldCheck : CheckLease {
    PostgresStore& store;
    PGconn* c;
    // True from a successful BEGIN to a successful COMMIT.
    bool open = false;
    PendingCheck pending;
    // Waits while the pool is empty, then keeps the connection for the life of the check. Each
    // check in hand is one connection fewer for requests.
    explicit HeldCheck(PostgresStore& s) : store(s), c(s.Take()) {}
    ~HeldCheck() override {
      // A check that was not finished goes back to the queue. The rollback has to come before
      // Give, or the next user would get a connection inside an old transaction. Its result is not
      // examined, since a destructor must not throw.
      if (open) PQclear(PQexec(c, "ROLLBACK"));
      store.Give(c);
    }
    const PendingCheck& check() const override { return pending; }
    // An empty reason means the replay passed; any other text refuses the claim and is stored for
    // StateOf. The status and the verified row are written in one transaction, so no reader sees
    // one without the other. If a step throws, open stays true and the destructor undoes the
    // whole.
    void Finish(const std::string& reason) override {
      const std::string status =
          std::to_string(static_cast<int>(reason.empty() ? CheckStatus::Verified : CheckStatus::Refused));
      const std::string id = std::to_string(pending.id);
      const char* done[] = {status.c_str(), reason.c_str(), id.c_str()};
      Check(c,
            PQexecParams(c, "UPDATE checks SET status = $1, reason = $2 WHERE id = $3", 3, nullptr, done, nullptr,
                         nullptr, 0),
            PGRES_COMMAND_OK);
      if (reason.empty()) {
        const ScoreRecord& r = pending.record;
        const RecordParams p(r);
        const char* values[] = {r.map.c_str(),   p.diff.c_str(),    p.single.c_str(), r.name.c_str(),
                                p.score.c_str(), p.seconds.c_str(), id.c_str()};
        // A passed check that does not beat the stored record changes no row, and that is still
        // success.
        Check(c, PQexecParams(c, kVerify, 7, nullptr, values, nullptr, nullptr, 0), PGRES_COMMAND_OK);
      }
      // Makes the verdict visible to others and releases the row lock.
      Check(c, PQexec(c, "COMMIT"), PGRES_COMMAND_OK);
      open = false;
    }
  };

  // Borrows a connection for one scope and gives it back on a throw too. Do not take a second
  // lease while holding one: with a pool of one connection that waits forever.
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

  // Blocks without a time limit until a connection is free. If the reset fails, the dead
  // connection is handed out all the same and the caller's first statement throws StoreError; the
  // next Take of it tries again.
  PGconn* Take() {
    std::unique_lock lock(mutex_);
    // The condition is checked again after each wake-up, since another thread may have taken the
    // connection first.
    ready_.wait(lock, [this] { return !free_.empty(); });
    PGconn* c = free_.back();
    free_.pop_back();
    // A reset talks to the network and may be slow, so it runs outside the lock and others can go
    // on taking and giving.
    lock.unlock();
    if (PQstatus(c) != CONNECTION_OK) PQreset(c);  // the server restarted: try once to come back
    return c;
  }
  void Give(PGconn* c) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(c);
    }
    // One connection came back, so one waiter is enough. Notifying after the lock is released lets
    // it proceed at once.
    ready_.notify_one();
  }

  // Leaves the result with the caller, who still reads rows from it. The message comes from the
  // connection, so call this before running anything else on it.
  static void CheckKeep(PGconn* c, PGresult* r, ExecStatusType want) {
    if (PQresultStatus(r) != want) throw StoreError(PQerrorMessage(c));
  }
  // For statements whose rows nobody reads: takes over the result and clears it, also when the
  // status is wrong.
  static void Check(PGconn* c, PGresult* r, ExecStatusType want) {
    Result res{r};
    CheckKeep(c, r, want);
  }

  std::string conninfo_;
  std::mutex mutex_;
  std::condition_variable ready_;
  // The mutex guards free_. all_ does not change after the constructor, so it needs no lock.
  std::vector<PGconn*> free_, all_;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& conninfo, int connections) {
  return std::make_unique<PostgresStore>(conninfo, connections);
}

// Only these two URL prefixes select PostgreSQL. Any other text goes to the SQLite store, where
// the connection count is not used.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& db, int pg_connections) {
  if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0)
    return OpenPostgresStore(db, pg_connections);
  return OpenSqliteStore(db);
}
