// Plays a JSON step script against the running App, one step at a time on
// the frame clock (reviews and tools: `dollatelier --headless --script S`).
//   {"steps": [{"wait": 2.5}, {"tap": "Main/Home/BtnBattle"}, {"screenshot": "home.png"},
//              {"screenshot": "list.png", "node": "Main/Home/List"} (only that node's rectangle),
//              {"drag": "List", "dx": 0, "dy": 400}, {"type": "Mia"}, {"key": "Return"},
//              {"key": "Ctrl+Z"} (a chord, through the App's own key mapping),
//              {"hold": "Main/GamePlay/TabBar/Tab_SKIN", "seconds": 0.8} (press, keep still, release),
//              {"expectVisible": "Main/Home"}, {"expectHidden": "Main/LoadingUI"},
//              {"expectText": "Main/Home/Title", "text": "Doll Atelier"},
//              {"command": "popup", "arg": "PopupSetting"} (a command the game registered),
//              {"app": "background"}, {"app": "foreground"} (the player leaves the game and returns),
//              {"setPref": {"gem": 200, "isVibrate": 0}}, {"expectPref": {"numMix": 4}}]}
// setPref writes through the running game's preference store (Prefs::Current): a key keeps the
// kind it is stored with, else the kind registered for it, else the JSON value's (whole number
// int, other number float, text string, true/false int 1/0); the written-hook then lets the game
// refresh what shows those values. expectPref compares the stored value of each key.
// The game adds steps of its own with RegisterStep (expectDoll).
// A failed expectation or a missing path stops the run with status 1 and a
// message naming the step (expectHidden accepts an absent node).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"

namespace engine {

class App;

class ScriptRunner {
public:
    // A step the engine does not know, keyed by its first member's name.
    struct CustomStep {
        // The step's shape; empty when valid, else what is wrong.
        std::function<std::string(const nlohmann::json& step)> check;
        // Runs it; empty when it passed, else why it failed.
        std::function<std::string(App& app, const nlohmann::json& step)> run;
    };
    static void RegisterStep(const std::string& key, CustomStep step);
    enum class PrefKind { Int, Float, String };
    // The kind setPref writes a key with while the store does not hold it yet.
    static void RegisterPrefKind(const std::string& key, PrefKind kind);
    // Called with the keys setPref wrote, after writing them.
    static void SetPrefsWrittenHook(std::function<void(const std::vector<std::string>& keys)> hook);

    // Parses and checks the whole script up front; nullopt with *error on a malformed one.
    static std::unique_ptr<ScriptRunner> FromFile(const std::string& path, std::string screenshotsDir,
                                                  std::string* error);
    static std::unique_ptr<ScriptRunner> FromJson(const nlohmann::json& script, std::string screenshotsDir,
                                                  std::string* error);

    // Hooks the runner into the App's frames; the App quits when the script ends or fails.
    void Attach(App& app);
    // Attaches and runs the App's frames; the exit status, 1 (with a message on
    // stderr) when the script did not finish within the frame limit.
    int RunOn(App& app);
    // Runs steps whose time has come; called once a frame after the scene update.
    void Tick(App& app, float dt);

    // Developer commands scripts may run ({"command": name, "arg": text}); false with *error fails the run.
    using Command = std::function<bool(const std::string& arg, std::string* error)>;
    static void RegisterCommand(const std::string& name, Command command);

    bool Finished() const { return _finished; }
    bool Failed() const { return _failed; }
    const std::string& FailureMessage() const { return _failure; }

private:
    ScriptRunner() = default;
    void Fail(App& app, const std::string& message);
    // Runs a registered step when s is one (true), with its failure in *error.
    bool RunCustom(App& app, const nlohmann::json& s, std::string* error);
    void Finish(App& app);
    void AfterDraw(App& app);
    std::string Describe(size_t index) const;

    nlohmann::json _steps;
    std::string _screenshotsDir;
    size_t _next = 0;
    double _waitLeft = 0.0;
    bool _finished = false;
    bool _failed = false;
    std::string _pendingScreenshot;
    std::string _screenshotStep;
    std::string _screenshotNode;  // empty: the whole canvas
    struct DragState {
        bool active = false;
        int frame = 0;
        Vec2 start;
        Vec2 delta;
    } _drag;
    struct HoldState {
        bool active = false;
        double left = 0.0;
        Vec2 position;
    } _hold;
    std::string _failure;
};

}  // namespace engine
