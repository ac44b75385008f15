// A sprite is a region of a texture (an atlas page or a loose PNG). One
// texture pixel is one canvas unit at scale 1. Sprites of Resources sit on a
// page that may be absent (not decoded yet, or released under the budget);
// sprites made in code hold their texture directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/TexturePage.h"

namespace engine {

// One piece of a part stored with its empty areas dropped: the texels `part` of the region (region-local,
// y-down) lie on the texture with their top-left at (pageX, pageY), ringed by kApron texels of the part's
// own neighbouring texels (its edge texels repeated past its border), so filtering across a piece edge,
// on a page decoded at half size too, reads what the whole raster would. The cuts are the interior
// points of its edges where a neighbouring piece's corner lies (region-local x for the top and bottom
// edges, y for the left and right ones): drawn there too, no corner falls mid-edge and opens a crack.
struct SpritePiece {
    static constexpr int kApron = 2;
    RectI part;
    int pageX = 0;
    int pageY = 0;
    std::vector<int> topCuts, bottomCuts, leftCuts, rightCuts;
};

struct Sprite {
    std::string name;        // file name without folder or extension, e.g. "LeftEye03"
    std::string path;        // resource path, e.g. "ItemData/LeftEye/LeftEye03"
    TexturePagePtr page;     // shared with every sprite of the same page; null for sprites made in code
    TexturePtr texture;      // sprites made in code: their own texture
    RectI region;            // in texture pixels, y-down
    Vec2 pivot{0.5f, 0.5f};  // 0..1 of the region, y-up
    // Nine-slice borders in pixels (left, bottom, right, top); all 0 when not sliced.
    float borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
    // The region's texels are drawn mirrored left to right: a twin part (the right eye) shown from the
    // other side's pixels, which are stored once.
    bool flipX = false;
    // Empty for a region stored whole; else the region is {0, 0, width, height} and these hold its texels.
    std::vector<SpritePiece> pieces;

    Vec2 Size() const { return {static_cast<float>(region.w), static_cast<float>(region.h)}; }
    // The texture to draw with now: null while the page is not resident (it is asked for).
    Texture* DrawTexture() const { return page ? page->Use() : texture.get(); }
    // The page could not be decoded: drawn as a placeholder.
    bool Broken() const { return page && page->Failed(); }
    bool Pieced() const { return !pieces.empty(); }
    bool HasBorders() const { return borderLeft > 0 || borderBottom > 0 || borderRight > 0 || borderTop > 0; }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace engine
