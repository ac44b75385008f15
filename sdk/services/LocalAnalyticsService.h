// Analytics kept on the device: every event is one JSON line in
// <data dir>/analytics/events.jsonl,
//   {"t": <unix ms>, "session": "<id>", "name": "...", "params": {...}}
// (outside tools read this layout). A gap longer than the session timeout
// between events starts a new session id. With a collector URL the log is
// also delivered by an AnalyticsUploader. Past its size limit the log is
// rotated: what was delivered goes, and when the undelivered part alone is
// over half the limit (no collector, or one out of reach for long) the oldest
// lines go too, so the newest half-limit of events stays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/services/AnalyticsService.h"
#include "sdk/services/AnalyticsUploader.h"

namespace NimbrelSDK {

class JsonLinesWriter;
struct NB_Settings;

class LocalAnalyticsService : public AnalyticsService {
public:
    struct Options {
        std::string dataDir;  // empty: events are not kept (logged once)
        bool enabled = true;  // false: the dependency check answers disabled and nothing is written
        std::string uploadUrl;
        AnalyticsUploader::Options upload;       // url and paths are filled in
        std::function<int64_t()> nowMs;          // unix ms; default: the system clock
        uint64_t maxLogBytes = 2 * 1024 * 1024;  // about 40 hours of play; 0: never rotated
    };

    static Options OptionsFromSettings(const NB_Settings& settings, const std::string& dataDir);

    explicit LocalAnalyticsService(Options options);
    ~LocalAnalyticsService() override;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void SetSessionTimeout(double seconds) override {
        _sessionTimeoutMs = static_cast<int64_t>(seconds * 1000.0);
    }
    void Flush() override;

    const std::string& SessionId() const { return _sessionId; }
    double SessionTimeoutSeconds() const { return static_cast<double>(_sessionTimeoutMs) / 1000.0; }
    std::string EventsPath() const;
    std::string OffsetPath() const;  // the uploader's delivered offset
    AnalyticsUploader* Uploader() { return _uploader.get(); }

private:
    // On the writer's thread after an append left the log at `size` bytes; true when it was replaced.
    bool RotateIfFull(uint64_t size);

    Options _options;
    int64_t _sessionTimeoutMs = 30 * 60 * 1000;
    int64_t _lastEventMs = 0;
    std::string _sessionId;
    bool _warnedNoDir = false;
    std::unique_ptr<AnalyticsUploader> _uploader;
    std::unique_ptr<JsonLinesWriter> _writer;  // after the uploader: it notifies it
};

}  // namespace NimbrelSDK
