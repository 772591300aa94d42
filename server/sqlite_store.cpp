/*
 * Keeps plain records, queued checks and verified records in one SQLite file. Plain records go
 * through a queue to a writer thread, which commits them in batches and then answers the callers.
 * Top() reads on a small pool of connections, while the check queue, the board and replay
 * downloads use the writer's connection directly, under writer_mutex_. A check goes from queued to
 * taken, held by a lease, and from there to verified or refused, or back to queued when the lease
 * is dropped. A second thread copies the WAL into the database file.
 */
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "score_store.h"

namespace {

// Owns one prepared statement. It must go before its connection is closed, since sqlite3_close()
// refuses while statements are left.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) throw StoreError(sqlite3_errmsg(db));
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() { return stmt_; }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Clears a statement's bindings whatever way the use ends.
struct Reset {
  sqlite3_stmt* s;
  // Without the reset the next binds would fail, as SQLite takes no new values on a statement in
  // mid-run. Clearing lets go of the copied texts.
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw StoreError(why);
  }
}

// NOMUTEX leaves out SQLite's own locking of the connection, so the users of a handle must see to
// it that only one thread at a time is in it.
sqlite3* Open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    // SQLite hands back a handle even when opening fails; it holds the message and must still be
    // closed. It is null only when there was no memory for it.
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError("cannot open " + path + ": " + why);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

// Inserts a name's first record or replaces a worse one: against 500 points in 90 seconds, 500 in
// 80 wins and 500 in 90 does not. RETURNING gives a row only when something was written, which is
// how Upsert() learns the outcome.
constexpr const char* kSubmit =
    "INSERT INTO records (map, diff, single, name, score, seconds, updated) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
    " ON CONFLICT (map, diff, single, name) DO UPDATE SET"
    " score = excluded.score, seconds = excluded.seconds, updated = excluded.updated"
    " WHERE excluded.score > records.score"
    " OR (excluded.score = records.score AND excluded.seconds < records.seconds)"
    " RETURNING 1";
// One row per name, its best: a name may hold a Story and a Survival record here.
constexpr const char* kTop =
    "SELECT name, score, seconds FROM ("
    " SELECT name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM records WHERE map = ?1 AND diff = ?2) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT ?3";
constexpr const char* kTopVerified =
    "SELECT name, score, seconds FROM ("
    " SELECT name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM verified WHERE map = ?1 AND diff = ?2) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT ?3";
// The filter looks at the name alone, so a name's rows pass or fail together and place 1 is still
// its best. SQLite's built-in lower() folds ASCII letters only.
constexpr const char* kBoard =
    "SELECT check_id, name, score, seconds, updated FROM ("
    " SELECT check_id, name, score, seconds, updated, ROW_NUMBER() OVER"
    " (PARTITION BY name ORDER BY score DESC, seconds ASC, updated DESC) AS place"
    " FROM verified WHERE map = ?1 AND diff = ?2 AND instr(lower(name), lower(?3)) > 0) AS best"
    " WHERE place = 1 ORDER BY score DESC, seconds ASC, updated DESC LIMIT ?4";
// AUTOINCREMENT never gives an id twice, even after Clear(), so an old ticket can't come to mean a
// newer check. checks_waiting serves TakeCheck(), checks_claim serves HasCheckFor().
constexpr const char* kSchemaChecks =
    "CREATE TABLE IF NOT EXISTS checks ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL,"
    " name TEXT NOT NULL, score INTEGER NOT NULL, seconds INTEGER NOT NULL, address TEXT NOT NULL,"
    " replay BLOB NOT NULL, status INTEGER NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS checks_waiting ON checks (status, id);"
    "CREATE INDEX IF NOT EXISTS checks_claim ON checks (map, diff, single, name, score, seconds);"
    "CREATE TABLE IF NOT EXISTS verified ("
    " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
    " score INTEGER NOT NULL, seconds INTEGER NOT NULL, updated INTEGER NOT NULL, check_id INTEGER NOT NULL,"
    " PRIMARY KEY (map, diff, single, name));"
    "CREATE INDEX IF NOT EXISTS verified_rank ON verified (map, diff, score DESC, seconds, updated DESC);";
