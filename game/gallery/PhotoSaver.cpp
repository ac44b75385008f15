/*
 * Runs a single-consumer job queue: Save pushes a job and wakes the worker, which encodes it,
 * hands it to the platform and posts the outcome to the main thread. One mutex guards the queue,
 * the pending count and the stop flag, and is released while a photo is processed.
 */
#include "game/gallery/PhotoSaver.h"

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/render/Png.h"

namespace {
constexpr const char* kTag = "PhotoSaver";
}

PhotoSaver::PhotoSaver(Hook beforeEach) : _beforeEach(std::move(beforeEach)) {
    // Started in the body, once the mutex, conditions and queue that WorkerLoop uses have been
    // constructed.
    _worker = std::thread(&PhotoSaver::WorkerLoop, this);
}

PhotoSaver::~PhotoSaver() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    // The join must finish before the members go, since the worker uses them until it leaves its
    // loop.
    _worker.join();
}

void PhotoSaver::Save(engine::PixelBuffer pixels, std::string fileName, std::string albumName,
                      engine::Platform* platform, Done done, std::vector<engine::PngNote> notes) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back({std::move(pixels), std::move(fileName), std::move(albumName), platform,
                          std::move(done), std::move(notes)});
        // Counts the job until it is written, not just until it is dequeued, so WaitIdle does not
        // return while the last photo is still being saved.
        ++_pending;
    }
    _wake.notify_one();
}

int PhotoSaver::Pending() const {
    std::lock_guard lock(_mutex);
    return _pending;
}

void PhotoSaver::WaitIdle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [&] { return _pending == 0; });
}

void PhotoSaver::WorkerLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        // Stop alone does not end the loop: with 2 jobs queued at shutdown, both are processed
        // before the empty queue breaks it.
        _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
        if (_queue.empty())
            break;  // stopping with nothing left
        Job job = std::move(_queue.front());
        _queue.pop_front();
        lock.unlock();

        if (_beforeEach)
            _beforeEach(job.fileName);
        Result result;
        result.fileName = job.fileName;
        std::vector<uint8_t> png = engine::EncodePngRgb(job.pixels, COMPRESSION_LEVEL, job.notes);
        job.pixels = {};  // a full-screen photo is several megabytes: let it go before the write
        result.pngBytes = png.size();
        if (png.empty()) {
            LOG_ERROR(kTag, "photo '%s' not saved: it could not be encoded", job.fileName.c_str());
        } else if (!job.platform) {
            LOG_ERROR(kTag, "photo '%s' not saved: no platform to hand it to", job.fileName.c_str());
        } else {
            // Called on the worker through a raw pointer, so the platform must outlive the queued
            // job.
            result.savedPath = job.platform->SavePhoto(png, job.fileName, job.albumName);
        }
        if (job.done) {
            std::weak_ptr<int> life = _life;
            engine::MainThread::Post([life, done = std::move(job.done), result] {
                if (life.lock())
                    done(result);
            });
        }

        lock.lock();
        --_pending;
        if (_pending == 0)
            _idle.notify_all();
    }
}
