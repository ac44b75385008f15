// An Image whose sprite comes from the baked art, drawn as a soft shape when
// the sprite is not there (art still being made, a name gone stale): a plain,
// rounded or round shape in a fallback colour, optionally a vertical gradient,
// honouring a horizontal fill. The screen looks finished either way and the
// missing sprite is logged once.
//
// Prefab props (besides Image's): art (sprite path), fallback (colour),
// fallbackTop (top colour of a gradient), shape ("rect" | "round" | "circle"),
// radius (corner radius of "round", canvas units).
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Image.h"

class ArtImage : public engine::Image {
public:
    enum class Shape { Rect, Round, Circle };

    explicit ArtImage(std::string name = "ArtImage");
    const char* TypeName() const override { return "ArtImage"; }

    // Loads the sprite; without it the fallback shape is drawn. False when the sprite is missing.
    bool SetArt(const std::string& path);
    // A sprite chosen by the caller (a pool entry); null draws the fallback shape.
    void SetArtSprite(engine::SpritePtr sprite);
    bool HasArt() const { return GetSprite() != nullptr; }

    engine::Color fallback{0.93f, 0.6f, 0.75f, 1.0f};
    engine::Color fallbackTop{0, 0, 0, 0};  // clear: no gradient
    Shape shape = Shape::Rect;
    float radius = 24.0f;

    // A cover whose picture is still on its way shows its fallback meanwhile, when that is opaque.
    bool CoverReady() const override;
    void Draw(engine::DrawContext& context) override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

private:
    void DrawFallback(engine::DrawContext& context);
    bool FallbackOpaque() const;
    std::vector<engine::Vertex> _vertices;
    std::vector<int> _indices;
};
