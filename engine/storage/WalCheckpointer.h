// The worker thread that checkpoints a WAL database on its own connection.
//
// It replaces SQLite's auto-checkpoint on the main connection: PASSIVE
// checkpoints run when the WAL has grown past kFrames or when asked, so the
// fsyncs of a checkpoint never land on the main thread during play. Without a
// worker (its connection cannot open) checkpoints run inline on the main
// connection.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

class WalCheckpointer {
public:
    // Frames in the WAL after which the worker is woken.
    static constexpr int kFrames = 256;

    WalCheckpointer() = default;
    ~WalCheckpointer() { Stop(); }
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Opens the worker's connection to `path` and hooks `mainDb`'s commits;
    // logs and leaves checkpoints inline when the connection cannot read the file.
    void Start(sqlite3* mainDb, const std::string& path);
    // Joins the worker; its connection closes last, so SQLite's final
    // checkpoint runs there once the main connection is gone.
    void Stop();
    // Checkpoints everything committed so far and waits for it.
    void CheckpointNow(sqlite3* mainDb);

private:
    void Loop();
    void Request();
    static int OnWalCommit(void* self, sqlite3* db, const char* schema, int frames);

    std::string _path;
    sqlite3* _db = nullptr;  // used on the worker thread only
    std::thread _worker;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    uint64_t _requested = 0;  // guarded by _mutex
    uint64_t _finished = 0;   // guarded by _mutex
    bool _stop = false;       // guarded by _mutex
};

}  // namespace engine
