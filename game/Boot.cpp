/*
 * Starts the game and turns the outcome into an exit status: 2 for a step script that cannot be
 * used, 1 when the app or the scene does not come up, otherwise what the run returns. Boot
 * completes one AppConfig on the way, first from the script and then from the settings, and builds
 * the App from it, so a value set later would come too late. Types and scenes are registered
 * before a scene is loaded by name.
 */
#include "game/Boot.h"

#include <cstdio>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/app/App.h"
#include "engine/resources/Resources.h"
#include "engine/samples/Samples.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/ui/Widgets.h"
#include "game/data/GameClock.h"
#include "game/shell/DevCommands.h"
#include "game/shell/GameBoot.h"
#include "game/shell/ScriptSteps.h"
#include "sdk/NB_Settings.h"

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    engine::RegisterSampleTypes();
    GameBoot::RegisterTypes();
    RegisterDevCommands();
    engine::App::RegisterScene(GameBoot::MAIN_SCENE, GameBoot::BuildMainScene);
}

// A file that cannot be parsed gives a discarded value instead of an exception and counts as
// having no answer, so "accept". Both "ask" and a bad value return an empty string; *error is what
// tells them apart.
std::string ScriptConsent(const std::string& scriptPath, std::string* error) {
    std::ifstream in(scriptPath);
    nlohmann::json script = nlohmann::json::parse(in, nullptr, false);
    auto member = script.is_object() ? script.find("consent") : script.end();
    if (!script.is_object() || member == script.end())
        return "accept";
    // A member that is not a string, such as true, becomes empty here and ends in the error below.
    const std::string answer = member->is_string() ? member->get<std::string>() : std::string();
    if (answer == "ask")
        return "";
    if (answer == "accept" || answer == "decline")
        return answer;
    if (error)
        *error = "the script's \"consent\" must be \"ask\", \"accept\" or \"decline\"";
    return "";
}

std::string GameMainSceneName() {
    return GameBoot::MAIN_SCENE;
}

int Boot(engine::AppConfig config) {
    std::unique_ptr<engine::ScriptRunner> script;
    // The game's own steps must be known when the script is checked.
    RegisterGameScriptSteps();
    if (!config.script.empty()) {
        std::string error;
        script = engine::ScriptRunner::FromFile(config.script, config.screenshotsDir, &error);
        if (!script) {
            std::fprintf(stderr, "dollatelier: %s\n", error.c_str());
            return 2;
        }
        // An answer already in the config wins; the script's own is then not even checked.
        if (config.consent.empty()) {
            std::string answer = ScriptConsent(config.script, &error);
            if (!error.empty()) {
                std::fprintf(stderr, "dollatelier: %s\n", error.c_str());
                return 2;
            }
            config.consent = answer;
        }
    }
    {
        // Read before the App opens anything: the settings name its window and data folder.
        engine::Resources assets(config.assetDir, nullptr);
        NimbrelSDK::NB_Settings settings = NimbrelSDK::NB_Settings::Load(assets);
        config.productName = settings.productName;
        config.packageId = settings.packageId;
    }
    RegisterGameTypes();
    engine::App app(config);
    if (!app.Init())
        return 1;
    // Before the scene: its start-up checks read the wall clock.
    if (config.startClock)
        GameClock::StartAt(*config.startClock, [&app] { return app.GetTime().realtimeSinceStartup; });
    const bool loaded = app.LoadScene(config.scene.empty() ? GameMainSceneName() : config.scene);
    const int status = !loaded ? 1 : script ? script->RunOn(app) : app.Run();
    // The function given to StartAt refers to the local app, so the clock is reset while app still
    // exists.
    GameClock::SetNowForTesting(nullptr);
    return status;
}
