/*
 * Checks a JSON list of steps, then plays it from inside the App's own frames. FromFile parses the
 * text, FromJson checks each step before a runner exists, and Attach hooks the runner to the frame
 * and post-draw listeners. Tick runs steps until one needs time, leaves that step's state in the
 * runner and returns; AfterDraw takes the screenshots Tick asked for. Finish and Fail both end the
 * run through App::Quit. Custom steps, commands and preference kinds live in process-wide maps,
 * and custom steps must be registered before a script that uses them is loaded.
 */
#include "engine/testing/ScriptRunner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <SDL.h>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/resources/JsonLimits.h"
#include "engine/scene/Node.h"
#include "engine/storage/Prefs.h"
#include "engine/testing/Actions.h"

namespace engine {
namespace {

constexpr const char* kTag = "Script";
// Frames from a scripted drag's press to its release.
constexpr int kDragFrames = 12;

bool IsNumber(const nlohmann::json& j, const char* key) {
    // The contains test has to come first: reading an absent key of a const JSON object with [] is
    // undefined.
    return j.contains(key) && j[key].is_number();
}
bool IsString(const nlohmann::json& j, const char* key) {
    return j.contains(key) && j[key].is_string();
}

std::map<std::string, ScriptRunner::CustomStep>& CustomSteps() {
    // A function-local static is built on first use, so registration works even from another
    // file's static initialiser.
    static std::map<std::string, ScriptRunner::CustomStep> steps;
    return steps;
}
std::map<std::string, ScriptRunner::PrefKind>& PrefKinds() {
    static std::map<std::string, ScriptRunner::PrefKind> kinds;
    return kinds;
}
std::function<void(const std::vector<std::string>&)>& PrefsWrittenHook() {
    static std::function<void(const std::vector<std::string>&)> hook;
    return hook;
}

// The kind a key is stored with: a read answers its fallback for any other kind.
std::optional<ScriptRunner::PrefKind> StoredKind(const Prefs& prefs, const std::string& key) {
    // Without this test a missing key would answer both probes below with their fallbacks and pass
    // for a String.
    if (!prefs.HasKey(key))
        return std::nullopt;
    // Two different fallbacks reveal whether the stored value was read: an Int 7 answers 7 both
    // times, while a key of another kind answers 1 and then 2.
    if (prefs.GetInt(key, 1) == prefs.GetInt(key, 2))
        return ScriptRunner::PrefKind::Int;
    if (prefs.GetFloat(key, 1.0f) == prefs.GetFloat(key, 2.0f))
        return ScriptRunner::PrefKind::Float;
    return ScriptRunner::PrefKind::String;
}

ScriptRunner::PrefKind ValueKind(const nlohmann::json& v) {
    if (v.is_string())
        return ScriptRunner::PrefKind::String;
    if (v.is_number_float())
        return ScriptRunner::PrefKind::Float;
    // Whole numbers and true/false both land here, so 1 is an Int while 1.0 is a Float.
    return ScriptRunner::PrefKind::Int;
}

ScriptRunner::PrefKind KindFor(const Prefs& prefs, const std::string& key, const nlohmann::json& v) {
    // The stored kind wins, then the registered one, then the kind of the script's value. Writing
    // 3 to a key stored as Float therefore keeps it a Float.
    if (auto stored = StoredKind(prefs, key))
        return *stored;
    auto known = PrefKinds().find(key);
    return known != PrefKinds().end() ? known->second : ValueKind(v);
}

// A pref value as a script writes it: a number, text or true/false.
bool IsPrefValue(const nlohmann::json& v) {
    return v.is_number() || v.is_string() || v.is_boolean();
}
double NumberOf(const nlohmann::json& v) {
    // Takes only numbers and booleans; get<double> throws on text, so callers rule out strings
    // first.
    return v.is_boolean() ? (v.get<bool>() ? 1.0 : 0.0) : v.get<double>();
}

std::string CheckPrefMap(const nlohmann::json& s, const char* key) {
    // The caller has already found the key in the step. An empty map is refused, as are null,
    // array and object values.
    const nlohmann::json& map = s[key];
    if (!map.is_object() || map.empty())
        return std::string(key) + " needs an object of keys and values";
    for (const auto& [k, v] : map.items()) {
        if (!IsPrefValue(v))
            return std::string(key) + " value of '" + k + "' must be a number, text or true/false";
    }
    return "";
}

std::string SetPrefs(const nlohmann::json& map) {
    Prefs* prefs = RunContext::Current().prefs;
    if (!prefs)
        return "the game has no preference store";
    std::vector<std::string> keys;
    // Values are written one by one, so those ahead of a mismatched key stay written when the
    // error returns.
    for (const auto& [key, v] : map.items()) {
        ScriptRunner::PrefKind kind = KindFor(*prefs, key, v);
        if (kind == ScriptRunner::PrefKind::String) {
            if (!v.is_string())
                return "'" + key + "' holds text";
            prefs->SetString(key, v.get<std::string>());
        } else if (v.is_string()) {
            return "'" + key + "' holds a number";
        } else if (kind == ScriptRunner::PrefKind::Float) {
            prefs->SetFloat(key, static_cast<float>(NumberOf(v)));
        } else {
            // The cast drops a fraction: 2.9 written to an Int key is stored as 2.
            prefs->SetInt(key, static_cast<int>(NumberOf(v)));
        }
        keys.push_back(key);
    }
    // Calling an empty std::function throws, so an unset hook is skipped. The hook gets the whole
    // list of keys once, after the last write.
    if (PrefsWrittenHook())
        PrefsWrittenHook()(keys);
    return "";
}

std::string ExpectPrefs(const nlohmann::json& map) {
    Prefs* prefs = RunContext::Current().prefs;
    if (!prefs)
        return "the game has no preference store";
    for (const auto& [key, v] : map.items()) {
        std::optional<ScriptRunner::PrefKind> kind = StoredKind(*prefs, key);
        // An absent key fails outright instead of being compared with a fallback value.
        if (!kind)
            return "'" + key + "' is not stored";
        std::string shown;
        bool same = false;
        switch (*kind) {
            case ScriptRunner::PrefKind::String:
                shown = "\"" + prefs->GetString(key) + "\"";
                same = v.is_string() && prefs->GetString(key) == v.get<std::string>();
                break;
            case ScriptRunner::PrefKind::Float:
                shown = std::to_string(prefs->GetFloat(key));
                // The script's number is narrowed to float before comparing. As a double, 0.1
                // differs from the stored 0.1f; after the cast they are equal.
                same = !v.is_string() && prefs->GetFloat(key) == static_cast<float>(NumberOf(v));
                break;
            case ScriptRunner::PrefKind::Int:
                shown = std::to_string(prefs->GetInt(key));
                // Compared as a double, so 3.5 does not match a stored 3.
                same = !v.is_string() && prefs->GetInt(key) == NumberOf(v);
                break;
        }
        if (!same)
            return "'" + key + "' holds " + shown;
    }
    return "";
}

// Checks one step's shape; empty string when valid.
std::string CheckStep(const nlohmann::json& s) {
    if (!s.is_object())
        return "a step must be an object";
    // Tick reads step values with get<>, which throws on a wrong type, so shapes are settled here
    // before any step is played.
    if (s.contains("setPref"))
        return CheckPrefMap(s, "setPref");
    if (s.contains("expectPref"))
        return CheckPrefMap(s, "expectPref");
    for (const auto& [key, step] : CustomSteps()) {
        // A custom step registered without a check is accepted as it stands.
        if (s.contains(key))
            return step.check ? step.check(s) : "";
    }
    // Zero is allowed and costs no frame: Tick goes straight on to the next step.
    if (s.contains("wait"))
        return IsNumber(s, "wait") && s["wait"].get<double>() >= 0 ? "" : "wait needs seconds";
    if (s.contains("tap"))
        return IsString(s, "tap") ? "" : "tap needs a path";
    if (s.contains("drag")) {
        return IsString(s, "drag") && IsNumber(s, "dx") && IsNumber(s, "dy") ? ""
                                                                             : "drag needs a path, dx and dy";
    }
    if (s.contains("hold")) {
        return IsString(s, "hold") && IsNumber(s, "seconds") && s["seconds"].get<double>() > 0
                   ? ""
                   : "hold needs a path and seconds";
    }
    if (s.contains("type"))
        return IsString(s, "type") ? "" : "type needs text";
    if (s.contains("app")) {
        const bool known = IsString(s, "app") && (s["app"] == "background" || s["app"] == "foreground");
        return known ? "" : "app must be background or foreground";
    }
    if (s.contains("key")) {
        if (!IsString(s, "key"))
            return "key needs a name";
        // The accepted names come from the table PressNamedKey uses, which is why Tick does not
        // look at that call's result.
        return actions::IsKeyName(s["key"].get<std::string>())
                   ? ""
                   : "key must be Return, Back, Ctrl+Z or Ctrl+Shift+Z";
    }
    if (s.contains("screenshot")) {
        if (!IsString(s, "screenshot"))
            return "screenshot needs a file name";
        // The name is later joined to the screenshots folder, so "shot.png" passes while
        // "a/shot.png" and ".." are refused.
        std::string name = s["screenshot"].get<std::string>();
        // Screenshots land in the screenshots folder only.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name == "." || name == "..") {
            return "screenshot name must be a plain file name";
        }
        if (s.contains("node") && !IsString(s, "node"))
            return "screenshot node needs a path";
        return "";
    }
    if (s.contains("expectVisible"))
        return IsString(s, "expectVisible") ? "" : "expectVisible needs a path";
    if (s.contains("expectHidden"))
        return IsString(s, "expectHidden") ? "" : "expectHidden needs a path";
    if (s.contains("expectText")) {
        return IsString(s, "expectText") && IsString(s, "text") ? "" : "expectText needs a path and text";
    }
    if (s.contains("command")) {
        // Only the shape is checked. Whether the command exists is decided when the step is
        // played, so commands may be registered after loading.
        if (!IsString(s, "command"))
            return "command needs a name";
        return !s.contains("arg") || IsString(s, "arg") ? "" : "command arg must be text";
    }
    return "unknown step";
}

std::map<std::string, ScriptRunner::Command>& Commands() {
    static std::map<std::string, ScriptRunner::Command> commands;
    return commands;
}

}  // namespace