constexpr const char* kVerify =
    "INSERT INTO verified (map, diff, single, name, score, seconds, updated, check_id)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"
    " ON CONFLICT (map, diff, single, name) DO UPDATE SET"
    " score = excluded.score, seconds = excluded.seconds, updated = excluded.updated, check_id = excluded.check_id"
    " WHERE excluded.score > verified.score"
    " OR (excluded.score = verified.score AND excluded.seconds < verified.seconds)";
constexpr int kReaders = 4;

// SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the statement
// runs; StateOf() binds a temporary.
void BindText(sqlite3_stmt* s, int at, const std::string& text) {
  sqlite3_bind_text(s, at, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The six fields that say which record it is, from ?first on.
void BindRecord(sqlite3_stmt* s, int first, const ScoreRecord& r) {
  BindText(s, first, r.map);
  sqlite3_bind_int(s, first + 1, r.difficulty);
  sqlite3_bind_int(s, first + 2, r.story ? 1 : 0);
  BindText(s, first + 3, r.name);
  sqlite3_bind_int(s, first + 4, r.score);
  sqlite3_bind_int64(s, first + 5, r.seconds);
}

std::string ColumnText(sqlite3_stmt* s, int at) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, at));
  return text != nullptr ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, at))) : std::string();
}

int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One writer thread commits whatever records are waiting in one transaction, so
// one disk sync serves many requests; each request is answered only after the
// commit that holds it. Readers use connections of their own: WAL lets them
// read while the writer syncs.
class SqliteStore : public ScoreStore {
 public:
  explicit SqliteStore(const std::string& path) {
    try {
      writer_db_ = Open(path);
      // WAL with a full sync at every commit: an accepted record survives a crash.
      Exec(writer_db_, "PRAGMA journal_mode=WAL");
      Exec(writer_db_, "PRAGMA synchronous=FULL");
      // Checkpoints run on a thread of their own, not inside a commit that requests wait for.
      Exec(writer_db_, "PRAGMA wal_autocheckpoint=0");
      // The tables must exist before the readers are set up, because preparing kTop and
      // kTopVerified fails on a missing table.
      Exec(writer_db_,
           "CREATE TABLE IF NOT EXISTS records ("
           " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
           " score INTEGER NOT NULL, seconds INTEGER NOT NULL, updated INTEGER NOT NULL,"
           " PRIMARY KEY (map, diff, single, name))");
      Exec(writer_db_,
           "CREATE INDEX IF NOT EXISTS records_rank ON records (map, diff, score DESC, seconds, updated DESC)");
      Exec(writer_db_, kSchemaChecks);
      // Checks a process was running when it stopped wait for a verifier again.
      Exec(writer_db_, "UPDATE checks SET status = 0 WHERE status = 1");
      submit_ = std::make_unique<Statement>(writer_db_, kSubmit);
      for (int i = 0; i < kReaders; ++i) {
        readers_[i].db = Open(path);
        readers_[i].top = std::make_unique<Statement>(readers_[i].db, kTop);
        readers_[i].top_verified = std::make_unique<Statement>(readers_[i].db, kTopVerified);
      }
      checkpoint_db_ = Open(path);
    } catch (...) {
      // A constructor that throws gets no destructor call, so the handles opened so far are closed
      // here.
      Close();
      throw;
    }
    writer_ = std::thread([this] { WriterLoop(); });
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
  }
  ~SqliteStore() override {
    {
      // Set under the mutex the loops wait with; otherwise the writer could test stopping_, miss
      // the wake and sleep on while join() waits for it.
      std::lock_guard lock(queue_mutex_);
      stopping_ = true;
    }
    queue_ready_.notify_one();
    checkpoint_wake_.notify_one();
    // The writer empties the queue before it ends, so records already queued still get their
    // answer. Close() must come after both joins, as the threads use its handles.
    if (writer_.joinable()) writer_.join();
    if (checkpointer_.joinable()) checkpointer_.join();
    Close();
  }

  bool Submit(const ScoreRecord& r) override {
    // The job lives on this stack and the queue holds only its address. That works because get()
    // blocks until the writer has set a value or an exception.
    Job job{r, {}};
    std::future<bool> kept = job.result.get_future();
    {
      std::lock_guard lock(queue_mutex_);
      queue_.push_back(&job);
    }
    queue_ready_.notify_one();
    return kept.get();  // rethrows a failed commit
  }

