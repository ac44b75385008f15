// Pictures made at run time (labels) share a few textures of a device, its
// label pages, instead of one texture each, so the labels of a screen reach
// the device as one draw. A page is cut into shelves, rows of one height
// class; a picture takes a cell on a shelf with a transparent gutter around
// it (scaled draws sample a texel past the edge) and gives it back when it
// goes or changes; an empty shelf gives its rows back to the page and an empty
// page is released, so the pages hold what the labels hold now, never more.
#pragma once

#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

namespace engine {

class LabelPage;

// A picture's cell on a label page; given back when destroyed or replaced.
class LabelSlot {
public:
    LabelSlot() = default;
    ~LabelSlot();
    LabelSlot(LabelSlot&& other) noexcept;
    LabelSlot& operator=(LabelSlot&& other) noexcept;
    LabelSlot(const LabelSlot&) = delete;
    LabelSlot& operator=(const LabelSlot&) = delete;

    explicit operator bool() const { return _page != nullptr; }
    Texture* GetTexture() const;
    // The picture's pixels on the page, the gutter left out.
    const RectI& Region() const { return _region; }

private:
    friend class LabelPages;
    void Reset();

    std::shared_ptr<LabelPage> _page;
    RectI _cell{};
    RectI _region{};
};

class LabelPages {
public:
    // Wide enough for a wrapped paragraph across a phone's canvas; 2 MiB a page.
    static constexpr int kPageWidth = 1024;
    static constexpr int kPageHeight = 512;
    // On an output at most kNarrowOutputWidth pixels wide (a phone drawn at half scale or less) labels are
    // rasterised that small too: pages half as wide hold the same shelves in half the memory, and the
    // rare label wider than that keeps a texture of its own.
    static constexpr int kNarrowPageWidth = 512;
    static constexpr int kNarrowOutputWidth = 600;
    static constexpr int kGutter = 1;
    // Shelves are this many pixels apart in height: a label wastes less than that much of its row.
    static constexpr int kHeightStep = 8;
    // A label may sit on a shelf up to this many steps taller than its own height class.
    static constexpr int kTallerShelves = 2;

    // Puts the pixels on one of the pages of the device `device` draws on, uploaded through `device` so
    // that draws it holds back go out first. Empty when the picture is larger than a page can sensibly
    // hold (over the page's width or half its height): such a picture keeps a texture of its own.
    // New pages take the width the device's output asks for (PageWidth).
    static LabelSlot Place(RenderDevice& device, const PixelBuffer& pixels, const std::string& name);
    // Pages the device `device` draws on holds now.
    static int PageCount(const RenderDevice& device);
    // The width of a new page for the device `device` draws on.
    static int PageWidth(const RenderDevice& device);
};

}  // namespace engine
