// The game's start, in one place and in order:
//   1. the step script, when one is given (a bad one stops before anything opens);
//      its "consent" member ("ask", "accept", the default, or "decline") answers the
//      consent form unless --consent did;
//   2. the settings from the asset folder: the product name and package id
//      name the window and the platform's data folder;
//   3. the engine's, the samples' and the game's types and scenes;
//   4. App::Init: SDL, window or offscreen target, device, audio, resources,
//      the data folder (normalised once);
//   5. the scene: for the main scene the boot context (prefs, save store,
//      platform, clock, settings; BootContext) and then the "Main" prefab;
//   6. frames until quit, the frame limit or the script's end.
#pragma once

#include <string>

#include "engine/app/AppConfig.h"

// Registers the game's node types and scenes (and the engine's and samples') with the engine.
void RegisterGameTypes();
std::string GameMainSceneName();
// How a step script answers the consent form: "accept" unless its "consent" says "decline" or
// "ask" (""); *error names a value that is none of those.
std::string ScriptConsent(const std::string& scriptPath, std::string* error);

// Runs the game as the binary does; returns the process exit status.
int Boot(engine::AppConfig config);
