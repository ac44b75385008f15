// Registers the sample types (the widget gallery and what it is built from)
// with the prefab loader. Samples sit above the widgets they show, so the
// widget registry never reaches up to them.
#pragma once

namespace engine {

void RegisterSampleTypes();

}  // namespace engine
