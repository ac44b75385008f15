/*
 * Brings the engine up on SDL, drives it frame by frame and takes it down again. Init creates the
 * device, resources, scene and input in dependency order, and LoadScene, RunFrame, event handling
 * and captures all need it to have succeeded. Run calls RunFrame until a quit flag or frame limit
 * stops it, and SDL events reach the input system as canvas positions through WindowToPixel and
 * PixelToCanvas. Screen size, canvas size and pixels per unit are shared by input, drawing and
 * read-back, so a size change has to go through UpdateCanvas to keep them in step.
 */
#include "engine/app/App.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/core/HeapRelease.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/input/InputSystem.h"
#include "engine/render/BatchingDevice.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/render/StreamHashDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/storage/StorageFiles.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

constexpr const char* kTag = "App";
constexpr Color kClearColor{0.98f, 0.92f, 0.95f, 1.0f};

// A function-local static is built on first use, so scenes can be registered from static
// initialisers in other source files whatever order those run in.
std::map<std::string, App::SceneBuilder>& SceneBuilders() {
    static std::map<std::string, App::SceneBuilder> builders;
    return builders;
}

// Earlier builds kept the desktop profile under a fixed "DollAtelier/DollAtelier" pair. A player's data
// there moves into the folder the settings name, once, while that folder is still empty; nothing is
// overwritten, and a move that fails leaves the old folder as it was.
void CarryOverEarlierFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The path must have no trailing separator: parent_path() of "share/Org/Game/" only strips the
    // slash, while two steps up from "share/Org/Game" reach "share".
    const fs::path current = fs::path(NormalisedFolder(folder));
    const fs::path earlier = current.parent_path().parent_path() / "DollAtelier" / "DollAtelier";
    // If both names lead to the same folder there is nothing to move. A path that does not exist
    // makes equivalent() report an error and return false, and the is_directory test then decides.
    if (fs::equivalent(current, earlier, ec) || !fs::is_directory(earlier, ec))
        return;
    // A folder that cannot be read counts as not empty, so in doubt nothing is moved.
    if (!fs::is_empty(current, ec) || ec)
        return;
    // Only the top level is walked, because renaming a subfolder carries its whole content along.
    for (const fs::directory_entry& entry : fs::directory_iterator(earlier, ec)) {
        std::error_code moveError;
        fs::rename(entry.path(), current / entry.path().filename(), moveError);
        if (moveError) {
            LOG_ERROR(kTag, "profile file '%s' could not be moved: %s", entry.path().c_str(),
                      moveError.message().c_str());
            return;
        }
    }
    LOG_INFO(kTag, "profile moved from '%s' to '%s'", earlier.c_str(), current.c_str());
}

}  // namespace

// Gives the current app's seeded generator, or a fixed-seed one when no app is registered, so code
// run without an app still draws a repeatable sequence. The fallback lasts as long as the process:
// its sequence goes on from call to call and does not restart.
Random& Random::Engine() {
    if (App* app = RunContext::Current().app)
        return app->Rng();
    static Random fallback(1);
    return fallback;
}

// _random and _hashDraws read _config, not the moved-from parameter. This works because _config is
// declared before them in the class, and members are initialised in declaration order.
App::App(AppConfig config)
    : _config(std::move(config)), _random(_config.seed), _hashDraws(!_config.drawHashesFile.empty()) {
    RunContext::Current().app = this;
}

// Tears down users before what they use. It also runs after an Init that stopped halfway, so the
// raw SDL handles are tested before they are destroyed.
App::~App() {
    // Quit listeners run first, while the scene, input and resources still exist for them to save
    // from.
    NotifyQuit();
    // Tweens live in a shared manager, not in this app, so they have to be dropped before the
    // nodes they may animate are freed.
    TweenManager::Instance().KillAll();
    _scene.reset();
    _input.reset();
    // The context is cleared only if it still points at this app's resources; another app may have
    // put its own there since.
    if (RunContext::Current().resources == _resources.get())
        RunContext::Current().resources = nullptr;
    _resources.reset();
    // The device was built on the raw _renderer pointer and the resources hold a pointer to the
    // device, which fixes the order: resources, device, renderer, window.
    _device.reset();
    if (_renderer)
        SDL_DestroyRenderer(_renderer);
    if (_window)
        SDL_DestroyWindow(_window);
    AudioSystem::Shutdown();
    // Set only once SDL_Init has succeeded, so a failed start does not shut down an SDL it never
    // opened.
    if (_sdlStarted)
        SDL_Quit();
    MainThread::Clear();
    if (RunContext::Current().app == this)
        RunContext::Current().app = nullptr;
}

