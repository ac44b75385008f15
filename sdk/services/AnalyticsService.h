// The analytics half of the outside analytics service: a dependency check,
// events with named parameters, and the session timeout. Completions run on
// the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace NimbrelSDK {

// A named event parameter: text, integer or floating value.
struct Parameter {
    std::string name;
    std::variant<std::string, int64_t, double> value;

    Parameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    Parameter(std::string n, const char* v) : name(std::move(n)), value(std::string(v)) {}
    Parameter(std::string n, int v) : name(std::move(n)), value(static_cast<int64_t>(v)) {}
    Parameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    Parameter(std::string n, double v) : name(std::move(n)), value(v) {}
    bool operator==(const Parameter&) const = default;
};

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Checks (and where it can, fixes) what the service needs; `done` runs later on the main thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    // A gap of this many seconds without events starts a new session.
    virtual void SetSessionTimeout(double seconds) = 0;
    // Makes every logged event durable (called when the app pauses or quits, and by tests).
    virtual void Flush() {}
};

}  // namespace NimbrelSDK
