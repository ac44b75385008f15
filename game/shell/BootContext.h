// What the boot opens once for the run and hands to the main scene: the data
// folder (normalised once, by the App), the preference store, the save store,
// the platform, the clock and the settings. Pieces a test has set already
// stay theirs; the boot opens only what is missing, flushes the stores when
// the app pauses and closes what it opened when the app quits.
#pragma once

#include <memory>
#include <string>

namespace engine {
class App;
class Platform;
class Prefs;
class SaveStore;
struct Time;
}  // namespace engine

namespace NimbrelSDK {
struct NB_Settings;
}

struct BootContext {
    std::string dataDir;
    engine::Prefs* prefs = nullptr;
    engine::SaveStore* saves = nullptr;
    engine::Platform* platform = nullptr;
    engine::Time* clock = nullptr;
    const NimbrelSDK::NB_Settings* settings = nullptr;

    // Builds the context for `app` (once per App: a second call returns the same one).
    static BootContext& Open(engine::App& app);

private:
    struct Owned;
    static Owned& Opened();
};