// Registering a name again replaces the earlier builder.
void App::RegisterScene(const std::string& name, SceneBuilder builder) {
    SceneBuilders()[name] = std::move(builder);
}

// Stops at the first failure and leaves whatever was already created to the destructor. The hints
// come first because SDL reads them when it creates the things they affect.
bool App::Init() {
    KeepLargeBlocksReturnable();
    // "1" asks for linear filtering, which SDL applies to textures created after this point.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // Touches are handled as finger events; without this SDL would also send each one as a mouse
    // event, and a tap would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Android's back button then arrives as the SDLK_AC_BACK key, which HandleEvent turns into
    // Key::Back, and no longer leaves the app by itself.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The frame cap paces the loop; vsync would tie it to the display's refresh instead.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    Uint32 flags = SDL_INIT_EVENTS | SDL_INIT_TIMER | SDL_INIT_VIDEO;
    if (!_config.headless) {
        flags |= SDL_INIT_AUDIO;
    } else {
        // Headless runs never touch the desktop, whatever SDL_VIDEODRIVER says; the dummy
        // driver still gives keyboard text input and the event queue their usual paths.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    int initStatus = SDL_Init(flags);
    // The override matters only while SDL_Init picks its driver. It is withdrawn afterwards so
    // that a later windowed start in the same process is not forced onto the dummy driver.
    if (_config.headless) {
#if SDL_VERSION_ATLEAST(2, 24, 0)
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
#else
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "", SDL_HINT_OVERRIDE);
#endif
    }
    if (initStatus != 0) {
        LOG_ERROR(kTag, "SDL_Init failed: %s", SDL_GetError());
        return false;
    }
    _sdlStarted = true;

    // These are the requested sizes. A headless run keeps them, while a windowed run replaces them
    // with the renderer's real output size below.
    _screenWidth = _config.windowWidth;
    _screenHeight = _config.windowHeight;
    if (_config.headless) {
        // Software renderer on a memory surface drawing into an offscreen target: no window at all.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (!_renderer) {
            LOG_ERROR(kTag, "software renderer failed: %s", SDL_GetError());
            return false;
        }
        // The device gets the real size here, as the 1 x 1 surface exists only because SDL's
        // software renderer needs one.
        _device = std::make_unique<SdlRenderDevice>(_renderer, _screenWidth, _screenHeight);
    } else {
        _window =
            SDL_CreateWindow(_config.productName.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             _screenWidth, _screenHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!_window) {
            LOG_ERROR(kTag, "window failed: %s", SDL_GetError());
            return false;
        }
        // Target textures are requested along with acceleration; if no such renderer can be had,
        // the software one is tried before giving up.
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!_renderer)
            _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        if (!_renderer) {
            LOG_ERROR(kTag, "renderer failed: %s", SDL_GetError());
            return false;
        }
        // On a high-DPI display the output has more pixels than the window has points: a 540 x 960
        // window at scale 2 gives 1080 x 1920.
        SDL_GetRendererOutputSize(_renderer, &_screenWidth, &_screenHeight);
        _device = std::make_unique<SdlRenderDevice>(_renderer);
    }
    AudioSystem::Init(_config.headless);

    _assetDir = _config.assetDir;
    if (_assetDir.empty()) {
        char* base = SDL_GetBasePath();
        if (base) {
            // SDL_GetBasePath returns a path that already ends in a separator, so the folder name
            // is appended directly.
            _assetDir = std::string(base) + "assets";
            SDL_free(base);
        }
    }
    // A folder given in the config wins over the platform's.
    _dataDir = _config.dataDir;
    if (_dataDir.empty()) {
        // The platform's folder for this product; the names come from the game's settings.
        if (_config.productName.empty()) {
            LOG_ERROR(kTag, "no data folder: neither --data-dir nor a product name is set");
            return false;
        }
        char* pref = SDL_GetPrefPath(_config.packageId.c_str(), _config.productName.c_str());
        if (!pref) {
            LOG_ERROR(kTag, "no data folder for '%s': %s", _config.productName.c_str(), SDL_GetError());
            return false;
        }
        _dataDir = pref;
        SDL_free(pref);
        // Done only for the platform's folder, so a run with its own data folder never pulls in
        // the player's profile.
        CarryOverEarlierFolder(_dataDir);
    }
    _dataDir = NormalisedFolder(_dataDir);
    std::error_code ec;
    // The error code is what counts, not the return value, which is also false when the folder
    // already exists.
    std::filesystem::create_directories(_dataDir, ec);
    if (ec) {
        LOG_ERROR(kTag, "data folder '%s' cannot be created: %s", _dataDir.c_str(), ec.message().c_str());
        return false;
    }

    _resources = std::make_unique<Resources>(_assetDir, _device.get());
    RunContext::Current().resources = _resources.get();
    // Read before the decoders start and before any scene exists, so the budget and half-size list
    // are in place when the scene's first picture is asked for.
    ApplyTextureSettings();
    if (_config.stream || !_config.headless) {
        // Two decoders keep a phone's main core free without starving the others.
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        // hardware_concurrency may return 0 when the count is unknown; the clamp then gives 1. Two
        // cores also give 1, and three or more give 2.
        _resources->Textures().StartStreaming(std::clamp(cores - 1, 1, 2));
    }
    // The input system is built on a reference to the scene, so the scene comes first.
    _scene = std::make_unique<Scene>();
    _input = std::make_unique<InputSystem>(*_scene);
    RunContext::Current().input = _input.get();
    // Has to follow the creation of scene and resources, since UpdateCanvas passes them the size
    // and scale only if they exist.
    UpdateCanvas();
    LOG_INFO(kTag, "started %dx%d%s, assets '%s', data '%s', seed %llu", _screenWidth, _screenHeight,
             _config.headless ? " headless" : "", _assetDir.c_str(), _dataDir.c_str(),
             static_cast<unsigned long long>(_config.seed));
    return true;
}

