/*
 * Searches for a cheap way to store a raster as rectangles, judging cost by padded page area.
 * CutIntoPieces builds one prefix-sum table of ink, has Cut sweep the raster top to bottom at nine
 * pairs of band and block size, and keeps the smallest total. The table turns an ink test into
 * four lookups, so the sweeps need not rescan texels. An empty result tells the caller to keep the
 * raster whole.
 */
#include "PieceCutter.h"

#include <algorithm>

namespace baker {

namespace {

// Rounds a size up to even: 5 becomes 6, 6 stays 6.
int Even(int v) {
    return (v + 1) & ~1;
}

// Counts of inked texels (alpha above 0) over any rectangle, clamped to the raster.
class InkTable {
public:
    // Entry (x, y) counts the ink left of x and above y. The extra zero row and column let the
    // sums start at the raster's edge without a special case.
    explicit InkTable(const engine::PixelBuffer& image)
        : _w(image.width), _h(image.height), _sum(static_cast<size_t>(_w + 1) * (_h + 1), 0) {
        for (int y = 0; y < _h; ++y) {
            for (int x = 0; x < _w; ++x)
                At(x + 1, y + 1) = At(x, y + 1) + At(x + 1, y) - At(x, y) + (image.At(x, y)[3] > 0 ? 1 : 0);
        }
    }
    bool Inked(int x0, int y0, int x1, int y1) const {
        x0 = std::clamp(x0, 0, _w);
        x1 = std::clamp(x1, 0, _w);
        y0 = std::clamp(y0, 0, _h);
        y1 = std::clamp(y1, 0, _h);
        if (x1 <= x0 || y1 <= y0)
            return false;
        return Get(x1, y1) - Get(x0, y1) - Get(x1, y0) + Get(x0, y0) > 0;
    }

private:
    long& At(int x, int y) { return _sum[static_cast<size_t>(y) * (_w + 1) + x]; }
    long Get(int x, int y) const { return _sum[static_cast<size_t>(y) * (_w + 1) + x]; }
    int _w, _h;
    std::vector<long> _sum;
};

std::vector<engine::RectI> Cut(const engine::PixelBuffer& image, const InkTable& ink, int band, int block,
                               int reach) {
    std::vector<engine::RectI> pieces;
    std::vector<size_t> above;  // pieces ending at this band's top
    for (int y0 = 0; y0 < image.height; y0 += band) {
        const int y1 = std::min(image.height, y0 + band);
        std::vector<size_t> here;
        for (int x0 = 0; x0 < image.width;) {
            const int end = std::min(image.width, x0 + block);
            if (!ink.Inked(x0 - reach, y0 - reach, end + reach, y1 + reach)) {
                x0 = end;
                continue;
            }
            int x1 = end;
            // Grows the run block by block under the same reach test, so neighbouring blocks share
            // one piece and pay for padding once.
            while (x1 < image.width &&
                   ink.Inked(x1 - reach, y0 - reach, std::min(image.width, x1 + block) + reach, y1 + reach))
                x1 = std::min(image.width, x1 + block);
            // A run over the very columns of one above it continues that piece.
            auto same = std::find_if(above.begin(), above.end(),
                                     [&](size_t i) { return pieces[i].x == x0 && pieces[i].w == x1 - x0; });
            if (same != above.end()) {
                // The matched piece ends at y0, so moving its bottom to y1 leaves no gap: top 16
                // and y1 48 give height 32.
                pieces[*same].h = y1 - pieces[*same].y;
                here.push_back(*same);
            } else {
                pieces.push_back(engine::RectI{x0, y0, x1 - x0, y1 - y0});
                here.push_back(pieces.size() - 1);
            }
            x0 = x1;
        }
        above.swap(here);
    }
    return pieces;
}

}  // namespace

long PackedArea(int w, int h, int padding) {
    return static_cast<long>(Even(w) + 2 * padding) * (Even(h) + 2 * padding);
}

std::vector<engine::RectI> CutIntoPieces(const engine::PixelBuffer& image, int padding,
                                         const CutOptions& options) {
    if (image.Empty())
        return {};
    const InkTable ink(image);
    const long whole = PackedArea(image.width, image.height, padding);
    std::vector<engine::RectI> best;
    // The bar a cut must beat: with whole 1000 and worthIt 0.9 its area must be under 900. A tie
    // keeps the earlier choice.
    long bestArea = static_cast<long>(options.worthIt * static_cast<double>(whole));
    for (int band : {16, 32, 64}) {
        for (int block : {16, 32, 64}) {
            std::vector<engine::RectI> pieces = Cut(image, ink, band, block, options.reach);
            long area = 0;
            for (const engine::RectI& p : pieces)
                area += PackedArea(p.w, p.h, padding);
            if (area < bestArea) {
                bestArea = area;
                best = std::move(pieces);
            }
        }
    }
    return best;
}

}  // namespace baker
