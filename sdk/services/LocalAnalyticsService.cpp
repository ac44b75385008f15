/*
 * Turns each analytics event into one JSON line stamped with a time and a session id, and hands it
 * to a background file writer. After each batch that reaches the file, the writer wakes the
 * uploader, if a valid collector URL created one; the uploader is given the same log path and an
 * offset file beside it. Without a data folder, or when disabled, neither object exists and
 * LogEvent returns early.
 */
#include "sdk/services/LocalAnalyticsService.h"

#include <chrono>
#include <cstdio>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/core/MainThread.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/HttpClient.h"
#include "sdk/services/JsonLinesWriter.h"
#include "sdk/services/SystemClock.h"

namespace NimbrelSDK {
namespace {

// Formats 64 random bits as 16 hex digits, zero-padded so that ids have equal length; the buffer's
// 17th byte holds the terminator.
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
    return "?";
}

LocalAnalyticsService::Options LocalAnalyticsService::OptionsFromSettings(const NB_Settings& settings,
                                                                          const std::string& dataDir) {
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
    if (!_options.uploadUrl.empty()) {
        if (auto url = HttpClient::ParseUrl(_options.uploadUrl)) {
            if (url->scheme == "http" && !url->IsLoopback()) {
                NB_Utils::LogWarning("analytics collector is not HTTPS; events travel unencrypted");
            }
            // Timeouts and backoff come from the caller's options; the URL and both paths are
            // overwritten here so that the uploader reads the very file the writer fills.
            AnalyticsUploader::Options upload = _options.upload;
            upload.url = _options.uploadUrl;
            upload.logPath = EventsPath();
            upload.offsetPath = _options.dataDir + "/analytics/events.offset";
            _uploader = std::make_unique<AnalyticsUploader>(std::move(upload));
        } else {
            NB_Utils::LogError("analytics_url is not an http(s) URL; events stay on the device");
        }
    }
    // The callback holds a raw pointer and runs on the writer thread, so the uploader must outlive
    // the writer. It is null when nothing is uploaded.
    AnalyticsUploader* uploader = _uploader.get();
    _writer = std::make_unique<JsonLinesWriter>(EventsPath(), [uploader](uint64_t) {
        if (uploader)
            uploader->Notify();
    });
}

LocalAnalyticsService::~LocalAnalyticsService() {
    // Resetting the writer joins its thread, so no callback can reach the uploader once that is
    // destroyed on the next line.
    _writer.reset();  // lines still queued reach the disk first
    _uploader.reset();
}

std::string LocalAnalyticsService::EventsPath() const {
    return _options.dataDir + "/analytics/events.jsonl";
}

void LocalAnalyticsService::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    DependencyStatus status =
        _options.enabled ? DependencyStatus::Available : DependencyStatus::UnavailableDisabled;
    // The answer is posted instead of called directly, so the caller returns before done runs.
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
    // The gap must exceed the timeout: at the default 1,800,000 ms, an event exactly that long
    // after the last keeps the session, and one a millisecond later starts a new one. The first
    // event finds an empty id and starts one too.
    if (_sessionId.empty() || now - _lastEventMs > _sessionTimeoutMs)
        _sessionId = NewSessionId();
    _lastEventMs = now;

    // Ordered, so every line reads t, session, name, params.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const Parameter& p : parameters) {
        // The visitor stores whichever type the variant holds as the matching JSON type. If a name
        // occurs twice, the later value replaces the earlier.
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = now;
    line["session"] = _sessionId;
    line["name"] = name;
    line["params"] = std::move(params);
    // An indent of -1 keeps the object on one line, and line breaks inside strings are escaped.
    // Invalid UTF-8 is replaced, because the default handler would throw.
    _writer->Append(line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void LocalAnalyticsService::Flush() {
    if (_writer)
        _writer->Flush();
}

}  // namespace NimbrelSDK