  std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit, bool verified) override {
    // Readers are taken in turn: calls 0, 1, 2, 3 and 4 use connections 0, 1, 2, 3 and 0. The
    // mutex covers a connection still busy with an earlier call.
    Reader& reader = readers_[next_reader_.fetch_add(1) % kReaders];
    std::lock_guard lock(reader.mutex);
    sqlite3_stmt* s = verified ? reader.top_verified->get() : reader.top->get();
    // Declared after the lock, so the statement is reset before another thread can get this
    // reader.
    Reset reset{s};
    sqlite3_bind_text(s, 1, map.c_str(), static_cast<int>(map.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, difficulty);
    sqlite3_bind_int(s, 3, limit);
    std::vector<ScoreRow> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      rows.push_back({name ? name : "", sqlite3_column_int(s, 1), sqlite3_column_int64(s, 2)});
    }
    if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(reader.db));
    return rows;
  }

  void Clear() override {
    std::lock_guard lock(writer_mutex_);
    Exec(writer_db_, "DELETE FROM records; DELETE FROM verified; DELETE FROM checks");
  }

  int64_t Enqueue(const ScoreRecord& r, const std::string& address, const std::string& replay) override {
    std::lock_guard lock(writer_mutex_);
    Statement st(writer_db_,
                 "INSERT INTO checks (map, diff, single, name, score, seconds, address, replay)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    sqlite3_stmt* s = st.get();
    BindRecord(s, 1, r);
    BindText(s, 7, address);
    sqlite3_bind_blob(s, 8, replay.data(), static_cast<int>(replay.size()), SQLITE_TRANSIENT);
    // Outside a transaction the insert commits by itself as the step ends, so the check is stored
    // before its ticket is returned. The ticket is read under the same lock, since another insert
    // on this connection would change it.
    if (sqlite3_step(s) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
    return sqlite3_last_insert_rowid(writer_db_);
  }

  bool HasCheckFor(const ScoreRecord& r) override {
    std::lock_guard lock(writer_mutex_);
    Statement st(writer_db_,
                 "SELECT 1 FROM checks WHERE map = ?1 AND diff = ?2 AND single = ?3 AND name = ?4 AND score = ?5"
                 " AND seconds = ?6 LIMIT 1");
    BindRecord(st.get(), 1, r);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
    return rc == SQLITE_ROW;
  }

  std::unique_ptr<CheckLease> TakeCheck() override {
    std::lock_guard lock(writer_mutex_);
    // Picking and marking are one statement, so two verifiers can't take the same check. The
    // lowest queued id goes first: with 4 taken and 5 and 7 queued, 5 is returned.
    Statement st(writer_db_,
                 "UPDATE checks SET status = 1 WHERE id = (SELECT id FROM checks WHERE status = 0 ORDER BY id LIMIT 1)"
                 " RETURNING id, map, diff, single, name, score, seconds, address, replay");
    sqlite3_stmt* s = st.get();
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE) return nullptr;
    if (rc != SQLITE_ROW) throw StoreError(sqlite3_errmsg(writer_db_));
    auto lease = std::make_unique<Lease>(*this);
    PendingCheck& c = lease->pending;
    c.id = sqlite3_column_int64(s, 0);
    c.record = {ColumnText(s, 1), sqlite3_column_int(s, 2), sqlite3_column_int(s, 3) != 0,
                ColumnText(s, 4), sqlite3_column_int(s, 5), sqlite3_column_int64(s, 6)};
    c.address = ColumnText(s, 7);
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, 8));
    c.replay.assign(blob != nullptr ? blob : "", static_cast<size_t>(sqlite3_column_bytes(s, 8)));
    // Runs the update to its end. The columns are copied by now, as their pointers don't outlive a
    // step.
    sqlite3_step(s);
    return lease;
  }

  CheckState StateOf(int64_t ticket) override {
    std::lock_guard lock(writer_mutex_);
    Statement st(writer_db_, "SELECT status, reason, map, diff, score, seconds FROM checks WHERE id = ?1");
    sqlite3_bind_int64(st.get(), 1, ticket);
    CheckState state;
    if (sqlite3_step(st.get()) != SQLITE_ROW) return state;
    state.status = static_cast<CheckStatus>(sqlite3_column_int(st.get(), 0));
    state.reason = ColumnText(st.get(), 1);
    if (state.status == CheckStatus::Verified) {
      // Its place: one after every name whose best beats it.
      Statement place(writer_db_,
                      "SELECT COUNT(DISTINCT name) FROM verified WHERE map = ?1 AND diff = ?2"
                      " AND (score > ?3 OR (score = ?3 AND seconds < ?4))");
      // The check's own score and time are compared: with other names at 900 and 800 points above
      // a check of 700, the count is 2 and the place 3. An equal score in the same time doesn't
      // count as better.
      BindText(place.get(), 1, ColumnText(st.get(), 2));
      sqlite3_bind_int(place.get(), 2, sqlite3_column_int(st.get(), 3));
      sqlite3_bind_int(place.get(), 3, sqlite3_column_int(st.get(), 4));
      sqlite3_bind_int64(place.get(), 4, sqlite3_column_int64(st.get(), 5));
      if (sqlite3_step(place.get()) == SQLITE_ROW) state.place = sqlite3_column_int(place.get(), 0) + 1;
    }
    return state;
  }

  std::vector<BoardRow> Board(const std::string& map, int difficulty, const std::string& name, int limit) override {
    std::lock_guard lock(writer_mutex_);
    Statement st(writer_db_, kBoard);
    sqlite3_stmt* s = st.get();
    BindText(s, 1, map);
    sqlite3_bind_int(s, 2, difficulty);
    BindText(s, 3, name);
    sqlite3_bind_int(s, 4, limit);
    std::vector<BoardRow> rows;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW)
      rows.push_back({sqlite3_column_int64(s, 0), ColumnText(s, 1), sqlite3_column_int(s, 2),
                      sqlite3_column_int64(s, 3), sqlite3_column_int64(s, 4) / 1'000'000});
    if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
    return rows;
  }

  bool VerifiedReplay(int64_t check_id, std::string& packed) override {
    std::lock_guard lock(writer_mutex_);
    // Status 2 is CheckStatus::Verified. The replay is found by its check, so it can still be
    // fetched after a better record takes over the row in verified.
    Statement st(writer_db_, "SELECT replay FROM checks WHERE id = ?1 AND status = 2");
    sqlite3_bind_int64(st.get(), 1, check_id);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(st.get(), 0));
    packed.assign(blob != nullptr ? blob : "", static_cast<size_t>(sqlite3_column_bytes(st.get(), 0)));
    return true;
  }

 private:
  // One taken check. It must not outlive the store, nor be destroyed by a thread that holds
  // writer_mutex_, which its destructor locks.
  class Lease : public CheckLease {
   public:
    explicit Lease(SqliteStore& store) : store_(store) {}
    ~Lease() override {
      if (finished_) return;
      try {
        std::lock_guard lock(store_.writer_mutex_);
        Statement st(store_.writer_db_, "UPDATE checks SET status = 0 WHERE id = ?1 AND status = 1");
        sqlite3_bind_int64(st.get(), 1, pending.id);
        sqlite3_step(st.get());
      } catch (const StoreError&) {
        // Put back at the next start.
      }
    }
    const PendingCheck& check() const override { return pending; }
    // When FinishCheck() throws, finished_ stays false and the destructor puts the check back in
    // the queue.
    void Finish(const std::string& reason) override { finished_ = store_.FinishCheck(pending, reason); }
    PendingCheck pending;

   private:
    SqliteStore& store_;
    bool finished_ = false;
  };

  bool FinishCheck(const PendingCheck& c, const std::string& reason) {
    std::lock_guard lock(writer_mutex_);
    Exec(writer_db_, "BEGIN IMMEDIATE");
    try {
      // Only a taken check can get an outcome. One that Clear() has removed changes no row, and
      // then no verified record is written below.
      Statement done(writer_db_, "UPDATE checks SET status = ?1, reason = ?2 WHERE id = ?3 AND status = 1");
      sqlite3_bind_int(done.get(), 1, static_cast<int>(reason.empty() ? CheckStatus::Verified : CheckStatus::Refused));
      BindText(done.get(), 2, reason);
      sqlite3_bind_int64(done.get(), 3, c.id);
      if (sqlite3_step(done.get()) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
      if (reason.empty() && sqlite3_changes(writer_db_) == 1) {
        // The check ends as verified even when kVerify leaves a better record of the same name in
        // place.
        Statement keep(writer_db_, kVerify);
        BindRecord(keep.get(), 1, c.record);
        last_update_ = std::max(NowMicros(), last_update_ + 1);
        sqlite3_bind_int64(keep.get(), 7, last_update_);
        sqlite3_bind_int64(keep.get(), 8, c.id);
        if (sqlite3_step(keep.get()) != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
      }
      Exec(writer_db_, "COMMIT");
    } catch (...) {
      sqlite3_exec(writer_db_, "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
    return true;
  }

 public:
 private:
  struct Job {
    const ScoreRecord& record;
    std::promise<bool> result;
  };
  struct Reader {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> top, top_verified;
    std::mutex mutex;
  };

  void WriterLoop() {
    for (;;) {
      std::deque<Job*> batch;
      {
        std::unique_lock lock(queue_mutex_);
        queue_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // The queue decides, not stopping_: at shutdown the loop goes on until nothing is left in
        // it.
        if (queue_.empty()) return;
        // Takes all that waits and lets go of the queue, so new records can gather for the next
        // batch while this one is synced.
        batch.swap(queue_);
      }
      std::lock_guard lock(writer_mutex_);
      std::vector<bool> kept;
      try {
        Exec(writer_db_, "BEGIN IMMEDIATE");
        try {
          // In order of arrival: for a new name, 300 and then 500 points in one batch are both
          // kept; the other way round only the 500 is.
          for (Job* job : batch) kept.push_back(Upsert(job->record));
          Exec(writer_db_, "COMMIT");
        } catch (...) {
          sqlite3_exec(writer_db_, "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      } catch (...) {
        // One failure rolls back the whole batch, so every caller in it gets the exception,
        // including those whose own row went in.
        for (Job* job : batch) job->result.set_exception(std::current_exception());
        continue;
      }
      // Answers come only after COMMIT. A job must not be touched once its value is set, because
      // its Submit() may have returned.
      for (size_t i = 0; i < batch.size(); ++i) batch[i]->result.set_value(kept[i]);
    }
  }

  // A passive checkpoint never blocks the writer; the WAL stays small all the same.
  void CheckpointLoop() {
    std::unique_lock lock(queue_mutex_);
    while (!checkpoint_wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
      // Unlocked for the checkpoint, or every Submit() would wait for its disk work. The result is
      // dropped, since the next round, after another 250 ms, tries again.
      lock.unlock();
      sqlite3_wal_checkpoint_v2(checkpoint_db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
  }

  bool Upsert(const ScoreRecord& r) {
    sqlite3_stmt* s = submit_->get();
    Reset reset{s};
    sqlite3_bind_text(s, 1, r.map.c_str(), static_cast<int>(r.map.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 2, r.difficulty);
    sqlite3_bind_int(s, 3, r.story ? 1 : 0);
    sqlite3_bind_text(s, 4, r.name.c_str(), static_cast<int>(r.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 5, r.score);
    sqlite3_bind_int64(s, 6, r.seconds);
    // Microseconds, never twice the same: on a tie the newer record ranks first.
    const int64_t now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // With a clock at 1000 and a last value of 1000 or 1005, this one becomes 1001 or 1006, so a
    // clock set back doesn't upset the order.
    last_update_ = std::max(now, last_update_ + 1);
    sqlite3_bind_int64(s, 7, last_update_);
    int rc = sqlite3_step(s);
    // A row means the record was written; no row means the old one was as good or better. After a
    // row, a second step finishes the statement and shows a late error.
    const bool kept = rc == SQLITE_ROW;
    if (kept) rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
    return kept;
  }

  // Also runs on a half-built store, where closing a null handle does nothing. Statements go
  // before the connection they belong to.
  void Close() {
    submit_.reset();
    for (Reader& r : readers_) {
      r.top.reset();
      r.top_verified.reset();
      sqlite3_close(r.db);
      r.db = nullptr;
    }
    sqlite3_close(writer_db_);
    writer_db_ = nullptr;
    sqlite3_close(checkpoint_db_);
    checkpoint_db_ = nullptr;
  }

  sqlite3* writer_db_ = nullptr;
  std::unique_ptr<Statement> submit_;
  // Guards writer_db_, submit_ and last_update_ once the threads run. It is never held together
  // with queue_mutex_, so the two have no locking order to keep.
  std::mutex writer_mutex_;
  int64_t last_update_ = 0;
  std::thread writer_, checkpointer_;
  sqlite3* checkpoint_db_ = nullptr;
  // Guards queue_ and stopping_, and is the mutex both condition variables wait with.
  std::mutex queue_mutex_;
  std::condition_variable queue_ready_, checkpoint_wake_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  Reader readers_[kReaders];
  std::atomic<unsigned> next_reader_{0};
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