// A registered builder takes precedence over a prefab of the same name, and its result is returned
// as it is. A prefab is added under the existing root, so loading a second one adds to the scene
// and does not replace it.
bool App::LoadScene(const std::string& name) {
    auto it = SceneBuilders().find(name);
    if (it != SceneBuilders().end())
        return it->second(*this);
    std::string error;
    std::unique_ptr<Node> root = Prefab::Instantiate(name, &error);
    if (!root) {
        LOG_ERROR(kTag, "scene '%s' cannot be loaded: %s", name.c_str(), error.c_str());
        return false;
    }
    _scene->Root()->AddChild(std::move(root));
    return true;
}

// Each key is optional and checked on its own: a bad value is logged and does not stop the start
// or affect the other key.
void App::ApplyTextureSettings() {
    // The settings file is shared with the service layer; the engine reads only its texture keys.
    if (!_resources->LoadBytes("settings.json", false))
        return;  // an asset folder without settings (tests, tools)
    auto settings = _resources->LoadJson("settings");
    if (!settings || !settings->is_object())
        return;
    if (settings->contains("half_size_pictures")) {
        const auto& list = (*settings)["half_size_pictures"];
        std::vector<std::string> prefixes;
        if (list.is_array()) {
            for (const auto& entry : list) {
                if (entry.is_string() && !entry.get<std::string>().empty())
                    prefixes.push_back(entry.get<std::string>());
            }
        }
        // A size mismatch means some entry was dropped: ["ui/", 3, ""] leaves one prefix out of
        // three, which is logged, and "ui/" is still used. A value that is not a list sets an
        // empty one.
        if (!list.is_array() || prefixes.size() != list.size())
            LOG_ERROR(kTag,
                      "settings: half_size_pictures must be a list of file name beginnings; "
                      "only its non-empty texts are used");
        _resources->Textures().SetHalfSizePictures(std::move(prefixes));
    }
    if (!settings->contains("texture_budget_mib"))
        return;
    const auto& value = (*settings)["texture_budget_mib"];
    // The type is tested first because get<double>() throws on a value that is not a number.
    if (!value.is_number() || value.get<double>() < 1 || value.get<double>() > 4096) {
        LOG_ERROR(kTag,
                  "settings: texture_budget_mib must be a number of MiB from 1 to 4096; keeping %zu MiB",
                  _resources->Textures().Budget() >> 20);
        return;
    }
    // The budget is kept in bytes and fractions of a MiB are allowed: 96.5 becomes 101187584.
    _resources->Textures().SetBudget(static_cast<size_t>(value.get<double>() * 1024.0 * 1024.0));
}

