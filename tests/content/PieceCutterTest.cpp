// Cutting a doll part into the pieces that hold ink: nothing a reader could see may fall outside them,
// pieces never overlap, their corners keep the parity a half-size page needs, and a part is cut only
// where that saves page room.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PieceCutter.h"

namespace {

using engine::PixelBuffer;
using engine::RectI;

// Texels the predicate rejects stay all zero, so their alpha of 0 marks them as empty; the
// coverage check further down counts alpha above 0 as ink.
PixelBuffer Raster(int w, int h, const std::function<bool(int, int)>& inked) {
    PixelBuffer p;
    p.width = w;
    p.height = h;
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (inked(x, y)) {
                p.At(x, y)[0] = 200;
                p.At(x, y)[3] = 255;
            }
        }
    }
    return p;
}

// Right and bottom edges are exclusive: a piece with x 0 and w 50 covers columns 0 to 49, so a
// neighbour may start at 50.
bool Inside(const std::vector<RectI>& pieces, int x, int y) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const RectI& r) {
        return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
    });
}

TEST(PieceCutter, KeepsEveryTexelNearInkAndCutsOnlyWhereItPays) {
    struct Case {
        const char* name;
        int w, h;
        std::function<bool(int, int)> inked;
        bool cut;
    };
    const Case cases[] = {
        {"two blobs in opposite corners", 300, 260,
         [](int x, int y) { return (x < 50 && y < 40) || (x > 240 && y > 200); }, true},
        {"a ring with an empty middle", 257, 255,
         [](int x, int y) {
             // The strict bounds keep the ring off the raster's border: dx reaches at most 126
             // either way, so ink spans columns 2 to 254 of 257.
             const int dx = x - 128, dy = y - 127, d = dx * dx + dy * dy;
             return d < 127 * 127 && d > 100 * 100;
         },
         true},
        {"single texels right by block edges", 200, 200,
         [](int x, int y) { return (x == 32 && y == 31) || (x == 63 && y == 64) || (x == 199 && y == 199); },
         true},
        {"an odd-sized L", 211, 197, [](int x, int y) { return x < 24 || y > 170; }, true},
        {"ink everywhere", 240, 200, [](int x, int y) { return (x + y) % 7 != 0; }, false},
        {"nothing at all", 200, 200, [](int, int) { return false; }, false},
    };
    const int padding = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PixelBuffer raster = Raster(c.w, c.h, c.inked);
        const std::vector<RectI> pieces = baker::CutIntoPieces(raster, padding);
        // An empty list means the part stays whole, which is expected both for full ink and for
        // none. The checks below need pieces, so such cases end here.
        EXPECT_EQ(!pieces.empty(), c.cut);
        if (pieces.empty())
            continue;
        long area = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const RectI& p = pieces[i];
            area += baker::PackedArea(p.w, p.h, padding);
            EXPECT_TRUE(p.w > 0 && p.h > 0 && p.x >= 0 && p.y >= 0 && p.x + p.w <= c.w && p.y + p.h <= c.h);
            EXPECT_TRUE(p.x % 2 == 0 && p.y % 2 == 0) << "piece " << i << " at " << p.x << ", " << p.y;
            // An odd size is allowed only where the piece ends at the raster's own edge: in the
            // 211-wide L, a piece at x 180 may be 31 wide.
            EXPECT_TRUE(p.w % 2 == 0 || p.x + p.w == c.w) << "piece " << i;
            EXPECT_TRUE(p.h % 2 == 0 || p.y + p.h == c.h) << "piece " << i;
            for (size_t j = i + 1; j < pieces.size(); ++j) {
                const RectI o = RectI::Intersect(p, pieces[j]);
                EXPECT_TRUE(o.w == 0 || o.h == 0) << "pieces " << i << " and " << j << " overlap";
            }
        }
        // Both sides are measured with padding, and the pieces together must save more than a
        // tenth of the uncut part's area.
        EXPECT_LT(area, 0.9 * baker::PackedArea(c.w, c.h, padding));
        // A texel within two of ink is read when filtering next to that ink (two: on a half-size page).
        int lost = 0;
        // Brute force over the whole raster, independent of how the cutter works. The lone texel
        // at (32, 31) requires columns 30 to 34 and rows 29 to 33 to be covered; the one at (199,
        // 199) needs only 197 to 199 each way, as the window is clipped.
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                bool near = false;
                for (int dy = -2; dy <= 2 && !near; ++dy) {
                    for (int dx = -2; dx <= 2 && !near; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // The bounds come first so that At is never called outside the raster.
                        near = nx >= 0 && ny >= 0 && nx < c.w && ny < c.h && raster.At(nx, ny)[3] > 0;
                    }
                }
                lost += near && !Inside(pieces, x, y);
            }
        }
        EXPECT_EQ(lost, 0);
    }
}

}  // namespace
