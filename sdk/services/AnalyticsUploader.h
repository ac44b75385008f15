// Delivers the analytics event log to a collector in batches of whole lines
// (POST, application/x-ndjson), on its own thread. What was delivered is kept
// as a byte offset in a small file beside the log, so a restart resumes where
// the last run stopped; when the log is rotated the offset moves with the
// lines kept (see LogRotation). Failed deliveries are retried with exponential
// back-off (with jitter); a batch the collector refuses outright (4xx other
// than 408/429) is logged and skipped so it cannot block the queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace NimbrelSDK {

class HttpExchange;

class AnalyticsUploader {
public:
    struct Options {
        std::string url;
        std::string logPath;
        std::string offsetPath;
        size_t maxBatchBytes = 64 * 1024;
        double backoffSeconds = 2.0;
        double backoffMaxSeconds = 300.0;
        double connectTimeoutSeconds = 10.0;
        double readTimeoutSeconds = 10.0;
        double totalTimeoutSeconds = 30.0;
    };

    explicit AnalyticsUploader(Options options);
    // Aborts a delivery in flight; undelivered lines stay for the next run.
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // The offset file's content: the delivered offset and, after a rotation
    // was committed, the inode of the log it was written for.
    struct StoredOffset {
        uint64_t offset = 0;
        std::optional<uint64_t> inode;
    };
    static std::optional<StoredOffset> ReadOffsetFile(const std::string& path);

    // New lines are in the log (thread-safe).
    void Notify();
    // The log is rotated: `cut` bytes of it go. The offset, moved back by `cut`
    // (to the start when undelivered lines go too), is stored for the copy
    // `copyInode` first; then `replace` puts the copy in place. No delivery
    // reads the log meanwhile. False, with the offset as it was, when `replace` fails.
    bool Rebase(uint64_t cut, uint64_t copyInode, const std::function<bool()>& replace);
    uint64_t DeliveredOffset() const;
    int ConsecutiveFailures() const;
    // Blocks until the delivered offset reaches `offset`, for at most `limit`. True when reached.
    bool WaitForDelivered(uint64_t offset, std::chrono::milliseconds limit);

private:
    enum class Outcome { Idle, Progress, Retry };
    void Run();
    Outcome DeliverOne();
    void LoadOffset();
    void StoreOffset(uint64_t offset, std::optional<uint64_t> inode = std::nullopt);
    std::chrono::milliseconds Backoff(int failures);

    Options _options;
    std::mutex _fileMutex;  // held while a delivery reads the log and while it is replaced
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _delivered;
    uint64_t _offset = 0;
    uint64_t _cutTotal = 0;  // bytes rotations took from the front of the log, this run
    int _failures = 0;
    bool _loaded = false;  // the offset file was read
    bool _dirty = true;    // look at the log once at start: earlier runs may have left lines
    bool _stop = false;
    std::atomic<bool> _cancel{false};
    HttpExchange* _current = nullptr;  // guarded by _mutex
    std::thread _thread;
};

}  // namespace NimbrelSDK
