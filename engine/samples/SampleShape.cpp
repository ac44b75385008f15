#include "engine/samples/SampleShape.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/DrawContext.h"
#include "engine/resources/PrefabJson.h"

namespace engine {
namespace {

constexpr int kMaxSide = 1024;  // device pixels; larger shapes are stretched from this
constexpr float kPi = 3.14159265358979f;

// Signed distance (pixels) from p to a rounded box centred at the origin.
float RoundedBoxDistance(float px, float py, float halfW, float halfH, float r) {
    float qx = std::fabs(px) - (halfW - r), qy = std::fabs(py) - (halfH - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Coverage of an edge at signed distance d, with an edge `soft` pixels wide (at least one).
float EdgeAlpha(float d, float soft) {
    float w = std::max(1.0f, soft);
    float t = std::clamp(0.5f - d / w, 0.0f, 1.0f);
    return soft > 1.0f ? t * t * (3 - 2 * t) : t;
}

bool InsideStar(float x, float y) {
    // Five points, the top one straight up; the notches at 0.45 of the tips.
    static const auto kPoints = [] {
        std::array<Vec2, 10> p{};
        for (int i = 0; i < 10; ++i) {
            float r = i % 2 == 0 ? 1.0f : 0.45f;
            float a = i * kPi / 5;
            p[i] = {r * std::sin(a), r * std::cos(a) - 0.08f};
        }
        return p;
    }();
    bool inside = false;
    for (size_t i = 0, j = kPoints.size() - 1; i < kPoints.size(); j = i++) {
        const Vec2 &a = kPoints[i], &b = kPoints[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool InsideHeart(float x, float y) {
    // The classic implicit heart, scaled to fill -1..1.
    x *= 1.15f;
    y = y * 1.15f + 0.15f;
    float a = x * x + y * y - 1;
    return a * a * a - x * x * y * y * y <= 0;
}

// Coverage of a shape given by an inside test, 4x4 samples a pixel; x, y in -1..1, y up.
template <typename Inside>
PixelBuffer Supersample(int w, int h, Inside inside) {
    PixelBuffer out;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    float u = ((x + (sx + 0.5f) / 4) / w) * 2 - 1;
                    float v = 1 - ((y + (sy + 0.5f) / 4) / h) * 2;
                    hits += inside(u, v) ? 1 : 0;
                }
            }
            out.At(x, y)[3] = static_cast<uint8_t>(hits * 255 / 16);
        }
    }
    return out;
}

PixelBuffer RasteriseRounded(int r, int margin, float soft) {
    int n = 2 * (r + margin) + 2;
    PixelBuffer out;
    out.width = out.height = n;
    out.rgba.assign(static_cast<size_t>(n) * n * 4, 255);
    float half = n * 0.5f - margin;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            float d = RoundedBoxDistance(x + 0.5f - n * 0.5f, y + 0.5f - n * 0.5f, half, half,
                                         static_cast<float>(r));
            out.At(x, y)[3] = static_cast<uint8_t>(EdgeAlpha(d, soft) * 255.0f + 0.5f);
        }
    }
    return out;
}

// A rounded box filling w x h pixels, for filled (partly revealed) panels and bars.
PixelBuffer RasteriseBox(int w, int h, float r, float soft) {
    PixelBuffer out;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    r = std::min(r, std::min(w, h) * 0.5f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float d = RoundedBoxDistance(x + 0.5f - w * 0.5f, y + 0.5f - h * 0.5f, w * 0.5f, h * 0.5f, r);
            out.At(x, y)[3] = static_cast<uint8_t>(EdgeAlpha(d, soft) * 255.0f + 0.5f);
        }
    }
    return out;
}

