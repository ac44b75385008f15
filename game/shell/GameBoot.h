// Builds the game's main scene: opens the boot context for the App (the
// preference store, the save store and the platform for its data folder,
// unless tests set their own; see BootContext), then instantiates the "Main"
// prefab.
#pragma once

namespace engine {
class App;
}

class GameBoot {
public:
    static constexpr const char* MAIN_SCENE = "Main";

    static bool BuildMainScene(engine::App& app);
    // Registers the game's node types with the prefab loader.
    static void RegisterTypes();

    // Class-level state of the game and its service layer back to a fresh process,
    // for tests that start more than one App in one process.
    static void ResetForTesting();
};
