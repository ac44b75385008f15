// Delivers the analytics event log to a collector in batches of whole lines
// (POST, application/x-ndjson), on its own thread. What was delivered is kept
// as a byte offset in a small file beside the log, so a restart resumes where
// the last run stopped. Failed deliveries are retried with exponential
// back-off (with jitter); a batch the collector refuses outright (4xx other
// than 408/429) is logged and skipped so it cannot block the queue.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Client;
}

namespace NimbrelSDK {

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

    // New lines are in the log (thread-safe).
    void Notify();
    uint64_t DeliveredOffset() const;
    int ConsecutiveFailures() const;
    // Blocks until the delivered offset reaches `offset`, for at most `limit`. True when reached.
    bool WaitForDelivered(uint64_t offset, std::chrono::milliseconds limit);

private:
    enum class Outcome { Idle, Progress, Retry };
    void Run();
    Outcome DeliverOne();
    void LoadOffset();
    void StoreOffset(uint64_t offset);
    std::chrono::milliseconds Backoff(int failures);

    Options _options;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _delivered;
    uint64_t _offset = 0;
    int _failures = 0;
    bool _dirty = true;  // look at the log once at start: earlier runs may have left lines
    bool _stop = false;
    std::atomic<bool> _cancel{false};
    httplib::Client* _current = nullptr;  // guarded by _mutex
    std::thread _thread;
};

}  // namespace NimbrelSDK
