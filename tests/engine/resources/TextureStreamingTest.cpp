// Streaming: pages decode on the pool and arrive in row slices over several
// frames; a sprite draws from the frame its page is whole. Most cases run the
// pool with no threads, so the test steps it and nothing depends on timing.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>

#include "TestAssets.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

using testassets::LogCapture;
using testassets::TempFolder;

// Runs texture streaming a frame at a time and checks the outcome on a recording device: which
// textures were drawn, how many rows were uploaded, how many textures are alive. The fixture
// writes two 16 x 16 pictures, and a test calls Stream before its first draw. With no threads, a
// drawn page only queues a decode, which runs when the test steps the pool or FinishDrawn needs
// it; later frames then upload the result in slices. The closing test exercises the worker pool
// alone.
constexpr int kSide = 16;
constexpr size_t kRowBytes = kSide * 4;
constexpr int kSliceRows = 4;

class TextureStreaming : public ::testing::Test {
protected:
    TextureStreaming() {
        assets.WritePngFile("P/A.png", kSide, kSide);
        assets.WritePngFile("P/B.png", kSide, kSide);
        scene.SetCanvasSize({100, 100});
    }
    // The slice size is 4 rows * 64 bytes = 256 bytes, so a 16-row page needs four slices.
    void Stream(int threads) { res.Textures().StartStreaming(threads, kSliceRows * kRowBytes); }
    Image* Show(const std::string& path) {
        auto* image = scene.Root()->Add<Image>(path);
        image->SetSprite(res.LoadSprite(path));
        image->Rect().sizeDelta = {10, 10};
        return image;
    }
    // Leaves out Pump and EndFrame, so a test can call FinishDrawn while the frame is still open.
    // Reset clears the recorded calls but must keep the uploaded row count, which the slice test
    // compares across a frame.
    void Draw() {
        device.Reset();
        DrawContext context(device, scene.CanvasSize(), 1.0f);
        scene.Draw(context);
    }
    // One frame as the app runs it: pump, draw, end. The textures the frame drew.
    std::string Frame() {
        // Pumping before drawing lets the frame that uploads the last slice also draw the page.
        res.Textures().Pump();
        Draw();
        res.Textures().EndFrame();
        return Textures();
    }
    // Joins texture names in draw order. No draws give an empty string, while one placeholder,
    // whose name is empty, gives ";".
    std::string Textures() const {
        std::string drawn;
        for (const RecordingDevice::Call& call : device.Calls())
            drawn += call.texture + ";";
        return drawn;
    }
    bool Resident(const std::string& path) { return res.LoadSprite(path)->page->IsResident(); }

    TempFolder assets{"streaming"};
    RecordingDevice device{100, 100};
    // Holds a pointer to the device, so it is declared after it and destroyed before it.
    Resources res{assets.Str(), &device};
    Scene scene;
};

TEST_F(TextureStreaming, ASpriteIsDrawnFromTheFrameItsLastSliceArrives) {
    Stream(0);
    Show("P/A");
    EXPECT_EQ(Frame(), "") << "asked for, not decoded: nothing drawn, nothing waited for";
    EXPECT_EQ(res.Textures().Pending(), 1);
    EXPECT_EQ(Frame(), "");
    EXPECT_EQ(device.UploadedRows(), 0) << "the workers have not run";

    // Two frames drew A, yet one job ran: a page already on its way is not queued again.
    EXPECT_EQ(res.Textures().Pool()->RunPending(), 1);
    std::vector<int> rowsPerFrame;
    std::string drawn;
    // The limit of ten frames ends the loop if the page never arrives.
    while (drawn.empty() && rowsPerFrame.size() < 10) {
        const int before = device.UploadedRows();
        drawn = Frame();
        rowsPerFrame.push_back(device.UploadedRows() - before);
    }
    EXPECT_EQ(rowsPerFrame, (std::vector<int>{0, 4, 4, 4, 4}))
        << "the texture made in a frame of its own, then sixteen rows, one slice of four a frame";
    EXPECT_EQ(drawn, "P/A.png;");
    EXPECT_EQ(res.Textures().Pending(), 0);
    EXPECT_EQ(res.ResidentBytes(), static_cast<size_t>(kSide) * kSide * 4);
    EXPECT_EQ(res.Textures().Decodes(), 1);
}

TEST_F(TextureStreaming, AFrameWaitsOnlyForWhatItDrew) {
    Stream(0);
    Show("P/A");
    Draw();  // asks for A
    res.Textures().Prefetch(*res.LoadSprite("P/B")->page);
    // Nobody has stepped the threadless pool, so FinishDrawn itself has to see A decoded and
    // uploaded.
    EXPECT_TRUE(res.Textures().FinishDrawn()) << "A was drawn and is on its way";
    EXPECT_TRUE(Resident("P/A"));
    EXPECT_FALSE(Resident("P/B")) << "a prefetch is not waited for";
    Draw();
    EXPECT_EQ(Textures(), "P/A.png;") << "drawn again, the frame shows A";
    EXPECT_FALSE(res.Textures().FinishDrawn()) << "nothing drawn is missing: no second draw";
    res.Textures().EndFrame();

    Frame();
    res.Textures().Pool()->RunPending();
    for (int i = 0; i < 1 + kSide / kSliceRows; ++i)  // its texture made, then its slices
        Frame();
    EXPECT_TRUE(Resident("P/B")) << "the prefetch arrives in slices like any page";
}

