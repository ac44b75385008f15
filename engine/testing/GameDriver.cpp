/*
 * Owns one headless App and plays it with a fixed frame time for a test. Boot has to succeed
 * before the other calls, since they use the App it creates. Taps and drags go to the shared
 * actions and are followed by one frame; typing and key presses are not, so the test steps the
 * frames itself. The last failure stays in _error, and a later success does not clear it.
 */
#include "engine/testing/GameDriver.h"

#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "engine/testing/Actions.h"

namespace engine {
namespace {

std::string FreshTempFolder() {
    // The process id keeps parallel test processes apart, and the counter keeps drivers within one
    // process apart.
    static std::atomic<int> counter{0};
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("doll-driver-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // A process id can be reused, so leftovers of an earlier run are cleared first.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string();
}

}  // namespace

GameDriver::GameDriver(Options options) : _options(std::move(options)) {
    _dataDir = _options.dataDir;
    if (_dataDir.empty()) {
        _dataDir = FreshTempFolder();
        // Only a folder made here is deleted by the destructor; one named in the options is left
        // in place.
        _ownsDataDir = true;
    }
}

GameDriver::~GameDriver() {
    // The App goes first, so it is destroyed before its data folder is removed.
    _app.reset();
    if (_ownsDataDir) {
        std::error_code ec;
        std::filesystem::remove_all(_dataDir, ec);
    }
}

bool GameDriver::Boot() {
    AppConfig config;
    config.headless = true;
    config.fixedDt = _options.dt;
    config.seed = _options.seed;
    config.windowWidth = _options.width;
    config.windowHeight = _options.height;
    config.dataDir = _dataDir;
    config.stream = _options.stream;
    config.lang = _options.lang;
    config.consent = _options.consent;
#ifdef DOLL_ASSET_DIR
    config.assetDir = _options.assetDir.empty() ? DOLL_ASSET_DIR : _options.assetDir;
#else
    config.assetDir = _options.assetDir;
#endif
    _app = std::make_unique<App>(config);
    if (!_app->Init()) {
        _error = "the app did not start";
        return false;
    }
    // An empty scene name skips loading, and the App boots without a scene.
    if (!_options.scene.empty() && !_app->LoadScene(_options.scene)) {
        _error = "scene '" + _options.scene + "' did not load";
        return false;
    }
    _app->RunFrame(0.0f);
    return true;
}

void GameDriver::Step(double seconds) {
    // Adding a half rounds to the nearest frame. With dt as the float nearest 1/60, 11 seconds
    // divides to just under 660, and plain truncation would run 659 frames.
    int frames = static_cast<int>(seconds / _options.dt + 0.5);
    StepFrames(std::max(1, frames));
}

void GameDriver::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        _app->RunFrame(_options.dt);
}

bool GameDriver::Tap(const std::string& path) {
    bool ok = actions::Tap(*_app, path, &_error);
    // The frame runs even when the tap was refused, so time advances by one frame either way.
    StepFrames(1);
    return ok;
}

bool GameDriver::Drag(const std::string& path, float dx, float dy) {
    bool ok = actions::Drag(*_app, path, dx, dy, _options.dt, 12, &_error);
    StepFrames(1);
    return ok;
}

void GameDriver::TypeText(const std::string& utf8) {
    actions::TypeText(*_app, utf8);
}

void GameDriver::PressKey(Key key) {
    actions::PressKey(*_app, key);
}

Node* GameDriver::Find(const std::string& path) {
    return actions::Find(*_app, path);
}

bool GameDriver::Visible(const std::string& path) {
    return actions::Visible(*_app, path);
}

std::string GameDriver::TextOf(const std::string& path) {
    std::string out;
    // A missing node, a node without text and an empty text all give an empty string here.
    actions::ReadText(Find(path), &out);
    return out;
}

bool GameDriver::Screenshot(const std::string& file) {
    // A frame of zero time redraws first, so the picture includes changes made since the last
    // step.
    _app->RunFrame(0.0f);
    return actions::Screenshot(*_app, file, &_error);
}

bool GameDriver::ScreenshotNode(const std::string& path, const std::string& file) {
    _app->RunFrame(0.0f);
    return actions::ScreenshotNode(*_app, path, file, &_error);
}

}  // namespace engine
