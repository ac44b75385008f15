#include "engine/render/LabelPages.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace engine {

// Spans are kept sorted and never touching: freeing merges with both neighbours.
struct Span {
    int at = 0;
    int size = 0;
};

namespace {

void GiveBack(std::vector<Span>& spans, Span span) {
    auto it = std::lower_bound(spans.begin(), spans.end(), span.at,
                               [](const Span& s, int at) { return s.at < at; });
    it = spans.insert(it, span);
    if (it + 1 != spans.end() && it->at + it->size == (it + 1)->at) {
        it->size += (it + 1)->size;
        spans.erase(it + 1);
    }
    if (it != spans.begin() && (it - 1)->at + (it - 1)->size == it->at) {
        (it - 1)->size += it->size;
        spans.erase(it);
    }
}

// The first span of at least `size`, cut from its start.
std::optional<int> Take(std::vector<Span>& spans, int size) {
    for (auto it = spans.begin(); it != spans.end(); ++it) {
        if (it->size < size)
            continue;
        const int at = it->at;
        it->at += size;
        it->size -= size;
        if (it->size == 0)
            spans.erase(it);
        return at;
    }
    return std::nullopt;
}

}  // namespace

class LabelPage {
public:
    LabelPage(TexturePtr texture, int number) : _texture(std::move(texture)), _number(number) {
        _rows.push_back({0, _texture->Height()});
    }

    Texture* GetTexture() const { return _texture.get(); }
    int Number() const { return _number; }

    std::optional<RectI> Allocate(int w, int h) {
        // A page made for a wider output may outlive a resize, and the other way round.
        if (w > _texture->Width())
            return std::nullopt;
        const int height =
            (h + LabelPages::kHeightStep - 1) / LabelPages::kHeightStep * LabelPages::kHeightStep;
        // A shelf of the label's own height class first, then one a little taller, before a new shelf: a
        // screen's labels come in many heights, and a shelf for each would leave most rows empty.
        for (int taller = 0; taller <= LabelPages::kTallerShelves; ++taller) {
            for (Shelf& shelf : _shelves) {
                if (shelf.height != height + taller * LabelPages::kHeightStep)
                    continue;
                if (std::optional<int> x = Take(shelf.free, w)) {
                    ++shelf.used;
                    return RectI{*x, shelf.y, w, h};
                }
            }
        }
        std::optional<int> y = Take(_rows, height);
        if (!y)
            return std::nullopt;
        Shelf shelf{*y, height, {{w, _texture->Width() - w}}, 1};
        if (shelf.free.front().size == 0)
            shelf.free.clear();
        _shelves.insert(std::lower_bound(_shelves.begin(), _shelves.end(), *y,
                                         [](const Shelf& s, int at) { return s.y < at; }),
                        std::move(shelf));
        return RectI{0, *y, w, h};
    }

    void Free(const RectI& cell) {
        auto it =
            std::find_if(_shelves.begin(), _shelves.end(), [&](const Shelf& s) { return s.y == cell.y; });
        if (it == _shelves.end())
            return;
        GiveBack(it->free, {cell.x, cell.w});
        if (--it->used == 0) {
            GiveBack(_rows, {it->y, it->height});
            _shelves.erase(it);
        }
    }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        std::vector<Span> free;  // along x
        int used = 0;
    };

    TexturePtr _texture;
    int _number;
    std::vector<Shelf> _shelves;  // by y
    std::vector<Span> _rows;      // rows no shelf holds, along y
};

namespace {

using PageList = std::vector<std::weak_ptr<LabelPage>>;

// The pages of each device, known by the device that owns their textures. A device's entry goes with its
// last page, so a later device at the same address starts with none.
std::unordered_map<const RenderDevice*, PageList>& Registry() {
    static std::unordered_map<const RenderDevice*, PageList> registry;
    return registry;
}

PageList* Live(const RenderDevice& backing) {
    auto it = Registry().find(&backing);
    if (it == Registry().end())
        return nullptr;
    std::erase_if(it->second, [](const std::weak_ptr<LabelPage>& p) { return p.expired(); });
    if (it->second.empty()) {
        Registry().erase(it);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

LabelSlot::~LabelSlot() {
    Reset();
}

LabelSlot::LabelSlot(LabelSlot&& other) noexcept
    : _page(std::move(other._page)), _cell(other._cell), _region(other._region) {
    other._page.reset();
}

LabelSlot& LabelSlot::operator=(LabelSlot&& other) noexcept {
    if (this != &other) {
        Reset();
        _page = std::move(other._page);
        _cell = other._cell;
        _region = other._region;
        other._page.reset();
    }
    return *this;
}

void LabelSlot::Reset() {
    if (_page)
        _page->Free(_cell);
    _page.reset();
}

Texture* LabelSlot::GetTexture() const {
    return _page ? _page->GetTexture() : nullptr;
}

LabelSlot LabelPages::Place(RenderDevice& device, const PixelBuffer& pixels, const std::string& name) {
    const int w = pixels.width + 2 * kGutter, h = pixels.height + 2 * kGutter;
    const RenderDevice& backing = device.Backing();
    const int pageWidth = PageWidth(backing);
    if (pixels.Empty() || w > pageWidth || h > kPageHeight / 2)
        return {};
    std::shared_ptr<LabelPage> page;
    std::optional<RectI> cell;
    if (PageList* pages = Live(backing)) {
        for (const auto& weak : *pages) {
            page = weak.lock();
            if ((cell = page->Allocate(w, h)))
                break;
        }
    }
    if (!cell) {
        // The lowest number no live page has, so a run's page names do not depend on what ran before it.
        PageList* pages = Live(backing);
        std::vector<int> taken;
        for (const auto& weak : pages ? *pages : PageList{})
            taken.push_back(weak.lock()->Number());
        int number = 0;
        while (std::find(taken.begin(), taken.end(), number) != taken.end())
            ++number;
        PixelBuffer clear;
        clear.width = pageWidth;
        clear.height = kPageHeight;
        clear.rgba.assign(static_cast<size_t>(pageWidth) * kPageHeight * 4, 0);
        TexturePtr texture = device.CreateTexture(clear, "labels:" + std::to_string(number));
        if (!texture)
            return {};
        page = std::make_shared<LabelPage>(std::move(texture), number);
        cell = page->Allocate(w, h);
        Registry()[&backing].push_back(page);
    }
    // The whole cell goes up, gutter included, so nothing of an earlier label stays around this one.
    PixelBuffer framed;
    framed.width = w;
    framed.height = h;
    framed.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    for (int y = 0; y < pixels.height; ++y)
        std::copy(pixels.At(0, y), pixels.At(0, y) + static_cast<size_t>(pixels.width) * 4,
                  framed.At(kGutter, y + kGutter));
    device.UpdateTextureRect(*page->GetTexture(), *cell, framed, name);
    LabelSlot slot;
    slot._page = std::move(page);
    slot._cell = *cell;
    slot._region = RectI{cell->x + kGutter, cell->y + kGutter, pixels.width, pixels.height};
    return slot;
}

int LabelPages::PageWidth(const RenderDevice& device) {
    return device.Backing().OutputWidth() <= kNarrowOutputWidth ? kNarrowPageWidth : kPageWidth;
}

int LabelPages::PageCount(const RenderDevice& device) {
    const PageList* pages = Live(device.Backing());
    return pages ? static_cast<int>(pages->size()) : 0;
}

}  // namespace engine
