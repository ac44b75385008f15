/*
 * Ties three type names to their C++ classes, so this must run before loading a prefab that uses
 * any of them.
 */
#include "engine/samples/Samples.h"

#include "engine/resources/Prefab.h"
#include "engine/samples/RecyclingList.h"
#include "engine/samples/SampleShape.h"
#include "engine/samples/WidgetGallery.h"

namespace engine {

void RegisterSampleTypes() {
    Prefab::RegisterType<SampleShape>("SampleShape");
    Prefab::RegisterType<RecyclingList>("RecyclingList");
    Prefab::RegisterType<WidgetGallery>("WidgetGallery");
}

}  // namespace engine
