// Attribution kept on the device: in-app events and ad revenue records as JSON
// lines in <data dir>/analytics/attribution.jsonl:
//   {"t": <unix ms>, "type": "event", "host": "...", "name": "...", "values": {...}}
//   {"t": <unix ms>, "type": "ad_revenue", "host": "...", "network": "...", "mediation": "...",
//    "currency": "USD", "revenue": 0.0012, "extra": {...}}
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sdk/services/AttributionService.h"

namespace NimbrelSDK {

class JsonLinesWriter;

class LocalAttributionService : public AttributionService {
public:
    // dataDir empty: nothing is kept (logged once).
    explicit LocalAttributionService(const std::string& dataDir, std::function<int64_t()> nowMs = nullptr);
    ~LocalAttributionService() override;

    void SetHost(const std::string& hostPrefix, const std::string& hostName) override;
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& values) override;
    void StartAdRevenue() override;
    void LogAdRevenue(const AdRevenue& revenue) override;
    void Flush() override;

    std::string Path() const { return _path; }
    const std::string& Host() const { return _host; }
    bool AdRevenueStarted() const { return _adRevenueStarted; }

private:
    void Write(const std::string& line);

    std::string _path;
    std::string _host;
    bool _adRevenueStarted = false;
    bool _warnedNoDir = false;
    std::function<int64_t()> _nowMs;
    std::unique_ptr<JsonLinesWriter> _writer;
};

// The game-analytics service: started once and logged.
class LocalGameAnalyticsService : public GameAnalyticsService {
public:
    void Initialize() override;
    bool IsInitialized() const override { return _initialized; }

private:
    bool _initialized = false;
};

}  // namespace NimbrelSDK