void ScriptRunner::RegisterStep(const std::string& key, CustomStep step) {
    // Registering the same key again replaces the earlier step.
    CustomSteps()[key] = std::move(step);
}

void ScriptRunner::RegisterPrefKind(const std::string& key, PrefKind kind) {
    // Consulted only for a key the store does not hold yet; once stored, the stored kind decides.
    PrefKinds()[key] = kind;
}

void ScriptRunner::SetPrefsWrittenHook(std::function<void(const std::vector<std::string>& keys)> hook) {
    PrefsWrittenHook() = std::move(hook);
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromFile(const std::string& path, std::string screenshotsDir,
                                                     std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read script '" + path + "'";
        return nullptr;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    // Copying and printing a parsed document recurse: a deeply nested one would overflow the stack.
    if (!JsonDepthWithin(text)) {
        *error = "script '" + path + "' nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return nullptr;
    }
    // With exceptions turned off, bad input gives a discarded value, which is tested next.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded()) {
        *error = "script '" + path + "' is not valid JSON";
        return nullptr;
    }
    return FromJson(j, std::move(screenshotsDir), error);
}

std::unique_ptr<ScriptRunner> ScriptRunner::FromJson(const nlohmann::json& script, std::string screenshotsDir,
                                                     std::string* error) {
    if (!script.is_object() || !script.contains("steps") || !script["steps"].is_array()) {
        *error = "a script is an object with a \"steps\" array";
        return nullptr;
    }
    const auto& steps = script["steps"];
    // Checking stops at the first bad step. Its number in the message counts from 1, so index 2 is
    // reported as step 3.
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string problem = CheckStep(steps[i]);
        if (!problem.empty()) {
            *error = "step " + std::to_string(i + 1) + " " + steps[i].dump() + ": " + problem;
            return nullptr;
        }
    }
    std::unique_ptr<ScriptRunner> runner(new ScriptRunner());
    runner->_steps = steps;
    // An empty folder name means the working folder.
    runner->_screenshotsDir = screenshotsDir.empty() ? "." : std::move(screenshotsDir);
    return runner;
}

