// Shared pieces of the service-layer tests: a fresh temp folder with its own
// assets and data folder, a headless App on the virtual clock, an in-memory
// preference store, captured log lines, and an HTTP server on loopback.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/testing/ScopedRunContext.h"

namespace sdktest {

struct LogLine {
    engine::LogLevel level;
    std::string tag;
    std::string message;
};

// Captures every log line (from any thread) while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<LogLine> Lines() const;
    // Lines at `level` whose message contains `text`.
    int Count(engine::LogLevel level, const std::string& text) const;
    bool Has(engine::LogLevel level, const std::string& text) const { return Count(level, text) > 0; }
    bool HasAny(const std::string& text) const;

private:
    mutable std::shared_ptr<std::mutex> _mutex = std::make_shared<std::mutex>();
    std::shared_ptr<std::vector<LogLine>> _lines = std::make_shared<std::vector<LogLine>>();
};

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Hands a new T to the service registry through `set` and keeps a pointer to it
    // for the test: `_ads = Install<ScriptedAdsService>(&Services::SetAds);`.
    template <class T, class Base, class... Args>
    static T* Install(void (*set)(std::unique_ptr<Base>), Args&&... args) {
        auto service = std::make_unique<T>(std::forward<Args>(args)...);
        T* kept = service.get();
        set(std::move(service));
        return kept;
    }

    std::filesystem::path Root() const { return _root; }
    std::filesystem::path AssetDir() const { return _root / "assets"; }
    std::filesystem::path DataDir() const { return _root / "data"; }

    void WriteFile(const std::filesystem::path& path, const std::string& text);
    void WriteAsset(const std::string& relative, const std::string& text) {
        WriteFile(AssetDir() / relative, text);
    }
    // The definitions asset from (name, type, default) rows.
    void WriteDefinitions(const std::vector<std::tuple<std::string, std::string, std::string>>& rows);
    void WriteSettings(const nlohmann::json& settings) { WriteAsset("settings.json", settings.dump(2)); }

    // A headless App over this test's assets and data folder.
    engine::App& StartApp(std::string remoteConfig = "", std::string assetDir = "");
    engine::App* GetApp() { return _app.get(); }
    // Runs everything the main thread has queued, including what those tasks queue.
    int Drain();
    // Waits for the given workers and drains, until nothing more arrives.
    void Settle(const std::function<void()>& waitWorkers);

    engine::Prefs& Prefs() { return *_prefs; }
    LogCapture& Log() { return *_log; }

private:
    std::filesystem::path _root;
    std::unique_ptr<engine::Prefs> _prefs;
    std::optional<engine::ScopedRunContext> _runContext;
    std::unique_ptr<LogCapture> _log;
    std::unique_ptr<engine::App> _app;
};

// An HTTP server on 127.0.0.1 and a free port, serving on its own thread. The
// socket is bound and listening before the constructor returns, so requests
// made right away wait in the backlog instead of failing.
class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes);
    ~LoopbackServer();
    std::string Url(const std::string& path) const;
    int Port() const { return _port; }

private:
    httplib::Server _server;
    int _port = -1;
    std::atomic<bool> _finished{false};
    std::thread _thread;
};

}  // namespace sdktest
