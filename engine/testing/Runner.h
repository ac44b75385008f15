// Runs the App the way the binary does: init, build the scene, and, when a
// step script is given, play it (see ScriptRunner).
#pragma once

#include <string>

#include "engine/app/AppConfig.h"

namespace engine {

// Returns the process exit status.
int RunApp(const AppConfig& config, const std::string& sceneName);

}  // namespace engine