void App::UpdateCanvas() {
    // A zero size would make the scale zero and the divisions below meaningless, so the last good
    // canvas stays.
    if (_screenWidth <= 0 || _screenHeight <= 0)
        return;
    // Layouts are made for the 1080 x 1920 canvas: a taller screen gets a taller canvas, a wider
    // one (a tablet) a wider canvas, so a full-height popup never runs off the top and bottom.
    const float byWidth = static_cast<float>(_screenWidth) / kReferenceWidth;
    const float byHeight = static_cast<float>(_screenHeight) / kReferenceHeight;
    // The smaller scale makes the whole reference canvas fit, and the other side grows. At 720 x
    // 1600 the scales are 0.667 and 0.833; 0.667 wins and the canvas becomes 1080 x 2400.
    _pixelsPerUnit = std::min(byWidth, byHeight);
    _canvasSize = {static_cast<float>(_screenWidth) / _pixelsPerUnit,
                   static_cast<float>(_screenHeight) / _pixelsPerUnit};
    if (_scene)
        _scene->SetCanvasSize(_canvasSize);
    if (_resources)
        _resources->Textures().SetOutputScale(_pixelsPerUnit);
}

// Takes pixels, not window points. Sizes of zero or less are ignored and leave everything as it
// was.
void App::Resize(int width, int height) {
    if (width <= 0 || height <= 0)
        return;
    _screenWidth = width;
    _screenHeight = height;
    // Only the headless target has to be resized by hand; a window's renderer follows its window.
    if (auto* sdl = dynamic_cast<SdlRenderDevice*>(_device.get()); sdl && _config.headless) {
        sdl->ResizeOffscreen(width, height);
    }
    UpdateCanvas();
}

// Scales by the ratio of renderer pixels to window points: in a 540 x 960 window with 1080 x 1920
// pixels, point (270, 480) is pixel (540, 960).
Vec2 App::WindowToPixel(int x, int y) const {
    // Mouse events are in window points; the renderer may have more pixels (high-DPI).
    if (!_window)
        return {static_cast<float>(x), static_cast<float>(y)};
    int w = 1, h = 1;
    SDL_GetWindowSize(_window, &w, &h);
    return {x * static_cast<float>(_screenWidth) / std::max(1, w),
            y * static_cast<float>(_screenHeight) / std::max(1, h)};
}

// Pixels count down from the top-left corner, canvas units up from the centre. At 0.5 pixels a
// unit on a 1080 x 1920 canvas, pixel (0, 0) is (-540, 960) and pixel (270, 480) is (0, 0).
Vec2 App::PixelToCanvas(Vec2 p) const {
    return {p.x / _pixelsPerUnit - _canvasSize.x * 0.5f, _canvasSize.y * 0.5f - p.y / _pixelsPerUnit};
}

// Exact inverse of PixelToCanvas, without clamping: a point off the canvas gives a pixel off the
// screen.
Vec2 App::CanvasToPixel(Vec2 c) const {
    return {(c.x + _canvasSize.x * 0.5f) * _pixelsPerUnit, (_canvasSize.y * 0.5f - c.y) * _pixelsPerUnit};
}

