/*
 * Plays one scene through the App, with an optional step script that is checked before the App
 * exists, and turns failures into an exit status.
 */
#include "engine/testing/Runner.h"

#include <cstdio>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/testing/ScriptRunner.h"

namespace engine {

int RunApp(const AppConfig& config, const std::string& sceneName) {
    // Declared before app so that it is destroyed after it: Attach gives app listeners that point
    // back at the runner.
    std::unique_ptr<ScriptRunner> script;
    if (!config.script.empty()) {
        std::string error;
        script = ScriptRunner::FromFile(config.script, config.screenshotsDir, &error);
        if (!script) {
            std::fprintf(stderr, "dollatelier: %s\n", error.c_str());
            return 2;
        }
    }
    App app(config);
    if (!app.Init())
        return 1;
    if (!app.LoadScene(sceneName))
        return 1;
    if (script)
        script->Attach(app);
    int status = app.Run();
    if (script && !script->Finished()) {
        std::fprintf(stderr, "script did not finish within the frame limit\n");
        return 1;
    }
    return status;
}

}  // namespace engine
