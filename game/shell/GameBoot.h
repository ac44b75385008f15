// Builds the game's main scene: opens the boot context for the App (the
// preference store, the save store and the platform for its data folder,
// unless tests set their own; see BootContext), then instantiates the "Main"
// prefab.
#pragma once

#include <string>

namespace engine {
class App;
class Node;
}  // namespace engine

class GameBoot {
public:
    static constexpr const char* MAIN_SCENE = "Main";

    // False (logged) when the main scene cannot be built or lacks a node the boot needs.
    static bool BuildMainScene(engine::App& app);
    // The path of the first node the boot hands control to that the scene
    // lacks (or holds with another type); "" when all are there.
    static std::string MissingBootNode(const engine::Node& root);
    // Registers the game's node types with the prefab loader.
    static void RegisterTypes();

    // Class-level state of the game and its service layer back to a fresh process,
    // for tests that start more than one App in one process.
    static void ResetForTesting();
};
