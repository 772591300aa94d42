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

sqlite3* Open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError("cannot open " + path + ": " + why);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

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
constexpr int kReaders = 4;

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
      Exec(writer_db_,
           "CREATE TABLE IF NOT EXISTS records ("
           " map TEXT NOT NULL, diff INTEGER NOT NULL, single INTEGER NOT NULL, name TEXT NOT NULL,"
           " score INTEGER NOT NULL, seconds INTEGER NOT NULL, updated INTEGER NOT NULL,"
           " PRIMARY KEY (map, diff, single, name))");
      Exec(writer_db_,
           "CREATE INDEX IF NOT EXISTS records_rank ON records (map, diff, score DESC, seconds, updated DESC)");
      submit_ = std::make_unique<Statement>(writer_db_, kSubmit);
      for (int i = 0; i < kReaders; ++i) {
        readers_[i].db = Open(path);
        readers_[i].top = std::make_unique<Statement>(readers_[i].db, kTop);
      }
      checkpoint_db_ = Open(path);
    } catch (...) {
      Close();
      throw;
    }
    writer_ = std::thread([this] { WriterLoop(); });
    checkpointer_ = std::thread([this] { CheckpointLoop(); });
  }
  ~SqliteStore() override {
    {
      std::lock_guard lock(queue_mutex_);
      stopping_ = true;
    }
    queue_ready_.notify_one();
    checkpoint_wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    if (checkpointer_.joinable()) checkpointer_.join();
    Close();
  }

  bool Submit(const ScoreRecord& r) override {
    Job job{r, {}};
    std::future<bool> kept = job.result.get_future();
    {
      std::lock_guard lock(queue_mutex_);
      queue_.push_back(&job);
    }
    queue_ready_.notify_one();
    return kept.get();  // rethrows a failed commit
  }

  std::vector<ScoreRow> Top(const std::string& map, int difficulty, int limit) override {
    Reader& reader = readers_[next_reader_.fetch_add(1) % kReaders];
    std::lock_guard lock(reader.mutex);
    sqlite3_stmt* s = reader.top->get();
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
    Exec(writer_db_, "DELETE FROM records");
  }

 private:
  struct Job {
    const ScoreRecord& record;
    std::promise<bool> result;
  };
  struct Reader {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> top;
    std::mutex mutex;
  };

  void WriterLoop() {
    for (;;) {
      std::deque<Job*> batch;
      {
        std::unique_lock lock(queue_mutex_);
        queue_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        batch.swap(queue_);
      }
      std::lock_guard lock(writer_mutex_);
      std::vector<bool> kept;
      try {
        Exec(writer_db_, "BEGIN IMMEDIATE");
        try {
          for (Job* job : batch) kept.push_back(Upsert(job->record));
          Exec(writer_db_, "COMMIT");
        } catch (...) {
          sqlite3_exec(writer_db_, "ROLLBACK", nullptr, nullptr, nullptr);
          throw;
        }
      } catch (...) {
        for (Job* job : batch) job->result.set_exception(std::current_exception());
        continue;
      }
      for (size_t i = 0; i < batch.size(); ++i) batch[i]->result.set_value(kept[i]);
    }
  }

  // A passive checkpoint never blocks the writer; the WAL stays small all the same.
  void CheckpointLoop() {
    std::unique_lock lock(queue_mutex_);
    while (!checkpoint_wake_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stopping_; })) {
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
    last_update_ = std::max(now, last_update_ + 1);
    sqlite3_bind_int64(s, 7, last_update_);
    int rc = sqlite3_step(s);
    const bool kept = rc == SQLITE_ROW;
    if (kept) rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) throw StoreError(sqlite3_errmsg(writer_db_));
    return kept;
  }

  void Close() {
    submit_.reset();
    for (Reader& r : readers_) {
      r.top.reset();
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
  std::mutex writer_mutex_;
  int64_t last_update_ = 0;
  std::thread writer_, checkpointer_;
  sqlite3* checkpoint_db_ = nullptr;
  std::mutex queue_mutex_;
  std::condition_variable queue_ready_, checkpoint_wake_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  Reader readers_[kReaders];
  std::atomic<unsigned> next_reader_{0};
};

}  // namespace

std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
