/*
 * Records analytics events as JSON lines in a local log and, when a collector URL is set, has an
 * uploader deliver them from there. LogEvent builds a line and queues it on the writer; after each
 * batch written, the writer's thread trims the log if it has grown too large and notifies the
 * uploader. With analytics disabled or no data folder there is neither writer nor uploader, and
 * events are dropped.
 */
#include "sdk/services/LocalAnalyticsService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/MainThread.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/HttpClient.h"
#include "sdk/services/JsonLinesWriter.h"
#include "sdk/services/LogRotation.h"
#include "sdk/services/SystemClock.h"

namespace NimbrelSDK {
namespace {

// Sixteen hex digits padded with zeros, plus the terminator: 255 becomes 00000000000000ff. The
// generator is shared and has no lock, so calls must not overlap.
std::string NewSessionId() {
    static std::mt19937_64 rng{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(rng()));
    return text;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enum. With no default case, the compiler can warn when a
    // new status is left out above.
    return "?";
}

LocalAnalyticsService::Options LocalAnalyticsService::OptionsFromSettings(const NB_Settings& settings,
                                                                          const std::string& dataDir) {
    // The clock and the log's size limit keep their defaults; the uploader's URL and paths are
    // filled in by the constructor.
    Options options;
    options.dataDir = dataDir;
    options.enabled = settings.analyticsEnabled;
    options.uploadUrl = settings.analyticsUrl;
    options.upload.backoffSeconds = settings.analyticsUploadBackoffSeconds;
    options.upload.backoffMaxSeconds = settings.analyticsUploadBackoffMaxSeconds;
    options.upload.connectTimeoutSeconds = settings.httpConnectTimeoutSeconds;
    options.upload.readTimeoutSeconds = settings.httpReadTimeoutSeconds;
    options.upload.totalTimeoutSeconds = settings.httpTotalTimeoutSeconds;
    return options;
}

LocalAnalyticsService::LocalAnalyticsService(Options options) : _options(std::move(options)) {
    if (!_options.nowMs)
        _options.nowMs = SystemNowMs;
    if (!_options.enabled || _options.dataDir.empty())
        return;
    // Before the uploader's thread reads the log and its offset.
    LogRotation::Recover(EventsPath(), [this]() -> std::optional<uint64_t> {
        auto stored = AnalyticsUploader::ReadOffsetFile(OffsetPath());
        return stored ? stored->inode : std::nullopt;
    });
    // The uploader is created before the writer, because the writer's callback reads _uploader
    // from another thread and must find it settled.
    if (!_options.uploadUrl.empty()) {
        if (auto url = HttpClient::ParseUrl(_options.uploadUrl)) {
            if (url->scheme == "http" && !url->IsLoopback()) {
                NB_Utils::LogWarning("analytics collector is not HTTPS; events travel unencrypted");
            }
            AnalyticsUploader::Options upload = _options.upload;
            upload.url = _options.uploadUrl;
            upload.logPath = EventsPath();
            upload.offsetPath = OffsetPath();
            _uploader = std::make_unique<AnalyticsUploader>(std::move(upload));
        } else {
            NB_Utils::LogError("analytics_url is not an http(s) URL; events stay on the device");
        }
    }
    _writer = std::make_unique<JsonLinesWriter>(EventsPath(), [this](uint64_t size) {
        const bool replaced = RotateIfFull(size);
        if (_uploader)
            _uploader->Notify();
        return replaced;
    });
}

// Runs on the writer's thread after a batch and returns true if the log was replaced, so the
// writer reopens it. Delivered bytes are dropped first; undelivered ones go only when more than
// half the limit would remain.
bool LocalAnalyticsService::RotateIfFull(uint64_t size) {
    if (_options.maxLogBytes == 0 || size <= _options.maxLogBytes)
        return false;
    const std::string path = EventsPath();
    const uint64_t delivered = _uploader ? std::min(_uploader->DeliveredOffset(), size) : 0;
    const uint64_t keep = _options.maxLogBytes / 2;
    uint64_t cut = delivered;
    // With a limit of 1000 and a size of 1100, 900 delivered bytes leave 200, so the cut is 900.
    // If only 200 were delivered, 900 would be left, over the 500 to keep, and the cut is looked
    // for from byte 600.
    if (size - cut > keep)
        cut = LogRotation::NextLineStart(path, size - keep);
    if (cut == 0)
        return false;
    std::optional<uint64_t> copy = LogRotation::CopyTail(path, cut);
    // The log stays as it is, and a later batch tries again.
    if (!copy)
        return false;
    const bool replaced = _uploader
                              ? _uploader->Rebase(cut, *copy, [&] { return LogRotation::Replace(path); })
                              : LogRotation::Replace(path);
    if (replaced && cut > delivered) {
        NB_Utils::LogWarning("analytics log passed " + std::to_string(_options.maxLogBytes) +
                             " bytes; its oldest " + std::to_string(cut - delivered) + " bytes" +
                             (_uploader ? " not yet delivered" : "") + " were dropped");
    }
    return replaced;
}

LocalAnalyticsService::~LocalAnalyticsService() {
    // The writer's last batches also run the callback, which uses _uploader; resetting the
    // uploader first would pull it away from that thread.
    _writer.reset();  // lines still queued reach the disk first
    _uploader.reset();
}

std::string LocalAnalyticsService::EventsPath() const {
    return _options.dataDir + "/analytics/events.jsonl";
}

std::string LocalAnalyticsService::OffsetPath() const {
    return _options.dataDir + "/analytics/events.offset";
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status =
        _options.enabled ? DependencyStatus::Available : DependencyStatus::UnavailableDisabled;
    // The task holds the status and the callback but not the service, so the service may be gone
    // when it runs.
    engine::MainThread::Post([status, done = std::move(done)] {
        if (done)
            done(status);
    });
}

void LocalAnalyticsService::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    if (!_options.enabled)
        return;
    if (!_writer) {
        if (!_warnedNoDir)
            NB_Utils::LogWarning("analytics has no data folder; events are not kept");
        _warnedNoDir = true;
        return;
    }
    const int64_t now = _options.nowMs();
    // The timeout measures silence, not session length, as every event renews _lastEventMs. With a
    // timeout of 1000 ms, events at 0, 900 and 1800 share a session, and one at 2801 starts
    // another.
    if (_sessionId.empty() || now - _lastEventMs > _sessionTimeoutMs)
        _sessionId = NewSessionId();
    _lastEventMs = now;

    // Ordered, so every line reads t, session, name, params.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        // When two parameters have the same name, the later value replaces the earlier one.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = now;
    line["session"] = _sessionId;
    line["name"] = name;
    line["params"] = std::move(params);
    // An indent of -1 keeps the JSON on one line. The replace handler swaps invalid UTF-8 for a
    // replacement character, where the default would throw.
    _writer->Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// Waits for the disk, not for delivery to the collector.
void LocalAnalyticsService::Flush() {
    if (_writer)
        _writer->Flush();
}

}  // namespace NimbrelSDK
