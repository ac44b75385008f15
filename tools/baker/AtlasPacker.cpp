/*
 * Spreads sprite sizes over atlas pages. PackSprites first refuses sizes that could not fit on an
 * empty page, then packs what remains onto a full-size page, round after round, until nothing is
 * left. The round that takes all of the rest also tries smaller pages and keeps the one with the
 * least area. The define compiles the stb implementation into this translation unit, so it has to
 * stand before the include.
 */
#define STB_RECT_PACK_IMPLEMENTATION
#include "AtlasPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>

namespace baker {
namespace {

// Packs `ids` into one page of width x height; returns the ids that fit.
std::vector<int> PackOnePage(const std::vector<PackSize>& sizes, const std::vector<int>& ids, int width,
                             int height, int padding, std::vector<int>& xs, std::vector<int>& ys) {
    // One node per pixel column lets stb work with exact widths; with fewer it may round them up.
    // The context points into this array, so it must outlive the pack call.
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context context;
    stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
    std::vector<stbrp_rect> rects(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        rects[i].id = ids[i];
        rects[i].w = sizes[ids[i]].width + 2 * padding;
        rects[i].h = sizes[ids[i]].height + 2 * padding;
    }
    stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
    std::vector<int> placed;
    for (const stbrp_rect& r : rects) {
        if (!r.was_packed)
            continue;
        // The packed rectangle includes the padding: one at x 10 with padding 2 puts the sprite's
        // own pixels at 12.
        xs[r.id] = r.x + padding;
        ys[r.id] = r.y + padding;
        placed.push_back(r.id);
    }
    // PackSprites passes this list to set_difference, which needs both ranges in ascending order.
    std::sort(placed.begin(), placed.end());
    return placed;
}

}  // namespace

std::optional<PackLayout> PackSprites(const std::vector<PackSize>& sizes, int pageSize, int padding,
                                      int* tooLarge) {
    PackLayout layout;
    const int count = static_cast<int>(sizes.size());
    layout.page.assign(count, -1);
    layout.x.assign(count, 0);
    layout.y.assign(count, 0);
    std::vector<int> remaining;
    for (int i = 0; i < count; ++i) {
        // With padding 2 and a 64 page, a width of 60 just passes and 61 is refused. What passes
        // fits an empty page, so each round below places at least one sprite and the loop ends.
        if (sizes[i].width + 2 * padding > pageSize || sizes[i].height + 2 * padding > pageSize ||
            sizes[i].width <= 0 || sizes[i].height <= 0) {
            *tooLarge = i;
            return std::nullopt;
        }
        remaining.push_back(i);
    }
    while (!remaining.empty()) {
        std::vector<int> xs(count), ys(count);
        std::vector<int> placed = PackOnePage(sizes, remaining, pageSize, pageSize, padding, xs, ys);
        int width = pageSize, height = pageSize;
        if (placed.size() == remaining.size()) {
            // Last page: the smallest power-of-two page that takes all of it.
            long best = static_cast<long>(pageSize) * pageSize;
            for (int w = 64; w <= pageSize; w *= 2) {
                for (int h = 64; h <= pageSize; h *= 2) {
                    long area = static_cast<long>(w) * h;
                    // Equal areas are skipped too, so the first one found wins: 64x128 is tried
                    // before 128x64.
                    if (area >= best)
                        continue;
                    std::vector<int> tx(count), ty(count);
                    if (PackOnePage(sizes, remaining, w, h, padding, tx, ty).size() != remaining.size())
                        continue;
                    best = area;
                    width = w;
                    height = h;
                    // Positions must come from the packing that won, as another page size arranges
                    // the sprites differently.
                    xs.swap(tx);
                    ys.swap(ty);
                }
            }
        }
        PackedPage page;
        page.width = width;
        page.height = height;
        page.sprites = placed;
        const int pageIndex = static_cast<int>(layout.pages.size());
        for (int id : placed) {
            layout.page[id] = pageIndex;
            layout.x[id] = xs[id];
            layout.y[id] = ys[id];
        }
        layout.pages.push_back(std::move(page));
        std::vector<int> rest;
        std::set_difference(remaining.begin(), remaining.end(), placed.begin(), placed.end(),
                            std::back_inserter(rest));
        remaining.swap(rest);
    }
    return layout;
}

}  // namespace baker
