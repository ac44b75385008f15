/*
 * Builds and clears away the surroundings of each service test, and gives tests the means to run
 * queued work to its end. SetUp and TearDown both reset the process-wide service state, so a test
 * neither inherits nor leaves any. Log lines arrive through one global sink into storage shared
 * with LogCapture. StartApp uses the folders SetUp made, while LoopbackServer stands alone with
 * its own thread.
 */
#include "SdkTestSupport.h"

#include <fstream>
#include <random>

#include "engine/core/MainThread.h"
#include "sdk/AdMobBanner.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Settings.h"
#include "sdk/SDKManager.h"
#include "sdk/services/Services.h"

namespace sdktest {

LogCapture::LogCapture() {
    // The sink holds its own shared pointers instead of `this`, so a call still running on another
    // thread keeps valid storage after the capture is gone.
    auto mutex = _mutex;
    auto lines = _lines;
    engine::SetLogSink(
        [mutex, lines](engine::LogLevel level, const std::string& tag, const std::string& message) {
            std::lock_guard lock(*mutex);
            lines->push_back({level, tag, message});
        });
}

LogCapture::~LogCapture() {
    engine::SetLogSink(nullptr);
}

std::vector<LogLine> LogCapture::Lines() const {
    // Returns a copy taken under the lock, so Count and HasAny search a snapshot without holding
    // up threads that log.
    std::lock_guard lock(*_mutex);
    return *_lines;
}

int LogCapture::Count(engine::LogLevel level, const std::string& text) const {
    int count = 0;
    for (const auto& line : Lines()) {
        if (line.level == level && line.message.find(text) != std::string::npos)
            ++count;
    }
    return count;
}

bool LogCapture::HasAny(const std::string& text) const {
    for (const auto& line : Lines()) {
        if (line.message.find(text) != std::string::npos)
            return true;
    }
    return false;
}

namespace {

void ResetLayer() {
    NimbrelSDK::Services::Reset();
    NimbrelSDK::FirebaseManager::ResetForTesting();
    NimbrelSDK::SDKManager::ResetForTesting();
    NimbrelSDK::MediationManager::ResetForTesting();
    NimbrelSDK::AdMobBanner::ResetForTesting();
    // Last, so tasks the resets above may have queued are dropped too.
    engine::MainThread::Clear();
}

}  // namespace

void SdkTest::SetUp() {
    std::random_device rd;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterised names contain slashes, which would split the folder name: "Ads/0_Shows"
    // becomes "Ads_0_Shows".
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    _root = std::filesystem::temp_directory_path() / ("sdk_" + name + "_" + std::to_string(rd()));
    std::filesystem::create_directories(AssetDir());
    std::filesystem::create_directories(DataDir());
    ResetLayer();
    // Capture starts after the reset, so a test sees none of the reset's own lines.
    _log = std::make_unique<LogCapture>();
    _prefs = engine::Prefs::InMemory();
    _runContext.emplace();
    _runContext->Use(_prefs.get());
}

void SdkTest::TearDown() {
    // The app goes first, while the preferences, run context and log it ran with still exist.
    _app.reset();
    ResetLayer();
    _runContext.reset();
    _prefs.reset();
    _log.reset();
    // With an error code, a folder that can't be removed does not throw.
    std::error_code ec;
    std::filesystem::remove_all(_root, ec);
}

void SdkTest::WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void SdkTest::WriteDefinitions(const std::vector<std::tuple<std::string, std::string, std::string>>& rows) {
    nlohmann::json data = nlohmann::json::array();
    for (const auto& [name, type, fallback] : rows) {
        data.push_back({{"VariableName", name}, {"Type", type}, {"DefaultValue", fallback}});
    }
    WriteAsset("RemoteConfig/RemoteConfigData.json", nlohmann::json{{"Data", data}}.dump(2));
}

engine::App& SdkTest::StartApp(std::string remoteConfig, std::string assetDir) {
    engine::AppConfig config;
    config.headless = true;
    config.fixedDt = 1.0f / 60.0f;
    config.assetDir = assetDir.empty() ? AssetDir().string() : assetDir;
    config.dataDir = DataDir().string();
    config.remoteConfig = std::move(remoteConfig);
    _app = std::make_unique<engine::App>(config);
    // EXPECT rather than ASSERT, which can't be used in a function that returns a value.
    EXPECT_TRUE(_app->Init());
    return *_app;
}

int SdkTest::Drain() {
    int total = 0;
    // Passes that run 3, 1 and 0 tasks return 4.
    while (int ran = engine::MainThread::Drain())
        total += ran;
    return total;
}

void SdkTest::Settle(const std::function<void()>& waitWorkers) {
    for (;;) {
        // Workers come first because their results may be queued for the main thread, and a
        // drained task may start more work.
        waitWorkers();
        if (Drain() == 0)
            break;
    }
}

LoopbackServer::LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(_server);
    _port = _server.bind_to_any_port("127.0.0.1");
    EXPECT_GT(_port, 0);
    _thread = std::thread([this] {
        _server.listen_after_bind();
        // Also set when listening fails, so the destructor's wait still ends.
        _finished = true;
    });
}

LoopbackServer::~LoopbackServer() {
    // stop() only acts once the accept loop runs.
    while (!_server.is_running() && !_finished)
        std::this_thread::yield();
    _server.stop();
    _thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(_port) + path;
}

}  // namespace sdktest