TEST_F(TextureStreaming, WorkerThreadsDecodeWhatTheFrameWaitsFor) {
    Stream(2);
    Show("P/A");
    Show("P/B");
    Draw();
    EXPECT_TRUE(res.Textures().FinishDrawn());
    Draw();
    EXPECT_EQ(Textures(), "P/A.png;P/B.png;");
    EXPECT_EQ(res.Textures().Pending(), 0);
}

TEST_F(TextureStreaming, ADamagedPictureBecomesAPlaceholderWithALogLine) {
    {
        // Opening for both reading and writing keeps the existing bytes. Overwriting starts at
        // byte 40, past the PNG header, so the sprite still loads and only the decode fails. The
        // inner block closes the file before anything reads it.
        std::fstream damaged(assets.Str() + "/P/B.png", std::ios::binary | std::ios::in | std::ios::out);
        damaged.seekp(40);
        damaged << std::string(40, 'x');
    }
    Stream(0);
    LogCapture log;
    Image* image = Show("P/B");
    Frame();
    res.Textures().Pool()->RunPending();
    Frame();
    Frame();
    ASSERT_EQ(device.Calls().size(), 1u) << Textures();
    EXPECT_EQ(device.Calls()[0].texture, "");
    EXPECT_EQ(device.Calls()[0].color, kBrokenSprite);
    EXPECT_TRUE(log.Has({"P/B.png", "could not be decoded"})) << log.All();
    EXPECT_EQ(res.Textures().Pending(), 0);
    image->Destroy();
}

// A page decoded at half size for a half-scale screen, then the screen grows: the page keeps drawing
// from its small texture until the full-size one has arrived whole, and only then is that one drawn
// and the small one given back.
TEST_F(TextureStreaming, AScaleChangeRedecodesAtTheNewSizeWhileTheOldTextureDraws) {
    res.Textures().SetHalfSizePictures({"P/A"});
    res.Textures().SetOutputScale(0.5f);
    Stream(0);
    // Draw uses scale 1, so 8 units cover 8 pixels, exactly the stored width. The fixture's usual
    // 10 would enlarge the picture and call for the whole page.
    Show("P/A")->Rect().sizeDelta = {kSide / 2, kSide / 2};  // no larger than its half-size pixels
    Show("P/B");
    Draw();
    ASSERT_TRUE(res.Textures().FinishDrawn());
    TexturePage& a = *res.LoadSprite("P/A")->page;
    ASSERT_TRUE(a.IsResident());
    EXPECT_EQ(a.Resident()->Level(), 1);
    EXPECT_EQ(a.Resident()->Width(), kSide) << "sources and uvs are measured in the picture's size";
    EXPECT_EQ(a.Resident()->StoredWidth(), kSide / 2);
    EXPECT_EQ(res.LoadSprite("P/B")->page->Resident()->Level(), 0) << "not listed: whole";
    // Half the width and half the height make a quarter of the bytes: 1024 whole, 256 half.
    const size_t whole = kSide * kSide * 4, half = whole / 4;
    EXPECT_EQ(res.ResidentBytes(), whole + half);
    res.Textures().EndFrame();

    res.Textures().SetOutputScale(1.0f);
    // Kept only to compare addresses, since both sizes draw under the same name and the frame's
    // text cannot tell them apart.
    Texture* small = a.Resident();
    EXPECT_EQ(Frame(), "P/A.png;P/B.png;") << "still drawn while the whole one is on its way";
    res.Textures().Pool()->RunPending();
    for (int i = 0; i < 1 + kSide / kSliceRows; ++i) {
        EXPECT_EQ(a.Resident(), small) << "frame " << i << ": not whole yet";
        EXPECT_EQ(Frame(), "P/A.png;P/B.png;") << "frame " << i;
    }
    Frame();
    ASSERT_TRUE(a.IsResident());
    EXPECT_EQ(a.Resident()->Level(), 0);
    EXPECT_EQ(res.ResidentBytes(), 2 * whole);
    EXPECT_EQ(device.LiveTextures(), 2) << "the small texture is given back";
    EXPECT_EQ(res.Textures().Pending(), 0);
}

TEST(WorkerPoolTest, JobsRunOnTheWorkersOrWhenRunByHand) {
    {
        WorkerPool byHand(0);
        int ran = 0;
        byHand.Submit([&] { ++ran; });
        // Adding 10 rather than 1 makes the order visible: 1 then 11, where the reverse would
        // start at 10.
        byHand.Submit([&] { ran += 10; });
        EXPECT_EQ(ran, 0) << "a pool without threads waits to be run";
        EXPECT_TRUE(byHand.RunOne());
        EXPECT_EQ(ran, 1) << "the oldest job first";
        EXPECT_EQ(byHand.RunPending(), 1);
        EXPECT_EQ(ran, 11);
        EXPECT_FALSE(byHand.RunOne());
    }
    WorkerPool pool(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 50; ++i)
        pool.Submit([&] { ++ran; });
    // The jobs refer to the local counter, so they must all finish before it is read and goes out
    // of scope.
    pool.WaitIdle();
    EXPECT_EQ(ran.load(), 50);
}

}  // namespace
}  // namespace engine
