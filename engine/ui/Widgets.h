// Registers the engine's widget types with the prefab loader.
#pragma once

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
