/*
 * Places rectangles on atlas pages with stb_rect_pack, whose implementation is compiled here
 * through the macro. One helper packs a list into a page of given size, and another calls it over
 * many widths to find a small page that holds the whole list. PackItems keeps all sprites of an
 * item on one page and merges items while the page area stays within a bound; PackSprites fills
 * full pages in turn and shrinks the last. Both refer to sprites by their index in `sizes`, and on
 * failure return nothing and put an offending index in `tooLarge`, which must not be null.
 */
#define STB_RECT_PACK_IMPLEMENTATION
#include "AtlasPacker.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <map>

namespace baker {
namespace {

// Packs `ids` into one page of width x height; returns the ids that fit.
std::vector<int> PackOnePage(const std::vector<PackSize>& sizes, const std::vector<int>& ids, int width,
                             int height, int padding, std::vector<int>& xs, std::vector<int>& ys) {
    // One node per pixel of width lets stb place at exact widths; with fewer it may round them up
    // or run out of nodes.
    std::vector<stbrp_node> nodes(static_cast<size_t>(width));
    stbrp_context context;
    stbrp_init_target(&context, width, height, nodes.data(), static_cast<int>(nodes.size()));
    std::vector<stbrp_rect> rects(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        rects[i].id = ids[i];
        // Padding goes on both sides: a 30x20 sprite with padding 2 asks for 34x24.
        rects[i].w = sizes[ids[i]].width + 2 * padding;
        rects[i].h = sizes[ids[i]].height + 2 * padding;
    }
    stbrp_pack_rects(&context, rects.data(), static_cast<int>(rects.size()));
    std::vector<int> placed;
    for (const stbrp_rect& r : rects) {
        if (!r.was_packed)
            continue;
        // Stored positions point at the sprite itself, inside its padding. The arrays are indexed
        // by sprite id, not by place in `ids`, so they need room for every sprite.
        xs[r.id] = r.x + padding;
        ys[r.id] = r.y + padding;
        placed.push_back(r.id);
    }
    // PackSprites hands this list to std::set_difference, which needs ascending order.
    std::sort(placed.begin(), placed.end());
    return placed;
}

// The smallest page (sides multiples of 4, at most pageSize) that holds all of `ids`; false when none
// does. Fills xs and ys for the ids.
bool TightPage(const std::vector<PackSize>& sizes, const std::vector<int>& ids, int pageSize, int padding,
               int& width, int& height, std::vector<int>& xs, std::vector<int>& ys) {
    // Rounds up to a multiple of 4: 33 becomes 36, and 36 stays.
    auto up4 = [](int v) { return (v + 3) / 4 * 4; };
    int widest = 0, tallest = 0;
    long area = 0;
    for (int id : ids) {
        widest = std::max(widest, sizes[id].width + 2 * padding);
        tallest = std::max(tallest, sizes[id].height + 2 * padding);
        area += static_cast<long>(sizes[id].width + 2 * padding) * (sizes[id].height + 2 * padding);
    }
    long best = -1;
    std::vector<int> tx(xs.size()), ty(ys.size());
    // When the widest padded sprite rounds up past pageSize the loop never runs, and the result is
    // false.
    for (int w = up4(widest); w <= pageSize; w += 4) {
        // No page this wide can beat the best: it is at least this wide and as tall as the tallest.
        if (best >= 0 && static_cast<long>(w) * up4(tallest) >= best)
            break;
        // A lower bound on the height: a padded area of 1000 at width 32 needs at least 32 rows.
        // It saves a packing run when even that could not beat the best page.
        const long minHeight = std::max<long>(tallest, (area + w - 1) / w);
        if (best >= 0 && w * minHeight >= best)
            continue;
        // Packs against the full height first; the rows really used are measured below and the
        // rest is cut off.
        std::vector<int> placed = PackOnePage(sizes, ids, w, pageSize, padding, tx, ty);
        if (placed.size() != ids.size())
            continue;
        int used = 0;
        for (int id : ids)
            used = std::max(used, ty[id] + sizes[id].height + padding);
        // An equal area does not replace the best, so the narrower page wins a tie.
        const int h = up4(used);
        if (h > pageSize || (best >= 0 && static_cast<long>(w) * h >= best))
            continue;
        best = static_cast<long>(w) * h;
        width = w;
        height = h;
        // Copied only for a new best, since later widths overwrite the scratch positions even when
        // they lose.
        for (int id : ids) {
            xs[id] = tx[id];
            ys[id] = ty[id];
        }
    }
    return best >= 0;
}

}  // namespace

// Works in two phases: each item is packed alone, which proves it fits and sets the area bound,
// then items are merged from largest to smallest. `item` gives the item key of each entry in
// `sizes` and must be at least as long.
std::optional<PackLayout> PackItems(const std::vector<PackSize>& sizes, const std::vector<int>& item,
                                    int pageSize, int padding, long minPageArea, int* tooLarge) {
    const int count = static_cast<int>(sizes.size());
    PackLayout layout;
    layout.page.assign(count, -1);
    layout.x.assign(count, 0);
    layout.y.assign(count, 0);
    std::map<int, std::vector<int>> byItem;
    for (int i = 0; i < count; ++i) {
        if (sizes[i].width <= 0 || sizes[i].height <= 0) {
            *tooLarge = i;
            return std::nullopt;
        }
        byItem[item[i]].push_back(i);
    }
    struct Page {
        std::vector<int> ids;
        int width = 0, height = 0;
        std::vector<int> xs, ys;
    };
    // Each item alone first: its own smallest page, and the largest of those bounds every page.
    std::vector<Page> alone;
    // The bound is the larger of minPageArea and the largest lone page. Lone pages of 64x64 and
    // 32x32 with a minimum of 0 give 4096; a minimum of 16384 would let them share up to that
    // area.
    long cap = minPageArea;
    for (auto& [key, ids] : byItem) {
        Page p;
        p.ids = ids;
        p.xs.assign(count, 0);
        p.ys.assign(count, 0);
        // The whole item failed to fit, so its first sprite stands for it.
        if (!TightPage(sizes, ids, pageSize, padding, p.width, p.height, p.xs, p.ys)) {
            *tooLarge = ids.front();
            return std::nullopt;
        }
        cap = std::max(cap, static_cast<long>(p.width) * p.height);
        alone.push_back(std::move(p));
    }
    // Stable, so items of equal area stay in key order.
    std::stable_sort(alone.begin(), alone.end(), [](const Page& a, const Page& b) {
        return static_cast<long>(a.width) * a.height > static_cast<long>(b.width) * b.height;
    });
    // Largest first; an item joins the newest page (the one of the smallest items so far) that still
    // keeps to the bound with it, so small items gather with small ones.
    std::vector<Page> pages;
    for (Page& candidate : alone) {
        bool joined = false;
        for (auto it = pages.rbegin(); it != pages.rend(); ++it) {
            Page& p = *it;
            // Joining packs the whole page anew, which may move sprites already on it. The
            // existing page is replaced only once the merged one fits the bound.
            Page merged;
            merged.ids = p.ids;
            merged.ids.insert(merged.ids.end(), candidate.ids.begin(), candidate.ids.end());
            std::sort(merged.ids.begin(), merged.ids.end());
            merged.xs.assign(count, 0);
            merged.ys.assign(count, 0);
            if (TightPage(sizes, merged.ids, pageSize, padding, merged.width, merged.height, merged.xs,
                          merged.ys) &&
                static_cast<long>(merged.width) * merged.height <= cap) {
                p = std::move(merged);
                joined = true;
                break;
            }
        }
        // Moved only after every page has refused it; the new page keeps the positions from
        // packing the item alone.
        if (!joined)
            pages.push_back(std::move(candidate));
    }
    for (Page& p : pages) {
        const int index = static_cast<int>(layout.pages.size());
        for (int id : p.ids) {
            layout.page[id] = index;
            layout.x[id] = p.xs[id];
            layout.y[id] = p.ys[id];
        }
        layout.pages.push_back(PackedPage{p.width, p.height, p.ids});
    }
    return layout;
}

std::optional<PackLayout> PackSprites(const std::vector<PackSize>& sizes, int pageSize, int padding,
                                      int* tooLarge) {
    PackLayout layout;
    const int count = static_cast<int>(sizes.size());
    layout.page.assign(count, -1);
    layout.x.assign(count, 0);
    layout.y.assign(count, 0);
    std::vector<int> remaining;
    for (int i = 0; i < count; ++i) {
        // Every sprite must fit an empty page with its padding; otherwise a round below could
        // place nothing and the loop would not end.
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
            // Last page: the smallest that takes all of it, so a group costs about its own pixels.
            std::vector<int> tx(count), ty(count);
            int w = 0, h = 0;
            // Only multiples of 4 are tried, so this can fail when pageSize is not one; the full
            // page and its positions then stand.
            if (TightPage(sizes, remaining, pageSize, padding, w, h, tx, ty)) {
                width = w;
                height = h;
                // Positions must change together with the size, as the old ones may lie outside
                // the smaller page.
                xs.swap(tx);
                ys.swap(ty);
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
        // Both lists are ascending: {0,1,2,3} less {0,2} leaves {1,3} for the next page.
        std::set_difference(remaining.begin(), remaining.end(), placed.begin(), placed.end(),
                            std::back_inserter(rest));
        remaining.swap(rest);
    }
    return layout;
}

}  // namespace baker
