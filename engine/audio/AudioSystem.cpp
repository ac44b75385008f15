#include "engine/audio/AudioSystem.h"

namespace engine {
namespace {
bool gSilent = true;
}

bool AudioSystem::Init(bool silent) {
    gSilent = true;
    return silent;
}
void AudioSystem::Shutdown() {}
bool AudioSystem::IsSilent() { return gSilent; }

}  // namespace engine