void App::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Quit(0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            // The release of a finger may not arrive once the app is in the background, so the
            // press is dropped before the listeners hear of the pause.
            _input->CancelPointer();
            for (auto& l : _pauseListeners)
                l(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            for (auto& l : _pauseListeners)
                l(false);
            break;
        case SDL_APP_TERMINATING:
            // The system may end the process without Run returning, so this can be the last chance
            // to save. NotifyQuit runs only once, so a normal exit afterwards does not repeat it.
            NotifyQuit();
            break;
        case SDL_DROPFILE:
            // SDL hands over ownership of the name, so it is copied and then freed. A caller that
            // builds this event itself must allocate the name with SDL's allocator.
            if (e.drop.file) {
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);
                auto listeners = _dropFileListeners;  // a listener may add others
                for (auto& l : listeners)
                    l(path);
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The event carries window points, so in a windowed run the renderer is asked for
                // pixels instead. A headless run takes the event's numbers as pixels.
                int w = e.window.data1, h = e.window.data2;
                if (_renderer && !_config.headless)
                    SDL_GetRendererOutputSize(_renderer, &w, &h);
                Resize(w, h);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                _input->CancelPointer();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                _input->PointerDown(PixelToCanvas(WindowToPixel(e.button.x, e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) {
                _input->PointerMove(PixelToCanvas(WindowToPixel(e.motion.x, e.motion.y)));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                _input->PointerUp(PixelToCanvas(WindowToPixel(e.button.x, e.button.y)));
            }
            break;
        // Finger positions are fractions of the window, so multiplying by the screen size gives
        // pixels at once, without WindowToPixel: (0.5, 0.5) is the canvas centre at any size.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only the first finger counts: track the one that went down while nothing was pressed.
            Vec2 p = PixelToCanvas({e.tfinger.x * _screenWidth, e.tfinger.y * _screenHeight});
            if (e.type == SDL_FINGERDOWN && !_input->IsPressed()) {
                _activeFinger = e.tfinger.fingerId;
                _input->PointerDown(p);
            } else if (e.tfinger.fingerId == _activeFinger) {
                if (e.type == SDL_FINGERMOTION) {
                    _input->PointerMove(p);
                } else if (e.type == SDL_FINGERUP) {
                    _input->PointerUp(p);
                    // Forgets the finger, so that later events match nothing until a new press is
                    // taken.
                    _activeFinger = -1;
                }
            }
            break;
        }
        case SDL_KEYDOWN:
            // Key combinations are tried first and end the case, so one key press is not also
            // handled as the plain key.
            if (std::optional<Key> chord = ChordKey(e.key.keysym.sym, e.key.keysym.mod)) {
                _input->KeyPressed(*chord);
                break;
            }
            switch (e.key.keysym.sym) {
                case SDLK_AC_BACK:
                case SDLK_ESCAPE:
                    _input->KeyPressed(Key::Back);
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    _input->KeyPressed(Key::Return);
                    break;
                case SDLK_BACKSPACE:
                    _input->KeyPressed(Key::Backspace);
                    break;
                case SDLK_DELETE:
                    _input->KeyPressed(Key::Delete);
                    break;
                case SDLK_LEFT:
                    _input->KeyPressed(Key::Left);
                    break;
                case SDLK_RIGHT:
                    _input->KeyPressed(Key::Right);
                    break;
                case SDLK_HOME:
                    _input->KeyPressed(Key::Home);
                    break;
                case SDLK_END:
                    _input->KeyPressed(Key::End);
                    break;
                default:
                    break;
            }
            break;
        // Typed characters come only from here, already composed by the keyboard or input method;
        // the key cases above cover editing and navigation.
        case SDL_TEXTINPUT:
            _input->TextInput(e.text.text);
            break;
        default:
            break;
    }
}

// Input and queued main-thread work come before the update, so their effects show in the same
// frame. Tweens run before the nodes, which therefore see this frame's animated values.
void App::RunFrame(float dt) {
    // Pictures the workers decoded since the last frame go up a slice at a time.
    _resources->Textures().Pump();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
    MainThread::Drain();

    _time.Advance(dt);
    TweenManager::Instance().Update(_time.deltaTime, _time.unscaledDeltaTime);
    _scene->Update(_time.deltaTime);
    _scene->LateUpdate(_time.deltaTime);
    // The size is read again on each round, so a listener added by another one already runs in
    // this frame. Listeners get the dt passed in, not the clock's deltaTime.
    for (size_t i = 0; i < _frameListeners.size(); ++i)
        _frameListeners[i](dt);

    // The hash covers the stream the scene submits, before draws are merged.
    BatchingDevice batching(*_device);
    // When hashing is on, draws pass from the scene through the hasher to the batcher and then to
    // the device; otherwise they go straight to the batcher.
    std::optional<StreamHashDevice> hashing;
    auto draw = [&] {
        // Each pass starts with a fresh hasher, so a redrawn first frame is hashed for its final
        // pass alone.
        hashing.reset();
        if (_hashDraws)
            hashing.emplace(batching);
        RenderDevice& device = hashing ? static_cast<RenderDevice&>(*hashing) : batching;
        device.SetRenderTarget(nullptr);
        device.Clear(kClearColor);
        DrawContext context(device, _canvasSize, _pixelsPerUnit);
        _scene->Draw(context);
        // Draws still held back for merging must reach the device before anything reads the frame
        // or presents it.
        batching.Flush();
    };
    draw();
    // The first frame shows what it draws whole; later ones let pictures arrive.
    if (!_firstFrameDrawn) {
        _firstFrameDrawn = true;
        if (_resources->Textures().FinishDrawn())
            draw();
    }
    // Pushed once after any redraw, which keeps the index in the list equal to the count of hashed
    // frames before it.
    if (hashing)
        _drawHashes.push_back(hashing->Hash());
    // Runs before Present because SDL does not promise the back buffer's content afterwards, and a
    // screenshot has to read it.
    for (size_t i = 0; i < _postDrawListeners.size(); ++i)
        _postDrawListeners[i]();
    _device->Present();
    // Nodes destroyed during the frame are released only now, after updates, drawing and listeners
    // have finished with them.
    _scene->FlushDestroyed();
    _resources->Textures().EndFrame();
}

// Real time drives the clock unless the config gives a positive fixed step, which then applies to
// every frame however long it took. Headless runs are not paced and go as fast as they can.
int App::Run() {
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const Uint64 frameTicks = static_cast<Uint64>(frequency / kTargetFps);
    Uint64 last = SDL_GetPerformanceCounter();
    // Frames are paced against fixed deadlines, so SDL_Delay's whole milliseconds
    // do not add up to a faster (or slower) rate than the target.
    Uint64 deadline = last;
    int frame = 0;
    while (!_quit) {
        Uint64 start = SDL_GetPerformanceCounter();
        float dt = _config.fixedDt;
        if (dt <= 0.0f) {
            // The step is capped at 0.1 s, so after a stall of 3 s the game moves on by 0.1 s and
            // does not leap ahead.
            dt = static_cast<float>(std::min(0.1, (start - last) / frequency));
            last = start;
        }
        RunFrame(dt);
        ++frame;
        // A negative limit means no limit. Since the test comes after the frame, a limit of 0
        // still runs one.
        if (_config.frames >= 0 && frame >= _config.frames)
            break;
        if (!_config.headless) {
            deadline += frameTicks;
            Uint64 now = SDL_GetPerformanceCounter();
            // Being late by up to one frame keeps the deadline: ending at 20 ms against 16.7
            // leaves the next one at 33.3, so the following wait is shorter and the rate holds.
            if (now >= deadline) {
                // Late (a slow frame, a stall): start again from now rather than rushing to catch up.
                if (now - deadline > frameTicks)
                    deadline = now;
            } else {
                SDL_Delay(static_cast<Uint32>((deadline - now) * 1000 / SDL_GetPerformanceFrequency()));
            }
        }
    }
    // Listeners save before the hashes are written, so a failed write cannot cost the player's
    // data.
    NotifyQuit();
    // A failed write turns a status of 0 into 1, but a status already set by Quit is kept.
    if (!_config.drawHashesFile.empty() && !WriteDrawHashes(_config.drawHashesFile))
        return _exitStatus == 0 ? 1 : _exitStatus;
    return _exitStatus;
}

// Writes one line per hashed frame, its index and 16 hex digits, so two runs can be compared line
// by line.
bool App::WriteDrawHashes(const std::string& file) const {
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) {
        LOG_ERROR(kTag, "draw hashes cannot be written to '%s'", file.c_str());
        return false;
    }
    for (size_t i = 0; i < _drawHashes.size(); ++i)
        std::fprintf(out, "%zu %016llx\n", i, static_cast<unsigned long long>(_drawHashes[i]));
    // Output is buffered, so an error such as a full disk may show up only when the file is
    // closed.
    return std::fclose(out) == 0;
}

