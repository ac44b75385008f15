// Boots a scene headless on the virtual clock and plays it by node path,
// for scenario tests:
//   GameDriver driver({.scene = "Main"});
//   ASSERT_TRUE(driver.Boot());
//   driver.Step(11.0);
//   EXPECT_TRUE(driver.Visible("Main/Home"));
//   driver.Tap("Main/Home/BtnBattle");
#pragma once

#include <memory>
#include <string>

#include "engine/app/App.h"
#include "engine/input/InputSystem.h"

namespace engine {

class Node;

class GameDriver {
public:
    struct Options {
        std::string scene;
        std::string assetDir;  // empty: the build's asset folder (DOLL_ASSET_DIR)
        std::string dataDir;   // empty: a fresh temporary folder, removed with the driver
        uint64_t seed = 1;
        float dt = 1.0f / 60.0f;
        int width = 270;
        int height = 480;
        bool stream = false;  // pictures decode on worker threads, as with a window
        int lang = -1;        // --lang: the run's interface language
        // --consent: a run answers the consent form as a player who accepted; empty asks.
        std::string consent = "accept";
    };

    explicit GameDriver(Options options);
    ~GameDriver();

    // Creates the App headless and loads the scene. False (with Error()) on failure.
    bool Boot();
    const std::string& Error() const { return _error; }

    // Runs frames on the virtual clock for at least `seconds`.
    void Step(double seconds);
    void StepFrames(int frames);

    // False (and Error()) when the path is missing or hidden.
    bool Tap(const std::string& path);
    bool Drag(const std::string& path, float dx, float dy);
    void TypeText(const std::string& utf8);
    void PressKey(Key key);

    Node* Find(const std::string& path);
    template <typename T>
    T* FindAs(const std::string& path) {
        return dynamic_cast<T*>(Find(path));
    }
    bool Visible(const std::string& path);
    std::string TextOf(const std::string& path);
    bool Screenshot(const std::string& file);
    // Only the node's world rectangle; false (and Error()) when it is missing or hidden.
    bool ScreenshotNode(const std::string& path, const std::string& file);

    App& GetApp() { return *_app; }
    const std::string& DataDir() const { return _dataDir; }

private:
    Options _options;
    std::string _dataDir;
    bool _ownsDataDir = false;
    std::unique_ptr<App> _app;
    std::string _error;
};

}  // namespace engine
