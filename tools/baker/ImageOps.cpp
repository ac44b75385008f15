/*
 * Works on pixel buffers in memory for trimming, mirroring, colour bleeding, atlas copies,
 * blending and shrinking. The functions keep no state between calls, and colour stays straight,
 * not premultiplied, in every buffer they take or return. The three that draw into another picture
 * clip to its edges, so a position partly outside is fine. Crop does no such clipping and relies
 * on its caller for a rectangle within the image.
 */
#include "ImageOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace baker {

// Scans each row for its first and last visible pixel and widens the box by them. A single visible
// pixel at (3, 5) gives {3, 5, 1, 1}.
RectI AlphaBounds(const PixelBuffer& image) {
    int minX = image.width, minY = image.height, maxX = -1, maxY = -1;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.At(0, y);
        int first = -1, last = -1;
        for (int x = 0; x < image.width; ++x) {
            if (row[x * 4 + 3] != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        minX = std::min(minX, first);
        maxX = std::max(maxX, last);
        minY = std::min(minY, y);
        // Rows are visited top to bottom, so the latest row with content is the lowest and needs
        // no max.
        maxY = y;
    }
    // maxX is still -1 only when no row had a visible pixel.
    if (maxX < 0)
        return RectI{0, 0, 0, 0};
    return RectI{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

// The rectangle must lie inside the image, because whole rows are copied without a bounds check.
// One from AlphaBounds of the same image fits.
PixelBuffer Crop(const PixelBuffer& image, const RectI& rect) {
    PixelBuffer out;
    out.width = rect.w;
    out.height = rect.h;
    out.rgba.resize(static_cast<size_t>(rect.w) * rect.h * 4);
    for (int y = 0; y < rect.h; ++y) {
        std::memcpy(out.At(0, y), image.At(rect.x, rect.y + y), static_cast<size_t>(rect.w) * 4);
    }
    return out;
}

void FlipHorizontal(PixelBuffer& image) {
    for (int y = 0; y < image.height; ++y) {
        uint8_t* row = image.At(0, y);
        // The two indexes meet in the middle, so the centre column of an odd width stays where it
        // is.
        for (int a = 0, b = image.width - 1; a < b; ++a, --b) {
            for (int c = 0; c < 4; ++c)
                std::swap(row[a * 4 + c], row[b * 4 + c]);
        }
    }
}

bool IsMirrorImage(const PixelBuffer& a, const PixelBuffer& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
        return false;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            // Column x is held against the column equally far from the other edge: at width 4,
            // column 0 against column 3.
            if (std::memcmp(a.At(x, y), b.At(a.width - 1 - x, y), 4) != 0)
                return false;
        }
    }
    return true;
}

// Each pass grows the coloured rim by one pixel in all eight directions, so passes is the reach in
// pixels. Alpha is never written.
void BleedColour(PixelBuffer& image, int passes) {
    const int w = image.width, h = image.height;
    if (w == 0 || h == 0)
        return;
    // 1 where a pixel already has a colour worth spreading.
    std::vector<uint8_t> known(static_cast<size_t>(w) * h);
    for (int i = 0; i < w * h; ++i)
        known[i] = image.rgba[static_cast<size_t>(i) * 4 + 3] != 0;
    // Pixels coloured in the current pass, marked known only when it ends. Marking them at once
    // would let a colour run along the scan direction through a whole row in one pass.
    std::vector<int> filled;
    for (int pass = 0; pass < passes; ++pass) {
        filled.clear();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (known[y * w + x])
                    continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[ny * w + nx])
                            continue;
                        const uint8_t* p = image.At(nx, ny);
                        r += p[0];
                        g += p[1];
                        b += p[2];
                        ++n;
                    }
                }
                // No coloured neighbour yet; a later pass may reach this pixel.
                if (n == 0)
                    continue;
                uint8_t* p = image.At(x, y);
                p[0] = static_cast<uint8_t>(r / n);
                p[1] = static_cast<uint8_t>(g / n);
                p[2] = static_cast<uint8_t>(b / n);
                filled.push_back(y * w + x);
            }
        }
        // Nothing was in reach, so further passes would change nothing. This also ends the work
        // early for a fully opaque or fully transparent image.
        if (filled.empty())
            break;
        for (int i : filled)
            known[i] = 1;
    }
}

// Positions outside the sprite are clamped to its nearest edge texel. With h = 4 and extrude = 2,
// sy runs from -2 to 5 and reads rows 0, 0, 0, 1, 2, 3, 3, 3. The sprite must not be empty when
// extrude is above 0, as clamp needs a valid range.
void BlitExtruded(PixelBuffer& page, const PixelBuffer& sprite, int x, int y, int extrude) {
    const int w = sprite.width, h = sprite.height;
    for (int sy = -extrude; sy < h + extrude; ++sy) {
        int py = y + sy;
        if (py < 0 || py >= page.height)
            continue;
        const int srcY = std::clamp(sy, 0, h - 1);
        for (int sx = -extrude; sx < w + extrude; ++sx) {
            int px = x + sx;
            if (px < 0 || px >= page.width)
                continue;
            const int srcX = std::clamp(sx, 0, w - 1);
            std::memcpy(page.At(px, py), sprite.At(srcX, srcY), 4);
        }
    }
}