// Only sets flags: the current frame still runs to its end, and with several calls the last status
// counts.
void App::Quit(int exitStatus) {
    _quit = true;
    _exitStatus = exitStatus;
}

void App::NotifyQuit() {
    if (_quitNotified)
        return;
    // Set before the calls, so a listener that leads back here does not start the round again.
    _quitNotified = true;
    for (auto& l : _quitListeners)
        l();
}

PixelBuffer App::Capture() {
    return _device->ReadPixels(RectI{0, 0, _screenWidth, _screenHeight});
}

PixelBuffer App::Capture(const Rect& canvasRect) {
    // The canvas runs upwards, so the rectangle's top edge is y + h, and that edge becomes the
    // smaller pixel row.
    Vec2 topLeft = CanvasToPixel({canvasRect.x, canvasRect.y + canvasRect.h});
    Vec2 bottomRight = CanvasToPixel({canvasRect.x + canvasRect.w, canvasRect.y});
    // Both edges round the same way, so a rectangle on half pixels keeps its size.
    auto px = [](float v, int limit) { return std::clamp(static_cast<int>(std::lround(v)), 0, limit); };
    int x0 = px(topLeft.x, _screenWidth), y0 = px(topLeft.y, _screenHeight);
    int x1 = px(bottomRight.x, _screenWidth), y1 = px(bottomRight.y, _screenHeight);
    // A rectangle wholly off the screen is clamped to no width or height and gives an empty
    // buffer.
    if (x1 <= x0 || y1 <= y0)
        return {};
    return _device->ReadPixels(RectI{x0, y0, x1 - x0, y1 - y0});
}

