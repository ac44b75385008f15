// Pixel operations on straight-alpha RGBA8 images: trimming, mirroring,
// colour bleeding and the extruded copy into an atlas page.
#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/RenderDevice.h"

namespace baker {

using engine::PixelBuffer;
using engine::RectI;

// Smallest rectangle holding every pixel with alpha > 0 (y-down); w = h = 0 when fully transparent.
RectI AlphaBounds(const PixelBuffer& image);
PixelBuffer Crop(const PixelBuffer& image, const RectI& rect);
void FlipHorizontal(PixelBuffer& image);
// true when `b` is `a` mirrored left to right, every channel of every pixel (the colour under zero alpha
// too: filtering blends it in at the edges).
bool IsMirrorImage(const PixelBuffer& a, const PixelBuffer& b);
// Gives fully transparent pixels near the content the colour of their opaque
// neighbours (alpha stays 0), so filtered sampling shows no dark fringe.
void BleedColour(PixelBuffer& image, int passes);
// Copies `sprite` into `page` at (x, y) and repeats its outermost rows and
// columns `extrude` pixels outwards; the caller keeps that margin free.
void BlitExtruded(PixelBuffer& page, const PixelBuffer& sprite, int x, int y, int extrude);
// The texels `part` of the sprite with their top-left at (x, y) on the page, ringed by `apron` texels
// of the sprite round them (its edge texels repeated past its border).
void BlitPiece(PixelBuffer& page, const PixelBuffer& sprite, const RectI& part, int x, int y, int apron);

// Draws `src` over `dst` with its top-left at (x, y), straight alpha, the
// source's colour multiplied by `tint` (0..255 channels, alpha included).
void AlphaOver(PixelBuffer& dst, const PixelBuffer& src, int x, int y, const int tint[4] = nullptr);
// Box-filtered resize (premultiplied, so edges keep their colour); for shrinking.
PixelBuffer ResizeArea(const PixelBuffer& src, int width, int height);

}  // namespace baker
