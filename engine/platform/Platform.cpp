/*
 * Keeps the process-wide pointer to the current platform, without owning it.
 */
#include "engine/platform/Platform.h"

namespace engine {
namespace {
Platform* gCurrent = nullptr;
}  // namespace

Platform* Platform::Current() {
    return gCurrent;
}
void Platform::SetCurrent(Platform* platform) {
    gCurrent = platform;
}

}  // namespace engine
