// Registers the game's node types and scenes with the engine.
#pragma once

#include <string>

void RegisterGameTypes();
std::string GameMainSceneName();
