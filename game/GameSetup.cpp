#include "game/GameSetup.h"

#include "engine/ui/Widgets.h"

void RegisterGameTypes() { engine::RegisterEngineTypes(); }

std::string GameMainSceneName() { return "WidgetGallery"; }