PixelBuffer RasteriseFixed(SampleShape::Shape shape, int w, int h, float radiusPx, float soft) {
    switch (shape) {
        case SampleShape::Shape::Circle:
        case SampleShape::Shape::Ring: {
            bool ring = shape == SampleShape::Shape::Ring;
            PixelBuffer out;
            out.width = w;
            out.height = h;
            out.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
            float rx = w * 0.5f, ry = h * 0.5f, rMin = std::min(rx, ry);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // Distance in pixels along the smaller radius, for an even edge on ellipses too.
                    // A soft edge fades out inside the texture rather than being cut by its border.
                    float inset = soft > 0 ? soft * 0.5f + 1 : 0.0f;
                    float u = (x + 0.5f - rx) / (rx - inset), v = (y + 0.5f - ry) / (ry - inset);
                    float d = (std::sqrt(u * u + v * v) - 1) * (rMin - inset);
                    float a = EdgeAlpha(d + 0.5f, soft);
                    if (ring)
                        a = std::min(a, EdgeAlpha(-(d + rMin * 0.28f), soft));
                    out.At(x, y)[3] = static_cast<uint8_t>(a * 255.0f + 0.5f);
                }
            }
            return out;
        }
        case SampleShape::Shape::Star:
            return Supersample(w, h, InsideStar);
        case SampleShape::Shape::Heart:
            return Supersample(w, h, InsideHeart);
        case SampleShape::Shape::Diamond:
            return Supersample(w, h, [](float x, float y) { return std::fabs(x) + std::fabs(y) <= 1; });
        case SampleShape::Shape::Pill:
            return RasteriseBox(w, h, std::min(w, h) * 0.5f, soft);
        case SampleShape::Shape::Rounded:
            break;
    }
    return RasteriseBox(w, h, radiusPx, soft);
}

using CacheKey = std::tuple<const RenderDevice*, int, int, int, int>;

// Shapes already drawn, shared while some node holds them.
std::map<CacheKey, std::weak_ptr<const Sprite>>& Cache() {
    static std::map<CacheKey, std::weak_ptr<const Sprite>> cache;
    return cache;
}

// The cached sprite for a key, or a new one from `raster` (only run on a miss).
template <typename Raster>
SpritePtr MakeSprite(RenderDevice& device, const CacheKey& key, Raster raster, const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end()) {
        if (SpritePtr live = it->second.lock())
            return live;
    }
    // Forget the dead entries now and then, so the map stays as small as what is on screen.
    if (cache.size() > 64) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->second.expired() ? cache.erase(it) : std::next(it);
    }
    PixelBuffer pixels = raster();
    TexturePtr texture = device.CreateTexture(pixels, name);
    if (!texture)
        return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->path = name;
    sprite->texture = std::move(texture);
    sprite->region = RectI{0, 0, pixels.width, pixels.height};
    cache[key] = sprite;
    return sprite;
}

const char* ShapeName(SampleShape::Shape shape) {
    switch (shape) {
        case SampleShape::Shape::Rounded:
            return "rounded";
        case SampleShape::Shape::Pill:
            return "pill";
        case SampleShape::Shape::Circle:
            return "circle";
        case SampleShape::Shape::Ring:
            return "ring";
        case SampleShape::Shape::Star:
            return "star";
        case SampleShape::Shape::Heart:
            return "heart";
        case SampleShape::Shape::Diamond:
            return "diamond";
    }
    return "shape";
}

bool IsSliced(SampleShape::Shape shape) {
    return shape == SampleShape::Shape::Rounded || shape == SampleShape::Shape::Pill;
}

}  // namespace

SampleShape::SampleShape(std::string name) : Image(std::move(name)) {
    SetType(Type::Sliced);
}

bool SampleShape::ParseShape(const std::string& s, Shape& out) {
    for (Shape shape : {Shape::Rounded, Shape::Pill, Shape::Circle, Shape::Ring, Shape::Star, Shape::Heart,
                        Shape::Diamond}) {
        if (s == ShapeName(shape)) {
            out = shape;
            return true;
        }
    }
    return false;
}

