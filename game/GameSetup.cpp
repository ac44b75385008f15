#include "game/GameSetup.h"

#include "engine/app/App.h"
#include "engine/ui/Widgets.h"
#include "game/shell/GameBoot.h"

void RegisterGameTypes() {
    engine::RegisterEngineTypes();
    GameBoot::RegisterTypes();
    engine::App::RegisterScene(GameBoot::MAIN_SCENE, GameBoot::BuildMainScene);
}

std::string GameMainSceneName() {
    return "Main";
}
