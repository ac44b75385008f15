// Drawing a part stored as pieces (Sprite::pieces) so that it shows what its whole raster would: no
// seam between pieces on any renderer.
#pragma once

#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"
#include "engine/render/Sprite.h"

namespace engine {

// Fills every piece's cuts from its neighbours. False, with *error set, when a piece is empty, lies
// outside the width x height region or overlaps another (an overlap blends twice: a visible line).
bool LinkPieces(std::vector<SpritePiece>& pieces, int width, int height, std::string* error);

// Where a pieced region is drawn, in device pixels: the corners the picture's top-left, top-right and
// bottom-left land on (a mirrored sprite shows its region's right edge at topLeft), and which texels of
// the region (region-local, y-down) are spread over them.
struct PieceFrame {
    Vec2 topLeft, topRight, bottomLeft;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Appends the sprite's pieces inside the frame's texels as triangles in device pixels (uv of the
// texture). On a device that rounds quads to whole pixels and texels, an upright frame's pieces go as
// quads whose edges are each snapped to a whole pixel once, so neighbours abut exactly and the outer
// edges land where the whole quad's would; elsewhere a piece with a neighbour's corner on its edges is
// a fan through every such corner, so neighbours share whole edges and the fill rule leaves no seam.
void AppendPieces(const Sprite& sprite, const Texture& texture, const RenderDevice& device,
                  const PieceFrame& frame, const Color& color, std::vector<Vertex>& vertices,
                  std::vector<int>& indices);

}  // namespace engine
