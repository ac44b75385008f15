// Registers the engine's widget types with the prefab loader (the samples
// register their own: engine/samples/Samples.h).
#pragma once

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
