/*
 * Fetches a JSON document over HTTP or from a file and serves its values once they are activated,
 * with defaults behind them. FetchAsync answers from the cache window, refuses a throttled request
 * or starts a real read; both transports hand an accepted body to TakeDocument, and every outcome
 * reaches Finish, which posts the waiting callbacks. ActivateAsync then copies the fetched values
 * over the active ones when their version numbers differ. The file worker only reads; its result
 * is taken up on the main thread.
 */
#include "sdk/services/LocalRemoteConfigService.h"

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/MainThread.h"
#include "engine/storage/Prefs.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Settings.h"
#include "sdk/NB_Utils.h"
#include "sdk/services/HttpClient.h"
#include "sdk/services/SafeJson.h"
#include "sdk/services/SystemClock.h"
#include "sdk/services/WorkerThread.h"

namespace NimbrelSDK {
namespace {

std::optional<std::string> ReadCapped(const std::string& path, std::string* error) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        *error = "cannot read " + path + ": " + ec.message();
        return std::nullopt;
    }
    if (size > SafeJson::MAX_DOCUMENT_BYTES) {
        *error = "document of " + std::to_string(size) + " bytes exceeds the limit of " +
                 std::to_string(SafeJson::MAX_DOCUMENT_BYTES);
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Covers a failed open as well as a short read, such as a file that shrank after its size was
    // taken.
    if (!in) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    return text;
}

// The document an earlier run fetched, when the store holds one this build can still take.
std::optional<std::pair<std::string, std::string>> StoredDocument() {
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    if (!prefs || !prefs->HasKey(NB_Config::REMOTE_CONFIG_CACHE))
        return std::nullopt;
    const std::string stored = prefs->GetString(NB_Config::REMOTE_CONFIG_CACHE);
    const size_t newline = stored.find('\n');
    // The entry is the ETag, a newline, then the document. The first newline is the separator even
    // when the document has more, because TakeDocument never stores an ETag that contains one.
    if (newline == 0 || newline == std::string::npos)
        return std::nullopt;
    std::string document = stored.substr(newline + 1);
    // Parsed before its ETag is offered to the server: a 304 for a document that no longer parses
    // would leave the fetch with nothing to use.
    if (!LocalRemoteConfigService::ParseDocument(document, nullptr))
        return std::nullopt;
    return std::pair{stored.substr(0, newline), std::move(document)};
}

}  // namespace

ConfigValue ConfigValue::Bool(bool v, Source s) {
    ConfigValue value;
    value.kind = Kind::Bool;
    value.source = s;
    value.boolValue = v;
    return value;
}

ConfigValue ConfigValue::Number(double v, Source s) {
    ConfigValue value;
    value.kind = Kind::Number;
    value.source = s;
    value.numberValue = v;
    return value;
}

ConfigValue ConfigValue::String(std::string v, Source s) {
    ConfigValue value;
    value.kind = Kind::String;
    value.source = s;
    value.stringValue = std::move(v);
    return value;
}

// Converts nothing: a Number or Bool gives an empty string, so check `kind` to tell that from a
// String that is empty.
std::string ConfigValue::AsString() const {
    return kind == Kind::String ? stringValue : std::string();
}

const char* ConfigValue::KindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Bool:
            return "bool";
        case Kind::Number:
            return "number";
        case Kind::String:
            return "string";
    }
    return "?";
}

LocalRemoteConfigService::Options LocalRemoteConfigService::OptionsFromSettings(
    const NB_Settings& settings, const std::string& overrideSource) {
    Options options;
    options.source = overrideSource.empty() ? settings.remoteConfigUrl : overrideSource;
    options.minFetchIntervalSeconds = settings.remoteConfigMinFetchIntervalSeconds;
    options.connectTimeoutSeconds = settings.httpConnectTimeoutSeconds;
    options.readTimeoutSeconds = settings.httpReadTimeoutSeconds;
    options.totalTimeoutSeconds = settings.httpTotalTimeoutSeconds;
    return options;
}

std::optional<std::map<std::string, ConfigValue>> LocalRemoteConfigService::ParseDocument(
    std::string_view text, std::string* error) {
    auto document = SafeJson::Parse(text, error);
    if (!document)
        return std::nullopt;
    if (!document->is_object()) {
        if (error)
            *error = "document is not a JSON object";
        return std::nullopt;
    }
    std::map<std::string, ConfigValue> values;
    for (const auto& [key, value] : document->items()) {
        if (value.is_boolean()) {
            values[key] = ConfigValue::Bool(value.get<bool>());
        } else if (value.is_number()) {
            // Integers become doubles too, so those beyond 2^53 may be rounded: 9007199254740993
            // reads as 9007199254740992.
            values[key] = ConfigValue::Number(value.get<double>());
        } else if (value.is_string()) {
            values[key] = ConfigValue::String(value.get<std::string>());
        } else if (value.is_object() || value.is_array()) {
            values[key] = ConfigValue::String(SafeJson::Dump(value));
        } else {
            // The key stays out of the map, so a lookup falls through to its default.
            NB_Utils::LogWarning("remote key " + key + " is null; ignored");
        }
    }
    return values;
}