PixelBuffer App::RenderOffscreen(const Rect& canvasRect, Node* only) {
    // Fractions of a unit are cut off, as the target needs whole pixels.
    const int width = static_cast<int>(_canvasSize.x), height = static_cast<int>(_canvasSize.y);
    if (width <= 0 || height <= 0)
        return {};
    TexturePtr target = _device->CreateRenderTarget(width, height, "offscreen");
    if (!target)
        return {};
    // Canvas y-up around the centre -> target pixels y-down from the top-left corner.
    auto px = [](float v, int limit) { return std::clamp(static_cast<int>(std::lround(v)), 0, limit); };
    // On a 1080 x 1920 canvas, the rectangle at (-100, 200) sized 300 x 400 gives x 440 to 740 and
    // y 360 to 760, a crop of 300 x 400 pixels.
    const int x0 = px(canvasRect.x + _canvasSize.x / 2, width);
    const int x1 = px(canvasRect.x + canvasRect.w + _canvasSize.x / 2, width);
    const int y0 = px(_canvasSize.y / 2 - (canvasRect.y + canvasRect.h), height);
    const int y1 = px(_canvasSize.y / 2 - canvasRect.y, height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    const RectI crop{x0, y0, x1 - x0, y1 - y0};
    // Draws go straight to the device here, without the batcher, so no flush is needed before
    // reading back.
    _device->SetRenderTarget(target.get());
    // Only the cropped pixels are read back, so nothing outside them is filled: the scene is laid out
    // at canvas size as on screen, and the photo's frame is the only part that costs.
    _device->PushClip(crop);
    DrawContext context(*_device, _canvasSize, 1.0f);
    auto draw = [&] {
        _device->Clear(kClearColor);
        if (only)
            _scene->DrawSubtree(only, context);
        else
            _scene->Draw(context);
    };
    draw();
    // A photo holds every picture it shows, even one still on its way.
    if (_resources->Textures().FinishDrawn())
        draw();
    // Has to be read while the off-screen target is still set, since ReadPixels takes no target of
    // its own.
    PixelBuffer pixels = _device->ReadPixels(crop);
    // The clip and target are put back before returning; a clip left on the device would cut the
    // next frame on screen.
    _device->PopClip();
    _device->SetRenderTarget(nullptr);
    return pixels;
}

// Listeners cannot be removed, so whatever one captures must live until its last call. For quit
// listeners that can be as late as the app's destructor.
void App::AddPauseListener(std::function<void(bool)> listener) {
    _pauseListeners.push_back(std::move(listener));
}
void App::AddQuitListener(std::function<void()> listener) {
    _quitListeners.push_back(std::move(listener));
}
// A drop is sent to a copy of the list, so a listener added while one is handled hears only of the
// next.
void App::AddDropFileListener(std::function<void(const std::string&)> listener) {
    _dropFileListeners.push_back(std::move(listener));
}
void App::AddFrameListener(std::function<void(float)> listener) {
    _frameListeners.push_back(std::move(listener));
}
void App::AddPostDrawListener(std::function<void()> listener) {
    _postDrawListeners.push_back(std::move(listener));
}

}  // namespace engine
