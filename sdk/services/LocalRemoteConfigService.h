// Remote configuration from a JSON object of key/value pairs, fetched by HTTP
// GET from a URL (with ETag / If-None-Match) or read from a file path. The
// last document fetched over HTTP is kept with its ETag in the preference
// store, so a run's first fetch asks whether it changed and a 304 brings it
// back without downloading it again. Fetches
// closer together than the minimum interval are throttled and report the end
// of the throttle; fetched values become visible on Activate. A document that
// is not a JSON object, larger than 1 MiB or nested deeper than 64 levels is
// refused and the previous values stay. Values keep their JSON kind (bool,
// number, string); a nested object or array is reported as its JSON text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/services/RemoteConfigService.h"

namespace NimbrelSDK {

class HttpClient;
class WorkerThread;
struct HttpResponse;
struct NB_Settings;

class LocalRemoteConfigService : public RemoteConfigService {
public:
    struct Options {
        std::string source;  // http(s) URL, file path ("file://" accepted), or empty: fetches fail at once
        double minFetchIntervalSeconds = 60.0;
        double connectTimeoutSeconds = 10.0;
        double readTimeoutSeconds = 10.0;
        double totalTimeoutSeconds = 30.0;
        std::function<int64_t()> nowMs;  // unix ms; default: the system clock
    };

    // overrideSource (the --remote-config flag) wins over the setting when not empty.
    static Options OptionsFromSettings(const NB_Settings& settings, const std::string& overrideSource);
    // The values of a fetched document; nullopt (with *error) when it is refused.
    static std::optional<std::map<std::string, ConfigValue>> ParseDocument(std::string_view text,
                                                                           std::string* error);

    explicit LocalRemoteConfigService(Options options);
    ~LocalRemoteConfigService() override;

    void SetDefaults(std::map<std::string, ConfigValue> defaults) override {
        _defaults = std::move(defaults);
    }
    void FetchAsync(double cacheExpirationSeconds, std::function<void()> done) override;
    void ActivateAsync(std::function<void(bool changed)> done) override;
    ConfigValue GetValue(const std::string& key) const override;
    FetchInfo Info() const override { return _info; }

    // Blocks until background reads and requests have posted their completions (tests, tools).
    void WaitIdle();

private:
    void OnResponse(const HttpResponse& response);
    void OnFile(std::optional<std::string> text, const std::string& error);
    // A fetched document becomes the values in hand (shown on activate) with its ETag, if it came
    // over HTTP; a refused one fails the fetch and changes nothing.
    void TakeDocument(std::string_view text, std::optional<std::string> etag);
    void Succeed(int64_t now);
    void Fail(FetchFailureReason reason, std::string detail);
    void Finish();
    bool IsUrl() const;

    Options _options;
    std::map<std::string, ConfigValue> _defaults;
    std::map<std::string, ConfigValue> _fetched;
    std::map<std::string, ConfigValue> _active;
    uint64_t _fetchedVersion = 0;
    uint64_t _activeVersion = 0;
    bool _haveFetched = false;
    std::string _etag;
    // The stored document whose ETag the request in flight sent, for a 304 on a run's first fetch.
    std::optional<std::pair<std::string, std::string>> _stored;  // ETag, document
    FetchInfo _info;
    int64_t _lastRequestMs = 0;
    bool _requested = false;
    bool _inFlight = false;
    std::vector<std::function<void()>> _waiters;
    std::unique_ptr<HttpClient> _http;
    std::unique_ptr<WorkerThread> _fileWorker;
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace NimbrelSDK
