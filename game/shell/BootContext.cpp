/*
 * Opens the stores and the platform an App needs and keeps them in one function-level static. Open
 * creates only the pieces nobody has set as current, then points the context at whatever is
 * current, borrowed or its own. The two listeners it registers work on the same pieces: pausing
 * writes data out, while quitting also withdraws and destroys the owned ones, after which the
 * context is empty again.
 */
#include "game/shell/BootContext.h"

#include "engine/app/App.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "sdk/NB_Settings.h"

// What the boot opened itself (a test's own pieces are never closed here).
struct BootContext::Owned {
    engine::App* app = nullptr;
    BootContext context;
    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::SaveStore> saves;
    std::unique_ptr<engine::Platform> platform;
};

BootContext::Owned& BootContext::Opened() {
    static Owned owned;
    return owned;
}

BootContext& BootContext::Open(engine::App& app) {
    Owned& opened = Opened();
    // Returning early also keeps the listeners from being added twice to the same App.
    if (opened.app == &app)
        return opened.context;
    opened.app = &app;
    BootContext& context = opened.context;
    context.dataDir = app.DataDir();
    context.clock = &app.GetTime();
    context.settings = &NimbrelSDK::NB_Settings::Current();
    if (!engine::Prefs::Current()) {
        opened.prefs = engine::Prefs::Open(context.dataDir);
        engine::Prefs::SetCurrent(opened.prefs.get());
    }
    if (!engine::SaveStore::Current()) {
        opened.saves = engine::SaveStore::Open(context.dataDir);
        engine::SaveStore::SetCurrent(opened.saves.get());
    }
    // The platform comes after the settings because its product name and version are read from
    // them.
    if (!engine::Platform::Current()) {
        engine::DesktopPlatformSettings platformSettings;
        platformSettings.dataFolder = context.dataDir;
        platformSettings.productName = context.settings->productName;
        platformSettings.appVersion = context.settings->version;
        platformSettings.albumFolder = app.Config().albumDir;
        opened.platform = std::make_unique<engine::DesktopPlatform>(platformSettings);
        engine::Platform::SetCurrent(opened.platform.get());
    }
    // Read back from the current pointers, not the owned ones, which stay null when a test
    // supplied its own piece.
    context.prefs = engine::Prefs::Current();
    context.saves = engine::SaveStore::Current();
    context.platform = engine::Platform::Current();

    // A paused app may be killed without another word: everything written so far goes to disk now.
    app.AddPauseListener([](bool paused) {
        if (!paused)
            return;
        if (engine::Prefs* prefs = engine::Prefs::Current())
            prefs->Save();
        if (engine::SaveStore* saves = engine::SaveStore::Current())
            saves->Flush();
    });
    app.AddQuitListener([] {
        Owned& stores = Opened();
        // Saving goes through the current stores, so a test's own are written too; only owned ones
        // are withdrawn below.
        if (engine::Prefs* prefs = engine::Prefs::Current())
            prefs->Save();
        if (engine::SaveStore* saves = engine::SaveStore::Current())
            saves->Flush();
        // The scene still runs its destructors after this; the profile then reads an in-memory store.
        if (stores.prefs && engine::Prefs::Current() == stores.prefs.get())
            engine::Prefs::SetCurrent(nullptr);
        if (stores.saves && engine::SaveStore::Current() == stores.saves.get())
            engine::SaveStore::SetCurrent(nullptr);
        if (stores.platform && engine::Platform::Current() == stores.platform.get())
            engine::Platform::SetCurrent(nullptr);
        // Destroys the owned pieces, now that no current pointer refers to them, and clears the
        // App so a later Open starts afresh.
        stores = Owned{};
    });
    return context;
}
