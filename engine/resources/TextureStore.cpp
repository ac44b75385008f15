#include "engine/resources/TextureStore.h"

#include <algorithm>

#include "engine/core/HeapRelease.h"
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
    _pool.reset();  // workers stop before the pages they decode into go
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

void TextureStore::SetHalfSizePictures(std::vector<std::string> prefixes) {
    _halfSizePrefixes = std::move(prefixes);
}

int TextureStore::LevelFor(const TexturePage& page) const {
    if (_halfSizeLevel == 0 || page.WantsWhole())
        return 0;
    for (const std::string& prefix : _halfSizePrefixes) {
        if (page.File().starts_with(prefix))
            return _halfSizeLevel;
    }
    return 0;
}

void TextureStore::RequestWhole(TexturePage& page, const std::string& what, float stretch) {
    // Naming the sprite tells which art is drawn enlarged (a candidate for a bigger bake).
    LOG_INFO(kTag, "'%s' is drawn larger than its reduced pixels ('%s' at %.2fx): decoding it whole",
             page.File().c_str(), what.c_str(), stretch);
    // Asked mid-draw: decoding at once would free the texture the draw is using, so without workers it
    // waits for the frame's end. On its way at the reduced size, it is sent again from Replace.
    if (!_pool)
        _wholeAtEndOfFrame.push_back(&page);
    else if (page.IsResident())
        Load(page);
}

void TextureStore::SetOutputScale(float pixelsPerUnit) {
    const int level = pixelsPerUnit > 0.0f && pixelsPerUnit <= 0.5f ? 1 : 0;
    if (level == _halfSizeLevel)
        return;
    _halfSizeLevel = level;
    for (auto& [file, page] : _pages) {
        // A page on its way comes back at the old size and is sent again from Replace.
        if (page->IsResident() && page->Resident()->Level() != LevelFor(*page))
            Load(*page);
    }
}

void TextureStore::Prefetch(TexturePage& page) {
    if (page.GetState() == TexturePage::State::Absent)
        Request(page);
}

void TextureStore::StartStreaming(int threads, size_t uploadBytesPerFrame) {
    _pool = std::make_unique<WorkerPool>(threads);
    _uploadPerFrame = std::max<size_t>(1, uploadBytesPerFrame);
}

void TextureStore::Request(TexturePage& page) {
    if (page.GetState() != TexturePage::State::Absent)
        return;
    Load(page);
}

void TextureStore::Load(TexturePage& page) {
    page.SetState(TexturePage::State::Loading);
    page.SetLevel(LevelFor(page));
    if (_pool) {
        ++_pending;
        _queued.push_back(&page);
        Dispatch();
        return;
    }
    std::optional<std::vector<uint8_t>> bytes = _reader(page.File());
    std::optional<PixelBuffer> pixels;
    if (bytes)
        pixels = DecodePng(bytes->data(), bytes->size(), page.File(), page.Level());
    Install(page, pixels ? &*pixels : nullptr, page.Level());
}

void TextureStore::Dispatch() {
    while (!_queued.empty() && _inFlight + _uploads.size() < kDecodeAhead) {
        TexturePage& page = *_queued.front();
        _queued.pop_front();
        ++_inFlight;
        _pool->Submit([this, target = &page, file = page.File(), level = page.Level()] {
            std::optional<PixelBuffer> pixels;
            if (std::optional<std::vector<uint8_t>> bytes = _reader(file))
                pixels = DecodePng(bytes->data(), bytes->size(), file, level);
            {
                std::lock_guard<std::mutex> lock(_decodedMutex);
                _decoded.push_back({target, level, std::move(pixels)});
            }
            _decodedReady.notify_all();
        });
    }
}

bool TextureStore::Accept(TexturePage& page, const PixelBuffer* pixels, int level) {
    const int width = ReducedSide(page.Width(), level), height = ReducedSide(page.Height(), level);
    if (pixels && (pixels->width != width || pixels->height != height)) {
        LOG_ERROR(kTag, "'%s' decoded to %dx%d, its header said %dx%d", page.File().c_str(), pixels->width,
                  pixels->height, width, height);
        pixels = nullptr;
    }
    if (!pixels) {
        LOG_ERROR(kTag, "'%s' could not be decoded; its sprites draw as placeholders", page.File().c_str());
        page.SetState(TexturePage::State::Failed);
        return false;
    }
    return true;
}

void TextureStore::Pump() {
    if (!_pool)
        return;
    Upload(_uploadPerFrame);
}

bool TextureStore::DrawnAndLoading() const {
    for (const auto& [file, page] : _pages) {
        if (page->GetState() == TexturePage::State::Loading && page->LastUsed() == _frame)
            return true;
    }
    return false;
}

bool TextureStore::FinishDrawn() {
    if (!_pool || !DrawnAndLoading())
        return false;
    for (;;) {
        Upload(SIZE_MAX);
        if (!DrawnAndLoading())
            return true;
        if (_pool->Threads() == 0) {
            if (!_pool->RunOne())
                return true;  // nothing left to run: what is not here will not come
            continue;
        }
        std::unique_lock<std::mutex> lock(_decodedMutex);
        _decodedReady.wait(lock, [this] { return !_decoded.empty(); });
    }
}