LocalRemoteConfigService::LocalRemoteConfigService(Options options) : _options(std::move(options)) {
    if (!_options.nowMs)
        _options.nowMs = SystemNowMs;
    if (_options.source.rfind("file://", 0) == 0)
        _options.source.erase(0, 7);
    if (IsUrl()) {
        auto url = HttpClient::ParseUrl(_options.source);
        if (url && url->scheme == "http" && !url->IsLoopback()) {
            NB_Utils::LogWarning("remote configuration URL is not HTTPS; values may be altered in transit");
        }
        _http = std::make_unique<HttpClient>();
    } else if (!_options.source.empty()) {
        _fileWorker = std::make_unique<WorkerThread>();
    }
}

// `_alive` goes first, so completions that arrive during or after the teardown find it expired and
// leave the object alone. The transports follow while the other members still exist.
LocalRemoteConfigService::~LocalRemoteConfigService() {
    _alive.reset();
    _http.reset();
    _fileWorker.reset();
}

void LocalRemoteConfigService::WaitIdle() {
    if (_http)
        _http->WaitIdle();
    if (_fileWorker)
        _fileWorker->WaitIdle();
}

bool LocalRemoteConfigService::IsUrl() const {
    std::string lower = NB_Utils::ToLower(_options.source.substr(0, 8));
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void LocalRemoteConfigService::FetchAsync(double cacheExpirationSeconds, std::function<void()> done) {
    // A call made during a fetch joins it: its callback gets the shared outcome, and its own cache
    // expiration is not looked at.
    if (_inFlight) {
        _waiters.push_back(std::move(done));
        return;
    }
    const int64_t now = _options.nowMs();
    _waiters.push_back(std::move(done));
    // A fetch time of 0 means nothing has succeeded yet, and an expiration of 0 skips the cache.
    // With 3600 seconds, a document 3,599,999 ms old is still fresh and one of 3,600,000 ms is
    // not.
    if (_info.fetchTimeMs > 0 && cacheExpirationSeconds > 0 &&
        now - _info.fetchTimeMs < NB_Utils::SecondsToMillis(cacheExpirationSeconds)) {
        _info.status = LastFetchStatus::Success;
        _info.reason = FetchFailureReason::None;
        _info.detail.clear();
        Finish();
        return;
    }
    if (_options.source.empty()) {
        Fail(FetchFailureReason::Error, "no remote configuration source is configured");
        return;
    }
    const int64_t intervalMs = NB_Utils::SecondsToMillis(_options.minFetchIntervalSeconds);
    // Counts from the start of the last real request, whether or not it succeeded, so failures
    // cannot be retried in a tight loop. With a 60 s interval and a request at 100,000 ms, a call
    // at 130,000 ms fails and reports 160,000 as the end; a call at 160,000 goes through.
    if (_requested && now < _lastRequestMs + intervalMs) {
        _info.throttledEndTimeMs = _lastRequestMs + intervalMs;
        Fail(FetchFailureReason::Throttled, "fetched less than the minimum interval ago");
        return;
    }
    _requested = true;
    _lastRequestMs = now;
    _inFlight = true;
    _info.status = LastFetchStatus::Pending;

    if (_http) {
        HttpRequest request;
        request.url = _options.source;
        request.connectTimeoutSeconds = _options.connectTimeoutSeconds;
        request.readTimeoutSeconds = _options.readTimeoutSeconds;
        request.totalTimeoutSeconds = _options.totalTimeoutSeconds;
        request.maxResponseBytes = SafeJson::MAX_DOCUMENT_BYTES;
        request.headers.emplace_back("Accept", "application/json");
        // Clears what an earlier failed fetch may have left. The preference store is consulted
        // only until this run has a document of its own; after that `_etag` describes the values
        // in hand.
        _stored.reset();
        if (!_haveFetched)
            _stored = StoredDocument();
        if (_haveFetched && !_etag.empty())
            request.headers.emplace_back("If-None-Match", _etag);
        else if (_stored)
            request.headers.emplace_back("If-None-Match", _stored->first);
        std::weak_ptr<int> alive = _alive;
        _http->SendAsync(std::move(request), [this, alive](HttpResponse response) {
            if (alive.lock())
                OnResponse(response);
        });
    } else {
        std::weak_ptr<int> alive = _alive;
        std::string path = _options.source;
        // The worker uses only its copy of the path and its own locals. `this` is merely passed
        // along, and is used on the main thread once `alive` shows the service still exists.
        _fileWorker->Post([this, alive, path] {
            std::string error;
            std::optional<std::string> text = ReadCapped(path, &error);
            engine::MainThread::Post([this, alive, text = std::move(text), error] {
                if (alive.lock())
                    OnFile(text, error);
            });
        });
    }
}

void LocalRemoteConfigService::OnResponse(const HttpResponse& response) {
    if (response.error != HttpResponse::Error::None) {
        Fail(FetchFailureReason::Error, std::string(HttpResponse::ErrorName(response.error)) +
                                            (response.errorText.empty() ? "" : ": " + response.errorText));
        return;
    }
    if (response.status == 304) {
        // The values in hand are confirmed: only the fetch time is renewed, and the version stays,
        // so the next activation sees no change from this fetch.
        if (_haveFetched) {
            Succeed(_options.nowMs());
        } else if (_stored) {
            // Moved into locals first, as TakeDocument gets a view of the text and `_stored` is
            // reset before the call.
            auto [etag, document] = std::move(*_stored);
            _stored.reset();
            TakeDocument(document, std::move(etag));
        } else {
            Fail(FetchFailureReason::Error, "HTTP 304 without a document in hand");
        }
        return;
    }
    if (response.status != 200) {
        Fail(FetchFailureReason::Error, "HTTP " + std::to_string(response.status));
        return;
    }
    TakeDocument(response.body, response.Header("ETag"));
}

void LocalRemoteConfigService::OnFile(std::optional<std::string> text, const std::string& error) {
    if (!text) {
        Fail(FetchFailureReason::Error, error);
        return;
    }
    TakeDocument(*text, std::nullopt);
}

void LocalRemoteConfigService::TakeDocument(std::string_view text, std::optional<std::string> etag) {
    std::string error;
    auto values = ParseDocument(text, &error);
    if (!values) {
        Fail(FetchFailureReason::Error, error);
        return;
    }
    // Reached only after a successful parse, so a refused document leaves the values, the ETag and
    // the stored copy as they were. `_active` is not touched until ActivateAsync.
    _fetched = std::move(*values);
    ++_fetchedVersion;
    _haveFetched = true;
    if (etag) {
        // Without an ETag a stored copy could never be confirmed: it would only take space.
        if (engine::Prefs* prefs = engine::RunContext::Current().prefs) {
            if (etag->empty() || etag->find('\n') != std::string::npos) {
                prefs->DeleteKey(NB_Config::REMOTE_CONFIG_CACHE);
            } else {
                prefs->SetString(NB_Config::REMOTE_CONFIG_CACHE, *etag + "\n" + std::string(text));
            }
        }
        _etag = std::move(*etag);
    }
    Succeed(_options.nowMs());
}

void LocalRemoteConfigService::Succeed(int64_t now) {
    _info.status = LastFetchStatus::Success;
    _info.reason = FetchFailureReason::None;
    _info.fetchTimeMs = now;
    _info.detail.clear();
    Finish();
}

// Leaves `fetchTimeMs` alone, so the cache window still runs from the last success. Throttling is
// reported to the caller but not logged, being a normal outcome.
void LocalRemoteConfigService::Fail(FetchFailureReason reason, std::string detail) {
    _info.status = LastFetchStatus::Failure;
    _info.reason = reason;
    _info.detail = std::move(detail);
    if (reason == FetchFailureReason::Error)
        NB_Utils::LogWarning("remote configuration fetch failed: " + _info.detail);
    Finish();
}

void LocalRemoteConfigService::Finish() {
    _inFlight = false;
    std::vector<std::function<void()>> waiters;
    // Emptied before posting, so a callback that calls FetchAsync again joins a new list and not
    // the one being run.
    waiters.swap(_waiters);
    std::weak_ptr<int> alive = _alive;
    // Completions always arrive later on the main thread, never inside the caller.
    engine::MainThread::Post([alive, waiters = std::move(waiters)] {
        if (!alive.lock())
            return;
        for (const auto& done : waiters) {
            if (done)
                done();
        }
    });
}

void LocalRemoteConfigService::ActivateAsync(std::function<void(bool changed)> done) {
    // Compares versions, not contents: two fetches since the last activation (3 against 1) make
    // one change, and refetching an identical document with a 200 also counts as one. The new
    // values are visible as soon as this call returns, before `done` runs.
    const bool changed = _fetchedVersion != _activeVersion;
    if (changed) {
        _active = _fetched;
        _activeVersion = _fetchedVersion;
    }
    std::weak_ptr<int> alive = _alive;
    engine::MainThread::Post([alive, changed, done = std::move(done)] {
        if (alive.lock() && done)
            done(changed);
    });
}

ConfigValue LookUpConfigValue(const std::map<std::string, ConfigValue>& active,
                              const std::map<std::string, ConfigValue>& defaults, const std::string& key) {
    if (auto it = active.find(key); it != active.end())
        return it->second;
    if (auto it = defaults.find(key); it != defaults.end()) {
        ConfigValue value = it->second;
        // Overwrites whatever source the caller gave in SetDefaults, so a default is never
        // reported as a fetched value.
        value.source = ConfigValue::Source::Default;
        return value;
    }
    return ConfigValue{};
}

ConfigValue LocalRemoteConfigService::GetValue(const std::string& key) const {
    return LookUpConfigValue(_active, _defaults, key);
}

}  // namespace NimbrelSDK