void SampleShape::Draw(DrawContext& context) {
    engine::Rect rect = LocalRect();
    float ppu = context.PixelsPerUnit();
    if (rect.w <= 0 || rect.h <= 0 || ppu <= 0)
        return;
    int softPx = static_cast<int>(std::lround(std::max(0.0f, softness) * ppu));
    if (IsSliced(_shape) && GetType() == Type::Sliced) {
        // Drawn at device resolution with corners of `radius` canvas units, so edges stay
        // crisp at every screen size; the slicing is done here rather than by Image, whose
        // borders are in sprite pixels.
        float r = _shape == Shape::Pill ? std::min(rect.w, rect.h) * 0.5f
                                        : std::min(radius, std::min(rect.w, rect.h) * 0.5f);
        int rPx = std::max(1, static_cast<int>(std::lround(r * ppu)));
        int margin = softPx > 0 ? softPx + 1 : 0;
        CacheKey key{&context.Device(), static_cast<int>(_shape), rPx, 0, softPx};
        if (!GetSprite() || _builtFor != &context.Device() || _builtRadius != rPx) {
            SetSprite(MakeSprite(
                context.Device(), key,
                [&] { return RasteriseRounded(rPx, margin, static_cast<float>(softPx)); },
                std::string("shape:") + ShapeName(_shape)));
            _builtFor = &context.Device();
            _builtRadius = rPx;
        }
        const SpritePtr& sprite = GetSprite();
        if (!sprite)
            return;
        float n = static_cast<float>(sprite->region.w);
        float cornerPx = static_cast<float>(rPx + margin);
        float corner = std::min(cornerPx / ppu, std::min(rect.w, rect.h) * 0.5f);
        float u = cornerPx / n;
        // One triangle grid with shared edges: nine separate quads would round to
        // overlapping or missing pixel columns, which shows on translucent colours.
        const float xs[4] = {rect.x, rect.x + corner, rect.x + rect.w - corner, rect.x + rect.w};
        const float ys[4] = {rect.y, rect.y + corner, rect.y + rect.h - corner, rect.y + rect.h};
        const float us[4] = {0, u, 1 - u, 1};
        _grid.clear();
        _gridIndices.clear();
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 4; ++col)
                _grid.push_back({{xs[col], ys[row]}, color, {us[col], 1 - us[row]}});
        }
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (xs[col + 1] - xs[col] <= 0.001f || ys[row + 1] - ys[row] <= 0.001f)
                    continue;
                int a = row * 4 + col;
                _gridIndices.insert(_gridIndices.end(), {a, a + 1, a + 5, a, a + 5, a + 4});
            }
        }
        context.DrawTriangles(sprite->DrawTexture(), _grid, _gridIndices);
        return;
    }
    int w = std::clamp(static_cast<int>(std::lround(rect.w * ppu)), 1, kMaxSide);
    int h = std::clamp(static_cast<int>(std::lround(rect.h * ppu)), 1, kMaxSide);
    int sizeKey = w * (kMaxSide + 1) + h;
    if (!GetSprite() || _builtFor != &context.Device() || _builtRadius != sizeKey) {
        int rPx = _shape == Shape::Rounded ? static_cast<int>(std::lround(radius * ppu)) : 0;
        CacheKey key{&context.Device(), static_cast<int>(_shape) * 4096 + rPx, w, h, softPx};
        SetSprite(MakeSprite(
            context.Device(), key,
            [&] { return RasteriseFixed(_shape, w, h, static_cast<float>(rPx), static_cast<float>(softPx)); },
            std::string("shape:") + ShapeName(_shape)));
        _builtFor = &context.Device();
        _builtRadius = sizeKey;
    }
    Image::Draw(context);
}

void SampleShape::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    if (props.contains("shape")) {
        std::string s = PropString(props, "shape", "rounded", context);
        if (!ParseShape(s, _shape)) {
            context.Error(
                "props.shape must be \"rounded\", \"pill\", \"circle\", \"ring\", \"star\", \"heart\" or "
                "\"diamond\"");
        }
    }
    Image::ApplyProps(props, context);
    if (!props.contains("type"))
        SetType(IsSliced(_shape) ? Type::Sliced : Type::Simple);
    radius = std::max(0.0f, PropFloat(props, "radius", radius, context));
    softness = std::max(0.0f, PropFloat(props, "softness", softness, context));
}

}  // namespace engine
