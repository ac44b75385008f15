/*
 * Checks that PhotoSaver encodes and saves photos on a worker and reports each result through a
 * callback run by draining engine::MainThread. A FakePlatform records the photos that reach it and
 * can be told to fail, and Gate holds the worker so that a test can look at the queue before
 * anything is written. The usual order is Save, WaitIdle, then Drain, and checks between these
 * steps show which side has done what.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/MainThread.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/Png.h"
#include "game/gallery/PhotoSaver.h"

namespace {

engine::PixelBuffer Pixels(int w, int h, uint8_t green) {
    engine::PixelBuffer p;
    p.width = w;
    p.height = h;
    // The cast makes the multiplication run in size_t. A picture of 4 by 3 needs 48 bytes, all
    // zero until the green ones are set.
    p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    // Starts at 1 and steps by 4 to reach the green byte of each RGBA pixel.
    for (size_t i = 1; i < p.rgba.size(); i += 4)
        p.rgba[i] = green;
    return p;
}

// Holds the worker before each photo until released.
class Gate {
public:
    // The hook captures this, so the gate must outlive the saver and is declared before it. The
    // arrival is counted before the wait, which lets WaitForWorker return while the worker is
    // still held.
    PhotoSaver::Hook Hook() {
        return [this](const std::string&) {
            std::unique_lock lock(_mutex);
            ++_arrived;
            // Both sides share one condition variable, so everyone is woken and each waiter tests
            // its own condition again.
            _changed.notify_all();
            _changed.wait(lock, [&] { return _open; });
        };
    }
    void WaitForWorker() {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return _arrived > 0; });
    }
    // The gate stays open afterwards, so later photos pass without stopping.
    void Open() {
        std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _arrived = 0;
    bool _open = false;
};

class PhotoSaverTest : public ::testing::Test {
protected:
    // The main-thread queue is global; clearing it keeps completions of one test out of the next.
    void SetUp() override { engine::MainThread::Clear(); }
    void TearDown() override { engine::MainThread::Clear(); }
    engine::FakePlatform platform;
};

// The photo is encoded and saved off the main thread; the caller hears of it only on the main thread.
TEST_F(PhotoSaverTest, PhotosAreWrittenOnTheWorkerAndReportedOnTheMainThreadInOrder) {
    Gate gate;
    PhotoSaver saver(gate.Hook());
    std::vector<PhotoSaver::Result> results;
    saver.Save(Pixels(4, 3, 200), "PhotoA.png", "Doll Atelier", &platform,
               [&](const PhotoSaver::Result& r) { results.push_back(r); });
    saver.Save(Pixels(2, 2, 10), "PhotoB.png", "Doll Atelier", &platform,
               [&](const PhotoSaver::Result& r) { results.push_back(r); });
    gate.WaitForWorker();
    // The first photo is held in the hook and the second waits behind it, and both count as
    // pending.
    EXPECT_EQ(saver.Pending(), 2);
    EXPECT_TRUE(platform.photos.empty());
    gate.Open();
    saver.WaitIdle();
    EXPECT_TRUE(results.empty()) << "nothing runs on the worker's side";
    EXPECT_EQ(engine::MainThread::Drain(), 2);

    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].fileName, "PhotoA.png");
    EXPECT_EQ(results[1].fileName, "PhotoB.png");
    ASSERT_TRUE(results[0].savedPath);
    EXPECT_EQ(*results[0].savedPath, "Doll Atelier/PhotoA.png");
    ASSERT_EQ(platform.photos.size(), 2u);
    EXPECT_EQ(platform.photos[0].albumName, "Doll Atelier");
    auto decoded =
        engine::DecodePng(platform.photos[0].pngBytes.data(), platform.photos[0].pngBytes.size(), "t");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 4);
    EXPECT_EQ(decoded->height, 3);
    // Index 1 is the green byte of the first pixel, so 200 shows that the picture itself survived
    // encoding.
    EXPECT_EQ(decoded->rgba[1], 200);
    EXPECT_EQ(results[0].pngBytes, platform.photos[0].pngBytes.size());
}

// Covers a platform that refuses, a picture without pixels and a missing platform; each must still
// produce one callback.
TEST_F(PhotoSaverTest, AFailedWriteOrNothingToWriteIsReportedAsNotSaved) {
    PhotoSaver saver;
    platform.savePhotoSucceeds = false;
    std::vector<PhotoSaver::Result> results;
    auto record = [&](const PhotoSaver::Result& r) { results.push_back(r); };
    saver.Save(Pixels(2, 2, 1), "Full.png", "Album", &platform, record);
    saver.Save(engine::PixelBuffer{}, "Empty.png", "Album", &platform, record);
    saver.Save(Pixels(2, 2, 1), "Nowhere.png", "Album", nullptr, record);
    saver.WaitIdle();
    engine::MainThread::Drain();
    ASSERT_EQ(results.size(), 3u);
    for (const auto& r : results)
        EXPECT_FALSE(r.savedPath) << r.fileName;
    // The fake records the refused attempt too, so the one photo here is Full.png.
    EXPECT_EQ(platform.photos.size(), 1u) << "an empty picture never reaches the album";
}

TEST_F(PhotoSaverTest, ACompletionAfterTheSaverIsGoneDoesNothing) {
    bool called = false;
    {
        PhotoSaver saver;
        saver.Save(Pixels(2, 2, 1), "Late.png", "Album", &platform,
                   [&](const PhotoSaver::Result&) { called = true; });
    }  // the destructor finishes the photo
    // The photo is already written, but its completion has not been drained. Dropping the callback
    // matters because whatever it captured may have gone together with the saver's owner.
    EXPECT_EQ(platform.photos.size(), 1u);
    engine::MainThread::Drain();
    EXPECT_FALSE(called);
}

}  // namespace
