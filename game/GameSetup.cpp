/*
 * Registers the engine, sample and game types and then the main scene, whose name it hands out as
 * "Main".
 */
#include "game/GameSetup.h"

#include "engine/app/App.h"
#include "engine/samples/Samples.h"
#include "engine/ui/Widgets.h"
#include "game/shell/GameBoot.h"

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    engine::RegisterSampleTypes();
    GameBoot::RegisterTypes();
    engine::App::RegisterScene(GameBoot::MAIN_SCENE, GameBoot::BuildMainScene);
}

std::string GameMainSceneName() {
    return "Main";
}
