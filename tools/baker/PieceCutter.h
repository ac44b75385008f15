// A large doll part stored as the pieces of it that hold ink: its empty areas (the space round a
// pigtail, between the arms, under the fringe) take no page room. The raster is cut into bands, each
// band into runs of blocks that hold ink or lie next to it, and runs that continue a run of the band
// above over the same columns join it. Each piece then goes on a page ringed by an apron of the
// raster's own texels, so a reader filtering across a piece edge finds what the whole raster holds.
#pragma once

#include <vector>

#include "engine/render/RenderDevice.h"

namespace baker {

struct CutOptions {
    // Texels round a block that must be clear too before the block is dropped: a dropped block is
    // drawn nowhere, so ink filtered into it from a neighbour (one stored texel, two on a page decoded
    // at half size) would be lost.
    int reach = 2;
    // Cut only when the pieces take at most this share of the whole raster's page area.
    double worthIt = 0.9;
};

// The pieces (raster-local rectangles, no two overlapping) to store the raster as, or none when it is
// better kept whole. `padding` is what every rectangle takes round it on a page. Piece corners lie on
// even texels and sizes are even but at the raster's far edges, as a page decoded at half size needs.
std::vector<engine::RectI> CutIntoPieces(const engine::PixelBuffer& image, int padding,
                                         const CutOptions& options = {});

// The page area a rectangle of w x h takes with `padding` round it, its sides rounded up to even.
long PackedArea(int w, int h, int padding);

}  // namespace baker
