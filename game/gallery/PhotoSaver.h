// Writes photos off the main thread: the frame that takes a photo only reads
// its pixels back; encoding to PNG (24-bit, fast level) and handing the bytes
// to the album run on one worker thread, one photo at a time in order. The
// outcome comes back on the main thread through the engine's main-thread
// queue, so game code never runs on the worker.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/Png.h"
#include "engine/render/RenderDevice.h"

namespace engine {
class Platform;
}

class PhotoSaver {
public:
    static constexpr int COMPRESSION_LEVEL = 1;

    struct Result {
        std::string fileName;                  // as asked
        std::optional<std::string> savedPath;  // where the album put it; nullopt when it failed
        size_t pngBytes = 0;
    };
    using Done = std::function<void(const Result&)>;
    // Runs on the worker before each photo; tests hold the worker there.
    using Hook = std::function<void(const std::string& fileName)>;

    explicit PhotoSaver(Hook beforeEach = {});
    // Finishes the photos already handed over.
    ~PhotoSaver();
    PhotoSaver(const PhotoSaver&) = delete;
    PhotoSaver& operator=(const PhotoSaver&) = delete;

    // Queues a photo for `platform`'s album, carrying `notes` as text chunks. `done` runs later on the
    // main thread unless this saver is gone by then. A missing platform fails the photo.
    void Save(engine::PixelBuffer pixels, std::string fileName, std::string albumName,
              engine::Platform* platform, Done done, std::vector<engine::PngNote> notes = {});
    // Photos queued or being written.
    int Pending() const;
    // Waits until every queued photo is written (tests; going to the background).
    void WaitIdle();

private:
    struct Job {
        engine::PixelBuffer pixels;
        std::string fileName;
        std::string albumName;
        engine::Platform* platform = nullptr;
        Done done;
        std::vector<engine::PngNote> notes;
    };

    void WorkerLoop();

    Hook _beforeEach;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _queue;  // guarded by _mutex
    int _pending = 0;        // guarded by _mutex
    bool _stop = false;      // guarded by _mutex
    // Completions posted to the main thread hold a weak pointer: they do nothing once the saver is gone.
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    std::thread _worker;
};