// Unlike BlitExtruded, the ring holds the sprite's real neighbouring texels where there are any:
// with part.x = 10, sx = -1 reads column 9, while with part.x = 0 it repeats column 0.
void BlitPiece(PixelBuffer& page, const PixelBuffer& sprite, const RectI& part, int x, int y, int apron) {
    for (int sy = -apron; sy < part.h + apron; ++sy) {
        const int py = y + sy;
        if (py < 0 || py >= page.height)
            continue;
        const int srcY = std::clamp(part.y + sy, 0, sprite.height - 1);
        for (int sx = -apron; sx < part.w + apron; ++sx) {
            const int px = x + sx;
            if (px < 0 || px >= page.width)
                continue;
            std::memcpy(page.At(px, py), sprite.At(std::clamp(part.x + sx, 0, sprite.width - 1), srcY), 4);
        }
    }
}

void AlphaOver(PixelBuffer& dst, const PixelBuffer& src, int x, int y, const int tint[4]) {
    // Clips the source rectangle to dst; when they do not overlap the loops simply do not run.
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(dst.width, x + src.width), y1 = std::min(dst.height, y + src.height);
    static const int kWhite[4] = {255, 255, 255, 255};
    const int* t = tint ? tint : kWhite;
    for (int py = y0; py < y1; ++py) {
        // Skips the clipped part of the source: at x = -3 reading starts at source column 3.
        const uint8_t* s = src.At(x0 - x, py - y);
        uint8_t* d = dst.At(x0, py);
        for (int px = x0; px < x1; ++px, s += 4, d += 4) {
            const float sa = s[3] * t[3] / (255.0f * 255.0f);
            // Besides saving work, this keeps oa above zero for the division below.
            if (sa <= 0)
                continue;
            const float da = d[3] / 255.0f;
            const float oa = sa + da * (1 - sa);
            for (int c = 0; c < 3; ++c) {
                const float sc = s[c] * t[c] / 255.0f;
                // Dividing by oa brings the sum back to straight alpha. White at alpha 128 over
                // opaque black has oa = 1 and gives 255 * 128 / 255 = 128.
                d[c] = static_cast<uint8_t>(std::lround((sc * sa + d[c] * da * (1 - sa)) / oa));
            }
            d[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
}

// Averages the source area that each output pixel covers. An empty source or a size of zero leaves
// the result blank.
PixelBuffer ResizeArea(const PixelBuffer& src, int width, int height) {
    PixelBuffer out;
    out.width = width;
    out.height = height;
    out.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    if (src.Empty() || width <= 0 || height <= 0)
        return out;
    const double sx = static_cast<double>(src.width) / width, sy = static_cast<double>(src.height) / height;
    for (int oy = 0; oy < height; ++oy) {
        const double fy0 = oy * sy, fy1 = (oy + 1) * sy;
        for (int ox = 0; ox < width; ++ox) {
            const double fx0 = ox * sx, fx1 = (ox + 1) * sx;
            double acc[4] = {0, 0, 0, 0}, area = 0;
            // The first and last source pixels may be covered only in part and count by that
            // share. Going from 3 wide to 2, output 0 spans 0 to 1.5 and takes pixel 0 fully and
            // pixel 1 by half. The min stops a rounded-up end from reading past the image.
            for (int iy = static_cast<int>(fy0); iy < std::min(src.height, static_cast<int>(std::ceil(fy1)));
                 ++iy) {
                const double wy = std::min<double>(iy + 1, fy1) - std::max<double>(iy, fy0);
                for (int ix = static_cast<int>(fx0);
                     ix < std::min(src.width, static_cast<int>(std::ceil(fx1))); ++ix) {
                    const double w = wy * (std::min<double>(ix + 1, fx1) - std::max<double>(ix, fx0));
                    const uint8_t* p = src.At(ix, iy);
                    const double a = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c)
                        acc[c] += p[c] * a * w;
                    acc[3] += a * w;
                    area += w;
                }
            }
            uint8_t* d = out.At(ox, oy);
            if (acc[3] <= 0 || area <= 0)
                continue;
            // Colour is divided by the summed alpha and alpha by the area. One opaque red and one
            // clear pixel merge into full red at alpha 128, not into a darker red.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L));
            d[3] = static_cast<uint8_t>(std::clamp(std::lround(acc[3] / area * 255), 0L, 255L));
        }
    }
    return out;
}

}  // namespace baker
