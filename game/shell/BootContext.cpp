/*
 * Opens the services of a run and publishes them through RunContext::Current(). Settings are
 * loaded before the platform, which takes its product name and version from them. Whatever is
 * missing is created in Owned, and the context then copies the current pointers. The pause and
 * quit listeners write the stores out, and quitting also withdraws and destroys what was opened
 * here.
 */
#include "game/shell/BootContext.h"

#include "engine/app/App.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "sdk/NB_Settings.h"

// What the boot opened itself (a test's own pieces are never closed here).
struct BootContext::Owned {
    // Marks which App the rest belongs to; null means nothing is open.
    engine::App* app = nullptr;
    // Holds raw pointers into the members beside it, so they have to be cleared together.
    BootContext context;
    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::SaveStore> saves;
    std::unique_ptr<engine::Platform> platform;
    NimbrelSDK::NB_Settings settings;
};

BootContext::Owned& BootContext::Opened() {
    static Owned owned;
    return owned;
}

BootContext& BootContext::Open(engine::App& app) {
    Owned& opened = Opened();
    // Returning early also keeps the listeners below from being added twice for one App.
    if (opened.app == &app)
        return opened.context;
    opened.app = &app;
    BootContext& context = opened.context;
    context.dataDir = app.DataDir();
    context.clock = &app.GetTime();
    opened.settings = NimbrelSDK::NB_Settings::Load(app.GetResources());
    context.settings = &opened.settings;
    // When a store is already set, opened.prefs stays null, which is how the quit listener knows
    // not to withdraw it. The saves and the platform follow the same rule.
    if (!engine::RunContext::Current().prefs) {
        opened.prefs = engine::Prefs::Open(context.dataDir);
        engine::RunContext::Current().prefs = opened.prefs.get();
    }
    if (!engine::RunContext::Current().saves) {
        opened.saves = engine::SaveStore::Open(context.dataDir);
        engine::RunContext::Current().saves = opened.saves.get();
    }
    if (!engine::RunContext::Current().platform) {
        engine::DesktopPlatformSettings platformSettings;
        platformSettings.dataFolder = context.dataDir;
        platformSettings.productName = context.settings->productName;
        platformSettings.appVersion = context.settings->version;
        platformSettings.albumFolder = app.Config().albumDir;
        engine::DesktopPlatform::UrlOpener opener;
        // Headless runs (scripts, CI) open no browser: the platform's log line names the address.
        if (app.Config().headless)
            opener = [](const std::string&) { return true; };
        opened.platform = std::make_unique<engine::DesktopPlatform>(platformSettings, opener);
        engine::RunContext::Current().platform = opened.platform.get();
    }
    context.prefs = engine::RunContext::Current().prefs;
    context.saves = engine::RunContext::Current().saves;
    context.platform = engine::RunContext::Current().platform;

    // A paused app may be killed without another word: everything written so far goes to disk now.
    app.AddPauseListener([](bool paused) {
        if (!paused)
            return;
        // The store is looked up when the pause happens, so a replacement made after Open is the
        // one saved.
        if (engine::Prefs* prefs = engine::RunContext::Current().prefs)
            prefs->Save();
        if (engine::SaveStore* saves = engine::RunContext::Current().saves)
            saves->Flush();
    });
    app.AddQuitListener([] {
        Owned& stores = Opened();
        if (engine::Prefs* prefs = engine::RunContext::Current().prefs)
            prefs->Save();
        if (engine::SaveStore* saves = engine::RunContext::Current().saves)
            saves->Flush();
        // The scene still runs its destructors after this; the profile then reads an in-memory store.
        if (stores.prefs && engine::RunContext::Current().prefs == stores.prefs.get())
            engine::RunContext::Current().prefs = nullptr;
        // The pointer is withdrawn only if it is still the one owned here, and before the owner is
        // destroyed, or later readers would hold a dangling pointer.
        if (stores.saves && engine::RunContext::Current().saves == stores.saves.get())
            engine::RunContext::Current().saves = nullptr;
        if (stores.platform && engine::RunContext::Current().platform == stores.platform.get())
            engine::RunContext::Current().platform = nullptr;
        // Destroys the owned services and clears the App mark, so a later Open starts afresh.
        // References returned earlier now see a context with null pointers.
        stores = Owned{};
    });
    return context;
}
