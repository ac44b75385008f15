// The one place code reaches the running game's shared pieces from: the App
// and what it owns (resources, input), and the stores and platform the boot
// opened for it (non-owning; whoever opened one clears it before closing it).
// The App fills its part when it is built and opened; a test or tool without
// an App installs its own pieces for a scope (engine/testing/ScopedRunContext.h).
// A piece that is not there reads as null.
#pragma once

namespace engine {

class App;
class InputSystem;
class Platform;
class Prefs;
class Resources;
class SaveStore;

struct RunContext {
    App* app = nullptr;
    Resources* resources = nullptr;
    InputSystem* input = nullptr;
    Prefs* prefs = nullptr;
    SaveStore* saves = nullptr;
    Platform* platform = nullptr;

    static RunContext& Current();
};

}  // namespace engine
