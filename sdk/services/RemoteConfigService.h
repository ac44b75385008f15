// The remote-configuration half of the outside analytics service: fetch,
// activate, typed values and the last fetch's status. Fetched values become
// visible only after an activation. Completions run on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace NimbrelSDK {

// A value as the service reports it.
struct ConfigValue {
    enum class Kind { None, Bool, Number, String };
    // Static: the service knows no value (neither fetched nor an in-app default).
    enum class Source { Static, Default, Remote };

    Kind kind = Kind::None;
    Source source = Source::Static;
    bool boolValue = false;
    double numberValue = 0.0;
    std::string stringValue;

    static ConfigValue Bool(bool v, Source s = Source::Remote);
    static ConfigValue Number(double v, Source s = Source::Remote);
    static ConfigValue String(std::string v, Source s = Source::Remote);

    // Loose readings (false, 0 or "" for a value of another kind).
    bool AsBool() const { return kind == Kind::Bool && boolValue; }
    double AsDouble() const { return kind == Kind::Number ? numberValue : 0.0; }
    std::string AsString() const;
    static const char* KindName(Kind kind);
};

enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Error, Throttled };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Failure;
    FetchFailureReason reason = FetchFailureReason::Error;
    int64_t throttledEndTimeMs = 0;          // unix ms; meaningful when throttled
    int64_t fetchTimeMs = 0;                 // unix ms of the last successful fetch; 0 = never
    std::string detail = "not fetched yet";  // human-readable cause of a failure
};

// The lookup every remote configuration answers with: the active value, else
// the in-app default (reported as Source::Default), else an empty value.
ConfigValue LookUpConfigValue(const std::map<std::string, ConfigValue>& active,
                              const std::map<std::string, ConfigValue>& defaults, const std::string& key);

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    // In-app defaults: what GetValue reports (Source::Default) for keys nothing fetched defines.
    virtual void SetDefaults(std::map<std::string, ConfigValue> defaults) = 0;
    // Values fetched less than cacheExpirationSeconds ago are reused (0: always ask the server).
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void()> done) = 0;
    // Makes the last fetched values visible; `done(true)` when anything changed.
    virtual void ActivateAsync(std::function<void(bool changed)> done) = 0;
    virtual ConfigValue GetValue(const std::string& key) const = 0;
    virtual FetchInfo Info() const = 0;
};

}  // namespace NimbrelSDK
