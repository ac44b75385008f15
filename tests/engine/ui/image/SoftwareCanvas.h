// A scene drawn by SDL's software renderer into an offscreen target, read
// back as pixels: the headless set-up the app uses, small enough for pixel
// references. Canvas units map to pixels at `pixelsPerUnit`, origin at the
// centre, y up.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include <SDL2/SDL.h>

#include "engine/render/DrawContext.h"
#include "engine/render/SdlRenderDevice.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"

namespace testing_ui {

class SoftwareCanvas {
public:
    SoftwareCanvas(int width, int height, float pixelsPerUnit = 1.0f)
        : _width(width), _height(height), _pixelsPerUnit(pixelsPerUnit) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        _renderer = _surface ? SDL_CreateSoftwareRenderer(_surface) : nullptr;
        if (_renderer)
            _device = std::make_unique<engine::SdlRenderDevice>(_renderer, width, height);
        _scene = std::make_unique<engine::Scene>();
        _scene->SetCanvasSize({width / pixelsPerUnit, height / pixelsPerUnit});
        _resources = std::make_unique<engine::Resources>(DOLL_ASSET_DIR, _device.get());
        _run.Use(_resources.get());
    }
    ~SoftwareCanvas() {
        _scene.reset();
        _resources.reset();
        _device.reset();
        if (_renderer)
            SDL_DestroyRenderer(_renderer);
        if (_surface)
            SDL_FreeSurface(_surface);
    }
    SoftwareCanvas(const SoftwareCanvas&) = delete;
    SoftwareCanvas& operator=(const SoftwareCanvas&) = delete;

    // False when SDL gave no surface or renderer; Render() and Device() dereference the device, so
    // check this first.
    bool Ok() const { return _device != nullptr; }
    engine::Scene& Scene() { return *_scene; }
    engine::Node& Root() { return *_scene->Root(); }
    engine::SdlRenderDevice& Device() { return *_device; }
    int Width() const { return _width; }
    int Height() const { return _height; }

    // Clears, draws the scene and reads the whole output back.
    engine::PixelBuffer Render(engine::Color clear = engine::Color::Black()) {
        _device->Clear(clear);
        engine::DrawContext context(*_device, {_width / _pixelsPerUnit, _height / _pixelsPerUnit},
                                    _pixelsPerUnit);
        _scene->Draw(context);
        return _device->ReadPixels({0, 0, _width, _height});
    }

private:
    int _width;
    int _height;
    float _pixelsPerUnit;
    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<engine::SdlRenderDevice> _device;
    std::unique_ptr<engine::Scene> _scene;
    std::unique_ptr<engine::Resources> _resources;
    engine::ScopedRunContext _run;
};

inline int CountPixels(const engine::PixelBuffer& pixels, const std::function<bool(const uint8_t*)>& match) {
    int n = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x)
            n += match(pixels.At(x, y)) ? 1 : 0;
    }
    return n;
}

// Within `tolerance` of an RGB colour.
inline bool Near(const uint8_t* px, int r, int g, int b, int tolerance = 8) {
    // Compared channel by channel with alpha left out: a wanted 255 takes 247 to 255.
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
           std::abs(px[2] - b) <= tolerance;
}

struct InkBox {
    // The minimums start huge and the maximums at -1, so the first bright pixel replaces all four
    // and maxX stays negative when there is none.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    long ink = 0;  // summed brightness / 255
    bool Empty() const { return maxX < 0; }
};

// Bounds of every pixel brighter than `threshold` (0..255, by the max channel) on a dark clear.
inline InkBox FindInk(const engine::PixelBuffer& pixels, int threshold = 40) {
    InkBox box;
    long sum = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const uint8_t* p = pixels.At(x, y);
            // The strongest channel decides, so pure blue counts as bright as white.
            int v = std::max({p[0], p[1], p[2]});
            // Added before the threshold test, so faint antialiased edges count as ink though they
            // do not widen the box.
            sum += v;
            if (v <= threshold)
                continue;
            box.minX = std::min(box.minX, x);
            box.minY = std::min(box.minY, y);
            box.maxX = std::max(box.maxX, x);
            box.maxY = std::max(box.maxY, y);
        }
    }
    // Integer division drops the remainder: a sum of 600 gives 2.
    box.ink = sum / 255;
    return box;
}

}  // namespace testing_ui