void TextureStore::Collect() {
    std::vector<Decoded> decoded;
    {
        std::lock_guard<std::mutex> lock(_decodedMutex);
        decoded.swap(_decoded);
    }
    _inFlight -= std::min(_inFlight, decoded.size());
    for (Decoded& d : decoded) {
        if (Accept(*d.page, d.pixels ? &*d.pixels : nullptr, d.level))
            _uploads.push_back({d.page, d.level, std::move(*d.pixels), nullptr, 0});
        else
            --_pending;
    }
}

void TextureStore::Upload(size_t bytes) {
    Collect();
    const bool whole = bytes == SIZE_MAX;  // everything now (the first frame, a photo)
    bool sent = false;
    while (!_uploads.empty()) {
        Slicing& u = _uploads.front();
        TexturePage& page = *u.page;
        const size_t rowBytes = static_cast<size_t>(u.pixels.width) * 4;
        const size_t pageBytes = rowBytes * static_cast<size_t>(u.pixels.height);
        // At least a row a frame; past the first upload only what the slice still holds.
        if (sent && bytes < rowBytes)
            break;
        // Making a texture larger than a slice clears all of it (the driver's memory, page faults
        // included), as costly as a slice: that is a frame's work of its own.
        const bool large = pageBytes > _uploadPerFrame;
        if (!u.texture && large && sent && !whole)
            break;
        if (!u.texture) {
            MakeRoom(pageBytes);
            u.texture = _device
                            ? _device->CreateBlankTexture(page.Width(), page.Height(), page.File(), u.level)
                            : std::make_shared<Texture>(nullptr, 0, page.Width(), page.Height(), page.File(),
                                                        u.level);
            if (!u.texture) {
                page.SetState(TexturePage::State::Failed);
                --_pending;
                _uploads.pop_front();
                continue;
            }
            // Counted from its making: the driver holds the memory from now.
            _resident += pageBytes;
            if (large && !whole)
                break;
        }
        const int rows = static_cast<int>(
            std::clamp<size_t>(bytes / rowBytes, 1, static_cast<size_t>(u.pixels.height - u.nextRow)));
        if (_device)
            _device->UpdateTextureRows(*u.texture, u.pixels, u.nextRow, rows);
        u.nextRow += rows;
        bytes -= std::min(bytes, rows * rowBytes);
        sent = true;
        if (u.nextRow < u.pixels.height)
            break;  // the slice is spent
        TexturePtr texture = std::move(u.texture);
        --_pending;
        _uploads.pop_front();
        _resident -= std::min(_resident, pageBytes);  // Replace counts it again
        Replace(page, std::move(texture));
        // The burst is over: its file and pixel buffers are free now.
        if (_pending == 0)
            ReturnFreeHeap();
    }
    Dispatch();
}

void TextureStore::Install(TexturePage& page, const PixelBuffer* pixels, int level) {
    if (!Accept(page, pixels, level))
        return;
    MakeRoom(pixels->rgba.size());
    TexturePtr texture;
    if (!_device) {
        texture = std::make_shared<Texture>(nullptr, 0, page.Width(), page.Height(), page.File(), level);
    } else if (level == 0) {
        texture = _device->CreateTexture(*pixels, page.File());
    } else {
        texture = _device->CreateBlankTexture(page.Width(), page.Height(), page.File(), level);
        if (texture)
            _device->UpdateTextureRows(*texture, *pixels, 0, pixels->height);
    }
    if (!texture) {
        page.SetState(TexturePage::State::Failed);
        return;
    }
    Replace(page, std::move(texture));
}

void TextureStore::Replace(TexturePage& page, TexturePtr texture) {
    _resident -= std::min(_resident, page.ResidentBytes());
    _resident += texture->StoredBytes();
    page.SetTexture(std::move(texture));
    ++_decodes;
    // The output's scale changed while it was on its way.
    if (page.Resident()->Level() != LevelFor(page))
        Load(page);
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
    _resident -= std::min(_resident, page.ResidentBytes());
    page.SetTexture(nullptr);
    ++_evictions;
}

void TextureStore::EndFrame() {
    for (TexturePage* page : _wholeAtEndOfFrame) {
        if (page->IsResident() && page->Resident()->Level() != LevelFor(*page))
            Load(*page);
    }
    _wholeAtEndOfFrame.clear();
    MakeRoom(0);
    if (_releaseAt != 0 && _frame >= _releaseAt) {
        _releaseAt = 0;
        ReleaseUnclaimed();
        ReturnFreeHeap();
    }
    ++_frame;
}

void TextureStore::ReleaseUnclaimedSoon() {
    _releaseAt = _frame + 2;
}

// Ignores the budget: evictable pages go even when everything fits.
void TextureStore::ReleaseUnclaimed() {
    for (auto& [file, page] : _pages) {
        if (Evictable(*page))
            Release(*page);
    }
}

}  // namespace engine
