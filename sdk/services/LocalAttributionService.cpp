/*
 * Writes attribution events and ad revenue as JSON lines through a background writer, which exists
 * only when a data folder was given. Both record kinds are built as ordered objects, carry the
 * host last set by SetHost, and pass through Write, which drops them if there is no writer. The
 * game-analytics service at the end merely remembers and logs that it was started.
 */
#include "sdk/services/LocalAttributionService.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "sdk/NB_Utils.h"
#include "sdk/services/JsonLinesWriter.h"
#include "sdk/services/SystemClock.h"

namespace NimbrelSDK {
namespace {

// Gives one compact line with keys in insertion order; invalid UTF-8 in a value is replaced
// instead of throwing.
std::string DumpOrdered(const nlohmann::ordered_json& line) {
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Keys come out sorted, since the source is a std::map; an empty map gives {} and not null.
nlohmann::ordered_json MapToJson(const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values)
        out[key] = value;
    return out;
}

}  // namespace

// A null clock falls back to the system clock, so _nowMs can be called without a check.
LocalAttributionService::LocalAttributionService(const std::string& dataDir, std::function<int64_t()> nowMs)
    : _nowMs(nowMs ? std::move(nowMs) : SystemNowMs) {
    if (dataDir.empty())
        return;
    _path = dataDir + "/analytics/attribution.jsonl";
    _writer = std::make_unique<JsonLinesWriter>(_path);
}

LocalAttributionService::~LocalAttributionService() = default;

void LocalAttributionService::SetHost(const std::string& hostPrefix, const std::string& hostName) {
    // Prefix "a" and name "b.com" give "a.b.com"; an empty prefix adds no leading dot. Records
    // already written keep the earlier host.
    _host = hostPrefix.empty() ? hostName : hostPrefix + "." + hostName;
}

void LocalAttributionService::Write(const std::string& line) {
    if (!_writer) {
        if (!_warnedNoDir)
            NB_Utils::LogWarning("attribution has no data folder; records are not kept");
        _warnedNoDir = true;
        return;
    }
    _writer->Append(line);
}

void LocalAttributionService::SendEvent(const std::string& name,
                                        const std::map<std::string, std::string>& values) {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = _nowMs();
    line["type"] = "event";
    line["host"] = _host;
    line["name"] = name;
    line["values"] = MapToJson(values);
    Write(DumpOrdered(line));
}

void LocalAttributionService::StartAdRevenue() {
    _adRevenueStarted = true;
    NB_Utils::Log("attribution ad revenue started");
}

void LocalAttributionService::LogAdRevenue(const AdRevenue& revenue) {
    // This is a warning only: the record is still written below.
    if (!_adRevenueStarted)
        NB_Utils::LogWarning("ad revenue recorded before the ad-revenue module started");
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["t"] = _nowMs();
    line["type"] = "ad_revenue";
    line["host"] = _host;
    line["network"] = revenue.network;
    line["mediation"] = revenue.mediation;
    line["currency"] = revenue.currency;
    // Stays a JSON number, whereas the extra values are written as strings.
    line["revenue"] = revenue.revenue;
    line["extra"] = MapToJson(revenue.extra);
    Write(DumpOrdered(line));
}

void LocalAttributionService::Flush() {
    if (_writer)
        _writer->Flush();
}

void LocalGameAnalyticsService::Initialize() {
    // Repeated calls return here, so the start is logged once.
    if (_initialized)
        return;
    _initialized = true;
    NB_Utils::Log("game analytics started");
}

}  // namespace NimbrelSDK
