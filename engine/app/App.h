// The application: owns the window (or the headless offscreen target), the
// render device, the clock, the random source, input, resources and the
// scene. One frame:
//   picture upload slices -> poll events -> input dispatch -> main-thread queue -> time advance ->
//   tweens -> node updates -> late updates -> layout + draw -> present ->
//   end-of-frame destruction -> frame cap (60 fps by sleeping, vsync off).
//
// Canvas: at least 1080 x 1920 canvas units, longer on the side the window's
// aspect gives (a 540x960 window is a 1080x1920 canvas at 0.5 pixels a unit,
// a 1080x1440 tablet a 1440x1920 one at 0.75).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/core/Geometry.h"
#include "engine/core/Random.h"
#include "engine/core/RunContext.h"
#include "engine/core/Time.h"
#include "engine/render/RenderDevice.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

class Node;
class Scene;
class InputSystem;
class Resources;
class DrawContext;

class App {
public:
    static constexpr float kReferenceWidth = 1080.0f;  // canvas units
    static constexpr float kReferenceHeight = 1920.0f;
    static constexpr double kTargetFps = 60.0;  // frame cap of windowed runs (vsync off)

    // Registers itself in the run context (RunContext::Current().app); Init adds its resources and input.
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Opens SDL, the window or offscreen target, the device, audio and resources. False on failure (logged).
    bool Init();
    // Builds the configured scene. False when it cannot be built.
    bool LoadScene(const std::string& name);
    // Runs frames until Quit, the frame limit, or the script's end. Returns the exit status.
    int Run();
    // One frame advancing the clock by dt seconds (the virtual clock passes its step).
    void RunFrame(float dt);
    void Quit(int exitStatus = 0);
    bool QuitRequested() const { return _quit; }

    // Scene builders by name; a name without a builder loads the prefab of that name.
    using SceneBuilder = std::function<bool(App&)>;
    static void RegisterScene(const std::string& name, SceneBuilder builder);

    const AppConfig& Config() const { return _config; }
    Scene& GetScene() { return *_scene; }
    InputSystem& Input() { return *_input; }
    Resources& GetResources() { return *_resources; }
    RenderDevice& Device() { return *_device; }
    Time& GetTime() { return _time; }
    Random& Rng() { return _random; }
    const std::string& DataDir() const { return _dataDir; }
    const std::string& AssetDir() const { return _assetDir; }

    Vec2 CanvasSize() const { return _canvasSize; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    Vec2 PixelToCanvas(Vec2 pixel) const;
    Vec2 CanvasToPixel(Vec2 canvas) const;
    // Window or offscreen size in pixels.
    int ScreenWidth() const { return _screenWidth; }
    int ScreenHeight() const { return _screenHeight; }
    // Changes the window (or offscreen) size and recomputes the canvas.
    void Resize(int width, int height);

    // Read-back of the last drawn frame: the whole screen, or one canvas rectangle.
    PixelBuffer Capture();
    PixelBuffer Capture(const Rect& canvasRect);

    // Draws the scene as it stands into an off-screen target of the canvas size at one pixel per
    // canvas unit and reads back one canvas rectangle of it, so a photo is the same picture on every
    // screen. With `only`, just that node and its descendants are drawn (nothing under or over it).
    // The rectangle is clipped to the canvas; empty on failure (logged).
    PixelBuffer RenderOffscreen(const Rect& canvasRect, Node* only = nullptr);

    // Called with true when the app goes to the background, false when it returns.
    void AddPauseListener(std::function<void(bool paused)> listener);
    // Called once before the app quits (flush stores here).
    void AddQuitListener(std::function<void()> listener);
    // Called with the path of a file dropped on the window (a drop-file event).
    void AddDropFileListener(std::function<void(const std::string& path)> listener);
    // Called every frame after the scene update (script runners, drivers).
    void AddFrameListener(std::function<void(float dt)> listener);
    // Called every frame once the frame is drawn (screenshots of what the player sees).
    void AddPostDrawListener(std::function<void()> listener);

    // One hash per frame drawn since hashing was switched on (see StreamHashDevice);
    // on from the start when the config names a draw-hashes file.
    void SetDrawHashing(bool on) { _hashDraws = on; }
    const std::vector<uint64_t>& DrawHashes() const { return _drawHashes; }

    // Handles one SDL event (exposed for the test driver).
    void HandleEvent(const SDL_Event& event);

private:
    void UpdateCanvas();
    void ApplyTextureSettings();
    void NotifyQuit();
    bool WriteDrawHashes(const std::string& file) const;
    Vec2 WindowToPixel(int x, int y) const;

    AppConfig _config;
    std::string _dataDir;
    std::string _assetDir;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<RenderDevice> _device;
    std::unique_ptr<Scene> _scene;
    std::unique_ptr<InputSystem> _input;
    std::unique_ptr<Resources> _resources;
    Time _time;
    Random _random;
    Vec2 _canvasSize{kReferenceWidth, kReferenceHeight};
    float _pixelsPerUnit = 0.5f;
    int _screenWidth = 0;
    int _screenHeight = 0;
    bool _quit = false;
    int _exitStatus = 0;
    bool _hashDraws = false;
    bool _firstFrameDrawn = false;
    std::vector<uint64_t> _drawHashes;
    bool _quitNotified = false;
    bool _sdlStarted = false;
    int64_t _activeFinger = -1;
    std::vector<std::function<void(bool)>> _pauseListeners;
    std::vector<std::function<void()>> _quitListeners;
    std::vector<std::function<void(float)>> _frameListeners;
    std::vector<std::function<void(const std::string&)>> _dropFileListeners;
    std::vector<std::function<void()>> _postDrawListeners;
};

}  // namespace engine
