/*
 * Chooses at draw time between the loaded sprite and a placeholder built here as coloured
 * triangles. ApplyProps reads the placeholder's look, then loads the picture through SetArt, which
 * passes the result, null included, to SetArtSprite. Draw and CoverReady both start from HasArt:
 * with no sprite the placeholder is the picture, and with one it can stand in while a cover's
 * texture loads. DrawFallback refills the two member vectors whenever it has something to draw.
 */
#include "game/shell/ArtImage.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace {

// Accepts "#RRGGBB", "#RRGGBBAA" or an array of three or four numbers. The result is written to
// out just before returning true, so a malformed value leaves the caller's colour as it was.
bool ParseColor(const nlohmann::json& value, engine::Color& out) {
    if (value.is_string()) {
        std::string s = value.get<std::string>();
        if (s.size() != 7 && s.size() != 9)
            return false;
        if (s[0] != '#')
            return false;
        unsigned v = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            char c = s[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return false;
            v = v * 16 + static_cast<unsigned>(d);
        }
        // Six digits carry no alpha, so the value moves up a byte and gets full alpha: "#FF8000"
        // becomes 0xFF8000FF. Eight digits already fill the 32 bits.
        if (s.size() == 7)
            v = (v << 8) | 0xFF;
        out = engine::Color::FromRgba(v);
        return true;
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        // The fourth entry starts at 1, so a three-number array gives an opaque colour.
        float c[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < value.size(); ++i) {
            if (!engine::ReadNumber(value[i], c[i]))
                return false;
        }
        out = {c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

}  // namespace

ArtImage::ArtImage(std::string name) : engine::Image(std::move(name)) {}

bool ArtImage::SetArt(const std::string& path) {
    engine::Resources* resources = engine::RunContext::Current().resources;
    engine::SpritePtr sprite;
    if (resources)
        sprite = resources->LoadSprite(path);
    if (!sprite) {
        // The set is shared by all instances, so a path used by many images is logged once per
        // process.
        static std::set<std::string> reported;
        if (reported.insert(path).second)
            LOG_WARN("Art", "sprite '%s' is not baked yet; drawing its placeholder shape", path.c_str());
    }
    // A failed load is passed on as null, which drops the earlier picture and brings up the
    // placeholder.
    SetArtSprite(std::move(sprite));
    return HasArt();
}

void ArtImage::SetArtSprite(engine::SpritePtr sprite) {
    SetSprite(std::move(sprite));
}

// Tells whether the placeholder leaves no gap in its rectangle. Rounded corners or a partial fill
// would show what lies behind, and so would a translucent gradient top; a top alpha of 0 passes
// because it means there is no gradient.
bool ArtImage::FallbackOpaque() const {
    return shape == Shape::Rect && fallback.a >= 1.0f && (fallbackTop.a <= 0.0f || fallbackTop.a >= 1.0f) &&
           (GetType() != Type::Filled || FillAmount() >= 1.0f);
}

bool ArtImage::CoverReady() const {
    if (!HasArt())
        return FallbackOpaque();
    return engine::Image::CoverReady() || FallbackOpaque();
}

void ArtImage::Draw(engine::DrawContext& context) {
    if (!HasArt()) {
        DrawFallback(context);
        return;
    }
    // Asking for the texture requests the page; a cover never leaves a hole while it streams in.
    if (OpaqueCover() && !GetSprite()->DrawTexture() && !GetSprite()->Broken()) {
        // Reached when a cover has a sprite but no texture yet. A broken sprite goes to the base
        // class instead, as waiting for it would be pointless.
        DrawFallback(context);
        return;
    }
    engine::Image::Draw(context);
}

void ArtImage::DrawFallback(engine::DrawContext& context) {
    engine::Rect rect = LocalRect();
    if (GetType() == Type::Filled && GetFillMethod() == FillMethod::Horizontal) {
        // The full width is kept because the right origin needs it: 200 wide at fill 0.25 leaves
        // 50, shifted right by 150. Other fill methods draw the whole shape.
        const float full = rect.w;
        rect.w = full * FillAmount();
        if (GetFillOrigin() == FillOrigin::Right)
            rect.x += full - rect.w;
    }
    // Besides skipping slivers, this keeps rect.h above zero for the division in colourAt.
    if (rect.w <= 0.5f || rect.h <= 0.5f)
        return;
    float r = 0;
    // The radius is capped at half the shorter side so that opposite corners cannot overlap: 24 on
    // a 100 by 30 rectangle becomes 15. A circle on such a rectangle comes out as a capsule.
    if (shape == Shape::Round)
        r = std::min({radius, rect.w * 0.5f, rect.h * 0.5f});
    else if (shape == Shape::Circle)
        r = std::min(rect.w, rect.h) * 0.5f;
    const engine::Color bottom = fallback * color;
    const engine::Color top = (fallbackTop.a > 0 ? fallbackTop : fallback) * color;
    auto colourAt = [&](float y) {
        // The bottom colour belongs to rect.y and the top colour to rect.y + rect.h.
        const float t = std::clamp((y - rect.y) / rect.h, 0.0f, 1.0f);
        return engine::Color::Lerp(bottom, top, t);
    };

    // Outline of the (rounded) rectangle, then a fan around its centre.
    _vertices.clear();
    _indices.clear();
    const engine::Vec2 centre{rect.x + rect.w * 0.5f, rect.y + rect.h * 0.5f};
    // The centre must be vertex 0, since each triangle below starts from index 0.
    _vertices.push_back({centre, colourAt(centre.y), {0, 0}});
    auto add = [&](float x, float y) { _vertices.push_back({{x, y}, colourAt(y), {0, 0}}); };
    if (r <= 0.5f) {
        add(rect.x, rect.y);
        add(rect.x + rect.w, rect.y);
        add(rect.x + rect.w, rect.y + rect.h);
        add(rect.x, rect.y + rect.h);
    } else {
        // Larger corners get more steps within limits: radius 24 gives 8, radius 6 is raised to 4
        // and radius 60 is held at 16.
        const int segments = std::clamp(static_cast<int>(r / 3.0f), 4, 16);
        const float pi = 3.14159265f;
        const engine::Vec2 corners[4] = {{rect.x + rect.w - r, rect.y + r},
                                         {rect.x + rect.w - r, rect.y + rect.h - r},
                                         {rect.x + r, rect.y + rect.h - r},
                                         {rect.x + r, rect.y + r}};
        // Each start angle belongs to the corner at the same index. Reordering one array alone
        // would make the outline cross itself.
        const float starts[4] = {-pi * 0.5f, 0.0f, pi * 0.5f, pi};
        for (int c = 0; c < 4; ++c) {
            // Both ends of the arc are included, so 8 segments add 9 points per corner; the
            // straight edges come from joining one arc's end to the next arc's start.
            for (int s = 0; s <= segments; ++s) {
                const float a =
                    starts[c] + (pi * 0.5f) * static_cast<float>(s) / static_cast<float>(segments);
                add(corners[c].x + std::cos(a) * r, corners[c].y + std::sin(a) * r);
            }
        }
    }
    const int ring = static_cast<int>(_vertices.size()) - 1;
    for (int i = 0; i < ring; ++i) {
        _indices.push_back(0);
        _indices.push_back(1 + i);
        // The modulo closes the outline: with 4 ring points the last triangle is 0, 4, 1.
        _indices.push_back(1 + (i + 1) % ring);
    }
    context.DrawTriangles(nullptr, _vertices, _indices);
}

void ArtImage::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    engine::Image::ApplyProps(props, context);
    if (auto it = props.find("fallback"); it != props.end() && !ParseColor(*it, fallback))
        context.Error("props.fallback must be a colour");
    if (auto it = props.find("fallbackTop"); it != props.end() && !ParseColor(*it, fallbackTop))
        context.Error("props.fallbackTop must be a colour");
    if (auto it = props.find("shape"); it != props.end()) {
        // A value that is not a string becomes empty text and ends in the same error as an unknown
        // shape name.
        const std::string s = it->is_string() ? it->get<std::string>() : "";
        if (s == "rect")
            shape = Shape::Rect;
        else if (s == "round")
            shape = Shape::Round;
        else if (s == "circle")
            shape = Shape::Circle;
        else
            context.Error("props.shape must be \"rect\", \"round\" or \"circle\"");
    }
    if (auto it = props.find("radius"); it != props.end()) {
        if (!engine::ReadNumber(*it, radius))
            context.Error("props.radius must be a number");
    }
    if (auto it = props.find("art"); it != props.end()) {
        // A sprite that cannot be found is a logged warning here, not a prefab error.
        if (it->is_string())
            SetArt(it->get<std::string>());
        else
            context.Error("props.art must be a string");
    }
}
