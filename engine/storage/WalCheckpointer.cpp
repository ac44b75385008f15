/*
 * Moves WAL checkpoints to a worker thread by means of two counters under one mutex. A commit hook
 * or an explicit call raises the requested count and wakes the worker, which checkpoints on its
 * own connection and then raises the finished count to the value it had picked up. Start must run
 * before the worker is used, and Stop lets it serve outstanding requests before it exits.
 */
#include "engine/storage/WalCheckpointer.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/SqliteHelpers.h"

namespace engine {
namespace {

constexpr const char* kTag = "Prefs";

}  // namespace

void WalCheckpointer::CheckpointNow(sqlite3* mainDb) {
    // No joinable worker means Start failed, was never called, or Stop has already joined it; the
    // caller's thread then does the checkpoint itself.
    if (!_worker.joinable()) {
        int rc = sqlite3_wal_checkpoint_v2(mainDb, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK)
            LOG_ERROR(kTag, "checkpoint of '%s' failed: %s", _path.c_str(),
                      SqliteErrorText(mainDb, rc).c_str());
        return;
    }
    std::unique_lock lock(_mutex);
    // Always takes a new ticket, even with a request outstanding, because a running checkpoint may
    // have begun before the latest commit. With 3 requested and 2 finished, this call gets 4 and
    // waits for a further pass.
    uint64_t ticket = ++_requested;
    _wake.notify_one();
    _done.wait(lock, [&] { return _finished >= ticket; });
}

void WalCheckpointer::Start(sqlite3* mainDb, const std::string& path) {
    _path = path;
    // NOMUTEX drops SQLite's per-connection lock, which is allowed because only one thread uses
    // this connection at a time: this one during setup, the worker afterwards.
    int rc = sqlite3_open_v2(_path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        LOG_WARN(kTag, "no checkpoint connection for '%s' (%s); checkpoints run inline", _path.c_str(),
                 SqliteErrorText(_db, rc).c_str());
        // SQLite usually hands back a handle even when opening fails, and it must be closed. The
        // error text is read first because it comes from that handle.
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, kSqliteBusyTimeoutMs);
    // A connection opens its file lazily and checkpoints nothing until it has
    // seen the database is in WAL mode.
    SqliteQueryColumn(_db, "PRAGMA schema_version", &rc);
    if (rc != SQLITE_OK) {
        LOG_WARN(kTag, "checkpoint connection for '%s' cannot read it (%s); checkpoints run inline",
                 _path.c_str(), SqliteErrorText(_db, rc).c_str());
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    // Replaces SQLite's auto-checkpoint on the main connection.
    sqlite3_wal_hook(mainDb, &WalCheckpointer::OnWalCommit, this);
    // Started last: from here on the connection belongs to the worker, which also closes it.
    _worker = std::thread(&WalCheckpointer::Loop, this);
}

void WalCheckpointer::Stop() {
    if (!_worker.joinable())
        return;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    _worker.join();
}

// Runs on the committing thread, so it only signals and does no file work. At 255 frames nothing
// happens; at 256 or more each commit asks again. A result other than SQLITE_OK would surface as
// an error of the commit.
int WalCheckpointer::OnWalCommit(void* self, sqlite3*, const char*, int frames) {
    if (frames >= kFrames)
        static_cast<WalCheckpointer*>(self)->Request();
    return SQLITE_OK;
}

void WalCheckpointer::Request() {
    {
        std::lock_guard lock(_mutex);
        // One outstanding request is enough: the worker checkpoints everything committed so far.
        if (_requested > _finished)
            return;
        ++_requested;
    }
    _wake.notify_one();
}

void WalCheckpointer::Loop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || _requested > _finished; });
        // Tested after the wait, so a stop with a request still pending does one more checkpoint
        // before leaving.
        if (_requested == _finished)
            break;  // stopping, nothing asked
        // The target is copied before unlocking. A ticket taken during the checkpoint is higher,
        // stays above the finished count and causes another pass.
        uint64_t target = _requested;
        lock.unlock();
        int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc != SQLITE_OK)
            LOG_WARN(kTag, "checkpoint of '%s' failed: %s", _path.c_str(), SqliteErrorText(_db, rc).c_str());
        lock.lock();
        // Set after a failed checkpoint as well, or CheckpointNow would wait forever.
        _finished = target;
        _done.notify_all();
    }
    lock.unlock();
    int rc = sqlite3_close(_db);
    if (rc != SQLITE_OK)
        LOG_ERROR(kTag, "closing '%s' failed: %s", _path.c_str(), sqlite3_errstr(rc));
    _db = nullptr;
}

}  // namespace engine