void ScriptRunner::Attach(App& app) {
    // Both listeners hold this runner and the App by reference, so the runner must stay alive for
    // as long as the App can run frames.
    app.AddFrameListener([this, &app](float dt) { Tick(app, dt); });
    app.AddPostDrawListener([this, &app] { AfterDraw(app); });
}

int ScriptRunner::RunOn(App& app) {
    Attach(app);
    const int status = app.Run();
    // Finish and Fail both set _finished, so a run that returns without it was cut short, and the
    // App's own status is replaced by 1.
    if (!_finished) {
        std::fprintf(stderr, "script did not finish within the frame limit\n");
        return 1;
    }
    return status;
}

void ScriptRunner::AfterDraw(App& app) {
    if (_pendingScreenshot.empty())
        return;
    std::string file = (std::filesystem::path(_screenshotsDir) / _pendingScreenshot).string();
    // Clearing the name lets Tick go on next frame, and it happens before the capture so a failed
    // one is not repeated.
    _pendingScreenshot.clear();
    std::string error;
    bool written = _screenshotNode.empty() ? actions::Screenshot(app, file, &error)
                                           : actions::ScreenshotNode(app, _screenshotNode, file, &error);
    if (!written)
        return Fail(app, _screenshotStep + ": " + error);
    LOG_INFO(kTag, "screenshot %s", file.c_str());
    // A screenshot as the last step makes Tick return before its own Finish, so the script ends
    // here without waiting for another frame.
    if (_next >= _steps.size() && !_finished)
        Finish(app);
}

