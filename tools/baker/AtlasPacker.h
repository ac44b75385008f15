// Places sprites on atlas pages with stb_rect_pack. Every sprite keeps
// `padding` free pixels on each side for its extruded edge, so neighbours
// never bleed into each other under filtering. A group's last page shrinks
// to the smallest size, in multiples of 4 pixels, that still holds what is left.
#pragma once

#include <optional>
#include <vector>

namespace baker {

struct PackSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

struct PackedPage {
    int width = 0;
    int height = 0;
    std::vector<int> sprites;  // indexes into the input, in input order
};

struct PackLayout {
    std::vector<PackedPage> pages;
    std::vector<int> page;  // per input sprite: its page
    std::vector<int> x, y;  // per input sprite: top-left of its pixels on the page (y-down)
};

// nullopt, with *tooLarge set to its index, when a sprite cannot fit on an empty page.
std::optional<PackLayout> PackSprites(const std::vector<PackSize>& sizes, int pageSize, int padding,
                                      int* tooLarge);

// Pages of whole items (item[i]: the item sprite i belongs to), for art shown an item at a time: every
// item's sprites share one page, and a page holds other items only while it stays no larger than the
// smallest page of the group's largest item (or minPageArea pixels, for groups of tiny items). Pages
// take the smallest size, in multiples of 4 pixels, that holds them, so showing an item costs about its
// own pixels. Pages come largest item first.
std::optional<PackLayout> PackItems(const std::vector<PackSize>& sizes, const std::vector<int>& item,
                                    int pageSize, int padding, long minPageArea, int* tooLarge);

}  // namespace baker
