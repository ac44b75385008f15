/*
 * Keeps one shared page per file name and tracks the bytes its texture holds. Request reads and
 * decodes within the call, then Install makes room, creates the texture and adds to _resident;
 * Release is the only place that subtracts. Entries stay in _pages after a release, so later
 * lookups get the same page object.
 */
#include "engine/resources/TextureStore.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Png.h"

namespace engine {
namespace {

constexpr const char* kTag = "Textures";

double MiB(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

}  // namespace

TextureStore::TextureStore(RenderDevice* device, Reader reader)
    : _device(device), _reader(std::move(reader)) {}

TextureStore::~TextureStore() {
    // Sprites may outlive the store (static pools); their pages then stay absent.
    for (auto& [file, page] : _pages)
        page->Detach();
}

TexturePagePtr TextureStore::Page(const std::string& file, int width, int height) {
    auto it = _pages.find(file);
    // A known file keeps its first page; the width and height passed this time are ignored.
    if (it != _pages.end())
        return it->second;
    auto page = std::make_shared<TexturePage>(file, width, height, this);
    _pages.emplace(file, page);
    return page;
}

TexturePagePtr TextureStore::Find(const std::string& file) const {
    auto it = _pages.find(file);
    return it == _pages.end() ? nullptr : it->second;
}

void TextureStore::SetBudget(size_t bytes) {
    // Nothing is released here; a lower budget takes effect at the next MakeRoom, and the
    // over-budget warning may be logged again.
    _budget = bytes;
    _overBudgetReported = false;
}

void TextureStore::Prefetch(TexturePage& page) {
    if (page.GetState() == TexturePage::State::Absent)
        Request(page);
}

void TextureStore::Request(TexturePage& page) {
    if (page.GetState() != TexturePage::State::Absent)
        return;
    // Leaving Absent before the read makes a repeated Request for this page return at once.
    page.SetState(TexturePage::State::Loading);
    std::optional<std::vector<uint8_t>> bytes = _reader(page.File());
    std::optional<PixelBuffer> pixels;
    if (bytes)
        pixels = DecodePng(bytes->data(), bytes->size(), page.File());
    // A failed read and a failed decode both arrive as null and end in Failed, which Request does
    // not retry.
    Install(page, pixels ? &*pixels : nullptr);
}

void TextureStore::Install(TexturePage& page, const PixelBuffer* pixels) {
    if (pixels && (pixels->width != page.Width() || pixels->height != page.Height())) {
        LOG_ERROR(kTag, "'%s' decoded to %dx%d, its header said %dx%d", page.File().c_str(), pixels->width,
                  pixels->height, page.Width(), page.Height());
        pixels = nullptr;
    }
    if (!pixels) {
        LOG_ERROR(kTag, "'%s' could not be decoded; its sprites draw as placeholders", page.File().c_str());
        page.SetState(TexturePage::State::Failed);
        return;
    }
    // Old textures go before the new one is created, so both need not fit at once.
    MakeRoom(page.Bytes());
    TexturePtr texture =
        _device ? _device->CreateTexture(*pixels, page.File())
                : std::make_shared<Texture>(nullptr, 0, pixels->width, pixels->height, page.File());
    if (!texture) {
        page.SetState(TexturePage::State::Failed);
        return;
    }
    page.SetTexture(std::move(texture));
    _resident += page.Bytes();
    ++_decodes;
}

bool TextureStore::Evictable(const TexturePage& page) const {
    // Drawn this frame or the last means on screen, whoever drew it.
    return page.IsResident() && page.Users() == 0 && page.LastUsed() + 1 < _frame;
}

void TextureStore::MakeRoom(size_t incoming) {
    if (_resident + incoming <= _budget)
        return;
    std::vector<TexturePage*> candidates;
    for (auto& [file, page] : _pages) {
        if (Evictable(*page))
            candidates.push_back(page.get());
    }
    std::sort(candidates.begin(), candidates.end(), [](const TexturePage* a, const TexturePage* b) {
        // The file name breaks ties, since the unordered map gives no stable order.
        return a->LastUsed() != b->LastUsed() ? a->LastUsed() < b->LastUsed() : a->File() < b->File();
    });
    for (TexturePage* page : candidates) {
        if (_resident + incoming <= _budget)
            break;
        Release(*page);
    }
    if (_resident + incoming > _budget && !_overBudgetReported) {
        // Everything left is on screen: over budget beats a hole in the picture.
        _overBudgetReported = true;
        LOG_WARN(kTag, "%.1f MiB on screen passes the %.1f MiB budget", MiB(_resident + incoming),
                 MiB(_budget));
    }
}

void TextureStore::Release(TexturePage& page) {
    if (!page.IsResident())
        return;
    // Capped at _resident so the unsigned total cannot wrap below zero.
    _resident -= std::min(_resident, page.Bytes());
    page.SetTexture(nullptr);
    ++_evictions;
}

void TextureStore::EndFrame() {
    // Runs before the increment, so the frame just drawn and the one before it are both still
    // protected.
    MakeRoom(0);
    ++_frame;
}

// Ignores the budget: evictable pages go even when everything fits.
void TextureStore::ReleaseUnclaimed() {
    for (auto& [file, page] : _pages) {
        if (Evictable(*page))
            Release(*page);
    }
}

}  // namespace engine