void ScriptRunner::Finish(App& app) {
    // Set before quitting, so Tick does nothing in any frame that still runs.
    _finished = true;
    LOG_INFO(kTag, "script finished (%zu steps)", _steps.size());
    app.Quit(0);
}

std::string ScriptRunner::Describe(size_t index) const {
    // The index must be that of an existing step. Index 0 with a tap gives: step 1
    // {"tap":"Main/Home"}.
    return "step " + std::to_string(index + 1) + " " + _steps[index].dump();
}

void ScriptRunner::Fail(App& app, const std::string& message) {
    _failed = true;
    // A failed script also counts as finished, which keeps RunOn from reporting the frame limit as
    // well.
    _finished = true;
    _failure = message;
    LOG_ERROR(kTag, "%s", message.c_str());
    std::fprintf(stderr, "script failed: %s\n", message.c_str());
    app.Quit(1);
}

void ScriptRunner::RegisterCommand(const std::string& name, Command command) {
    Commands()[name] = std::move(command);
}

bool ScriptRunner::RunCustom(App& app, const nlohmann::json& s, std::string* error) {
    // The result says whether a custom key was found, not whether the step succeeded; failure is a
    // non-empty *error. A step registered without a run function does nothing and succeeds.
    for (const auto& [key, step] : CustomSteps()) {
        if (s.contains(key)) {
            *error = step.run ? step.run(app, s) : "";
            return true;
        }
    }
    return false;
}

