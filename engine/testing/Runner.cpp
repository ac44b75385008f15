#include "engine/testing/Runner.h"

#include "engine/app/App.h"
#include "engine/app/Log.h"

namespace engine {

int RunApp(const AppConfig& config, const std::string& sceneName) {
    App app(config);
    if (!app.Init()) return 1;
    if (!app.LoadScene(sceneName)) return 1;
    return app.Run();
}

}  // namespace engine
