#include "engine/ui/Widgets.h"

#include "engine/resources/Prefab.h"

namespace engine {

void RegisterEngineTypes() { Prefab::RegisterType<Node>("Node"); }

}  // namespace engine