void ScriptRunner::Tick(App& app, float dt) {
    // Each frame first continues whatever is under way: a drag, a hold, a screenshot not yet
    // taken, or a wait. New steps start only when none of these holds the frame.
    if (_finished)
        return;
    if (_drag.active) {
        // A drag moves a little every frame so scroll views see a real gesture.
        ++_drag.frame;
        // With dx 120 the first frame moves to 10 and the eleventh to 110; the twelfth releases at
        // 120 without a separate move.
        float t = static_cast<float>(_drag.frame) / kDragFrames;
        Vec2 p = _drag.start + _drag.delta * t;
        if (_drag.frame < kDragFrames) {
            app.Input().PointerMove(p);
            return;
        }
        app.Input().PointerUp(p);
        _drag.active = false;
        // The next step waits for the following Tick, so it does not share a frame with the
        // release.
        return;
    }
    if (_hold.active) {
        // The frame of the press is not counted. A hold of 0.5 s at 60 fps is released on the 30th
        // Tick after it, and the half-frame margin absorbs rounding in the sum.
        _hold.left -= dt;
        if (_hold.left > dt * 0.5)
            return;
        app.Input().PointerUp(_hold.position);
        _hold.active = false;
        return;
    }
    // AfterDraw clears the name; until then later steps must not change what the picture will
    // show.
    if (!_pendingScreenshot.empty())
        return;
    if (_waitLeft > 0.0) {
        _waitLeft -= dt;
        // Half a frame of tolerance so "wait 1" at 60 fps is 60 frames, not 61.
        if (_waitLeft > dt * 0.5)
            return;
        _waitLeft = 0.0;
    }
    // Steps that need no time run one after another within a single frame. After a tap, an effect
    // that takes a frame to appear therefore needs a wait before it is checked.
    while (_next < _steps.size()) {
        // Advanced before the step runs, so a return below resumes at the following step and
        // AfterDraw can tell whether the last one has been taken.
        size_t index = _next++;
        const nlohmann::json& s = _steps[index];
        std::string error;
        if (s.contains("wait")) {
            _waitLeft = s["wait"].get<double>();
            if (_waitLeft > 0.0)
                return;
        } else if (s.contains("tap")) {
            if (!actions::Tap(app, s["tap"].get<std::string>(), &error))
                return Fail(app, Describe(index) + ": " + error);
        } else if (s.contains("drag")) {
            std::string path = s["drag"].get<std::string>();
            // actions::Drag is not used because it calls RunFrame, and this code is already
            // running inside a frame. The press is sent here and the moves follow in later Ticks.
            Node* node = actions::Find(app, path);
            if (!node)
                return Fail(app, Describe(index) + ": no node at '" + path + "'");
            if (!actions::Visible(app, path))
                return Fail(app, Describe(index) + ": '" + path + "' is not visible");
            _drag.active = true;
            _drag.frame = 0;
            _drag.start = node->WorldMatrix().Apply(node->LocalRect().Center());
            _drag.delta = {s["dx"].get<float>(), s["dy"].get<float>()};
            app.Input().PointerDown(_drag.start);
            return;
        } else if (s.contains("hold")) {
            std::string path = s["hold"].get<std::string>();
            Node* node = actions::Find(app, path);
            if (!node)
                return Fail(app, Describe(index) + ": no node at '" + path + "'");
            if (!actions::Visible(app, path))
                return Fail(app, Describe(index) + ": '" + path + "' is not visible");
            _hold.active = true;
            _hold.left = s["seconds"].get<double>();
            // The press point is kept, so the release comes at the same place even if the node has
            // moved.
            _hold.position = node->WorldMatrix().Apply(node->LocalRect().Center());
            app.Input().PointerDown(_hold.position);
            return;
        } else if (s.contains("app")) {
            // What the platform sends when the player leaves the game and comes back.
            SDL_Event event{};
            // The check at load admits just two words, so anything other than background means
            // foreground.
            event.type = s["app"] == "background" ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
            app.HandleEvent(event);
        } else if (s.contains("type")) {
            actions::TypeText(app, s["type"].get<std::string>());
        } else if (s.contains("key")) {
            actions::PressNamedKey(app, s["key"].get<std::string>());
        } else if (s.contains("screenshot")) {
            // Taken once this frame is drawn, so it shows the state the earlier steps left.
            _pendingScreenshot = s["screenshot"].get<std::string>();
            // Without a node the name stays empty, which AfterDraw takes as a request for the
            // whole frame.
            _screenshotNode = s.contains("node") ? s["node"].get<std::string>() : std::string();
            // Kept for the error message, since AfterDraw has no step index of its own.
            _screenshotStep = Describe(index);
            return;
        } else if (s.contains("command")) {
            const std::string name = s["command"].get<std::string>();
            auto it = Commands().find(name);
            if (it == Commands().end())
                return Fail(app, Describe(index) + ": no command '" + name + "'");
            // A command without arg receives an empty string. It reports failure by returning
            // false, with the reason in error.
            if (!it->second(s.contains("arg") ? s["arg"].get<std::string>() : std::string(), &error))
                return Fail(app, Describe(index) + ": " + error);
        } else if (s.contains("expectVisible")) {
            std::string path = s["expectVisible"].get<std::string>();
            // Looked up separately so that a mistyped path and a hidden node give different
            // messages.
            if (!actions::Find(app, path))
                return Fail(app, Describe(index) + ": no node at '" + path + "'");
            if (!actions::Visible(app, path))
                return Fail(app, Describe(index) + ": '" + path + "' is hidden");
        } else if (s.contains("expectHidden")) {
            std::string path = s["expectHidden"].get<std::string>();
            // A missing node passes too, because Visible is false when nothing is found.
            if (actions::Visible(app, path))
                return Fail(app, Describe(index) + ": '" + path + "' is visible");
        } else if (s.contains("setPref")) {
            error = SetPrefs(s["setPref"]);
            if (!error.empty())
                return Fail(app, Describe(index) + ": " + error);
        } else if (s.contains("expectPref")) {
            error = ExpectPrefs(s["expectPref"]);
            if (!error.empty())
                return Fail(app, Describe(index) + ": " + error);
        } else if (RunCustom(app, s, &error)) {
            if (!error.empty())
                return Fail(app, Describe(index) + ": " + error);
        } else if (s.contains("expectText")) {
            std::string path = s["expectText"].get<std::string>();
            Node* node = actions::Find(app, path);
            if (!node)
                return Fail(app, Describe(index) + ": no node at '" + path + "'");
            std::string shown;
            if (!actions::ReadText(node, &shown))
                return Fail(app, Describe(index) + ": '" + path + "' shows no text");
            // The whole text must match exactly, including case and spaces.
            if (shown != s["text"].get<std::string>()) {
                return Fail(app, Describe(index) + ": '" + path + "' shows \"" + shown + "\"");
            }
        }
    }
    // Reached once no steps remain. A final wait, drag or hold is completed first, and an empty
    // list finishes on the first Tick.
    Finish(app);
}

}  // namespace engine
