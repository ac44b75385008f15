// The pages and loose pictures of Resources, and how much of them is in
// memory. A page is decoded the first time it is drawn and stays until the
// resident total passes the budget: then the least recently drawn pages that
// no shown node claims, and that were not drawn this frame or the last, are
// released, oldest first. A released page drawn again is decoded again.
//
// Streaming, pages decode on worker threads and are uploaded on the main
// thread a slice of rows at a time, a few MiB a frame, so no frame pays for a
// whole page; a sprite is drawn from the frame its page is complete.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/WorkerPool.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TexturePage.h"

namespace engine {

class TextureStore : public PageLoader {
public:
    // Reads a file of the asset folder; nullopt when it cannot (already logged).
    using Reader = std::function<std::optional<std::vector<uint8_t>>(const std::string& file)>;

    static constexpr size_t kDefaultBudget = size_t{96} << 20;
    static constexpr size_t kDefaultUploadPerFrame = size_t{2} << 20;
    // Pages decoded or decoding ahead of the uploads: their pixels wait in memory beside the textures, so
    // the workers stay only this far ahead of what the frames take.
    static constexpr size_t kDecodeAhead = 3;

    // device may be null (tools): pages then decode to textures that draw nothing.
    TextureStore(RenderDevice* device, Reader reader);
    ~TextureStore();
    TextureStore(const TextureStore&) = delete;
    TextureStore& operator=(const TextureStore&) = delete;

    // The page of a file, made (absent) on first ask with the size its header gave.
    TexturePagePtr Page(const std::string& file, int width, int height);
    TexturePagePtr Find(const std::string& file) const;

    // Pictures whose file starts with one of `prefixes` are never drawn larger than their own size on
    // the canvas (backdrops, the doll): where the screen shows the canvas at half size or less they
    // decode at half size, which takes a quarter of the memory and filters better than the screen's
    // own minification.
    void SetHalfSizePictures(std::vector<std::string> prefixes);
    // Output pixels per canvas unit. A change re-decodes the pages it concerns at their new size; each
    // draws as it was until that arrives.
    void SetOutputScale(float pixelsPerUnit);
    // Halvings `page` decodes down by now.
    int LevelFor(const TexturePage& page) const;

    size_t Budget() const { return _budget; }
    void SetBudget(size_t bytes);
    size_t ResidentBytes() const { return _resident; }
    // How many pages were decoded and how many released, since the start.
    int Decodes() const { return _decodes; }
    int Evictions() const { return _evictions; }

    // Decodes on `threads` workers from now on (0: the jobs wait until Pool().RunPending(), for tests)
    // and uploads at most `uploadBytesPerFrame` a frame. Until then pages decode when first drawn.
    void StartStreaming(int threads, size_t uploadBytesPerFrame = kDefaultUploadPerFrame);
    bool Streaming() const { return _pool != nullptr; }
    WorkerPool* Pool() { return _pool.get(); }
    // Start of a frame: takes what the workers decoded and uploads the next slice.
    void Pump();
    // Pages asked for and not resident (or failed) yet.
    int Pending() const { return _pending; }
    // Waits for the pages drawn this frame that are still on their way and uploads them whole, so a
    // frame drawn again shows them (the first frame, a photo). True when one was waited for.
    bool FinishDrawn();

    // Starts decoding a page before it is drawn (a screen about to be shown).
    void Prefetch(TexturePage& page);
    // Once a frame is drawn: brings the total back under the budget, then starts the next frame.
    void EndFrame();
    // Releases every page no shown node claims and not drawn this frame or the last.
    void ReleaseUnclaimed();
    // The same, two frames on, once what replaced a screen has drawn (a one-off screen closed for
    // good), and the freed memory goes back to the system.
    void ReleaseUnclaimedSoon();

    void Request(TexturePage& page) override;
    void RequestWhole(TexturePage& page, const std::string& what, float stretch) override;
    uint64_t Frame() const override { return _frame; }

private:
    bool Evictable(const TexturePage& page) const;
    // Releases the oldest evictable pages until `incoming` more bytes fit the budget.
    void MakeRoom(size_t incoming);
    void Release(TexturePage& page);
    // Decodes (or queues) the page at the level it should have now.
    void Load(TexturePage& page);
    void Install(TexturePage& page, const PixelBuffer* pixels, int level);
    // Gives the page its texture in place of the one it had, counting the difference.
    void Replace(TexturePage& page, TexturePtr texture);
    bool Accept(TexturePage& page, const PixelBuffer* pixels, int level);
    // Takes what the workers decoded into the upload queue.
    void Collect();
    // Hands queued pages to the workers while few enough wait in memory.
    void Dispatch();
    void Upload(size_t bytes);
    bool DrawnAndLoading() const;

    struct Decoded {
        TexturePage* page;
        int level;
        std::optional<PixelBuffer> pixels;
    };
    struct Slicing {
        TexturePage* page;
        int level;
        PixelBuffer pixels;  // at the stored size
        TexturePtr texture;
        int nextRow = 0;
    };

    RenderDevice* _device;
    Reader _reader;
    size_t _budget = kDefaultBudget;
    std::vector<std::string> _halfSizePrefixes;
    int _halfSizeLevel = 0;  // 1 while the output shows the canvas at half size or less
    size_t _resident = 0;
    uint64_t _frame = 2;  // pages start as last drawn at 0: old enough to release
    int _decodes = 0;
    int _evictions = 0;
    bool _overBudgetReported = false;
    uint64_t _releaseAt = 0;                                 // frame of a ReleaseUnclaimedSoon, 0 for none
    std::unordered_map<std::string, TexturePagePtr> _pages;  // never erased: workers hold raw pointers
    size_t _uploadPerFrame = kDefaultUploadPerFrame;
    int _pending = 0;
    std::deque<TexturePage*> _queued;  // asked for, not handed to a worker yet
    std::vector<TexturePage*> _wholeAtEndOfFrame;
    size_t _inFlight = 0;  // handed to a worker, not collected yet
    std::mutex _decodedMutex;
    std::condition_variable _decodedReady;
    std::vector<Decoded> _decoded;  // filled by the workers
    std::deque<Slicing> _uploads;
    std::unique_ptr<WorkerPool> _pool;
};

}  // namespace engine
