/*
 * Checks how command-line arguments become an AppConfig and how an App built from one behaves,
 * from screen size and input to frame order, offscreen pictures, time and shutdown. The flag tests
 * call the parser directly, while the booted tests go through AppFixture, which starts an App
 * inside a GameDriver. Recorder nodes and listeners write into one journal of strings, so
 * comparing that journal checks both what happened and in which order. SDL events are handed
 * straight to the app, and frames are run by hand with chosen steps. The run tests build their own
 * App or driver, because they need its whole life from start to quit.
 */
#include "engine/app/App.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/AppConfig.h"
#include "engine/core/MainThread.h"
#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

// ---- command line

struct FlagCase {
    // The arguments as FromArgs takes them, without a program name in front.
    std::vector<std::string> args;
    bool ok;
    AppConfig expected;  // compared where ok
};

// Starts from a default AppConfig, so a row names just the fields its flags change and the
// comparison also catches a flag that touches something else. The parameter is a plain function
// pointer, so the lambdas passed here cannot capture.
AppConfig With(void (*edit)(AppConfig&)) {
    AppConfig c;
    edit(c);
    return c;
}

TEST(AppFlags, ParseIntoTheConfigOrFailWithAMessage) {
    const FlagCase cases[] = {
        {{}, true, AppConfig{}},
        {{"--window", "720x1280"}, true, With([](AppConfig& c) {
             c.windowWidth = 720, c.windowHeight = 1280;
         })},
        // Headless runs take the virtual clock at 1/60 unless told otherwise.
        {{"--headless"}, true, With([](AppConfig& c) { c.headless = true, c.fixedDt = 1.0f / 60.0f; })},
        {{"--headless", "--real-time"}, true, With([](AppConfig& c) { c.headless = c.realTime = true; })},
        {{"--headless", "--stream"}, true, With([](AppConfig& c) {
             c.headless = c.stream = true, c.fixedDt = 1.0f / 60.0f;
         })},
        {{"--fixed-dt", "0.05"}, true, With([](AppConfig& c) { c.fixedDt = 0.05f; })},
        // A bare --fixed-dt leaves the next flag alone.
        {{"--fixed-dt", "--seed", "7"}, true, With([](AppConfig& c) {
             // The missing value falls back to 1/60, and --seed must still be read as a flag with
             // the value 7, not swallowed as a time step.
             c.fixedDt = 1.0f / 60.0f, c.seed = 7;
         })},
        {{"--frames", "3", "--data-dir", "/tmp/d", "--scene", "WidgetGallery"}, true, With([](AppConfig& c) {
             c.frames = 3, c.dataDir = "/tmp/d", c.scene = "WidgetGallery";
         })},
        {{"--script", "s.json", "--screenshots", "out"}, true, With([](AppConfig& c) {
             c.script = "s.json", c.screenshotsDir = "out";
         })},
        {{"--album", "/tmp/photos"}, true, With([](AppConfig& c) { c.albumDir = "/tmp/photos"; })},
        {{"--album"}, false, {}},
        {{"--lang", "4"}, true, With([](AppConfig& c) { c.lang = 4; })},
        {{"--lang", "0"}, true, With([](AppConfig& c) { c.lang = 0; })},
        {{"--lang", "5"}, false, {}},
        {{"--lang", "-1"}, false, {}},
        {{"--lang", "vi"}, false, {}},
        {{"--lang"}, false, {}},
        {{"--album", ""}, false, {}},
        {{"--window", "540"}, false, {}},
        {{"--window", "10x10"}, false, {}},
        {{"--window", "540x960x2"}, false, {}},
        {{"--window"}, false, {}},
        {{"--fixed-dt", "0"}, false, {}},
        {{"--fixed-dt", "2"}, false, {}},
        {{"--seed", "abc"}, false, {}},
        {{"--frames", "-1"}, false, {}},
        {{"--data-dir"}, false, {}},
        {{"--fullscreen"}, false, {}},
        {{"--now", "2027-02-29T10:00:00"}, false, {}},
        {{"--now", "2027-01-02 10:00:00"}, false, {}},
        {{"--now"}, false, {}},
    };
    for (const FlagCase& c : cases) {
        // Both halves of the failure message are useful: the joined arguments identify the row,
        // and the parser's error tells why a row meant to pass was refused.
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        std::string error;
        std::optional<AppConfig> config = AppConfig::FromArgs(c.args, &error);
        // This has to be fatal, because the comparisons below dereference config.
        ASSERT_EQ(config.has_value(), c.ok) << joined << error;
        if (!c.ok) {
            // A refusal without a message would leave the user with nothing to act on, so an empty
            // error fails too.
            EXPECT_FALSE(error.empty()) << joined;
            continue;
        }
        const AppConfig& e = c.expected;
        EXPECT_EQ(config->headless, e.headless) << joined;
        EXPECT_EQ(config->realTime, e.realTime) << joined;
        EXPECT_EQ(config->stream, e.stream) << joined;
        EXPECT_EQ(config->windowWidth, e.windowWidth) << joined;
        EXPECT_EQ(config->windowHeight, e.windowHeight) << joined;
        // Values such as 0.05 and 1/60 have no exact binary form, so this allows the few units of
        // rounding that differ between parsing and a literal.
        EXPECT_FLOAT_EQ(config->fixedDt, e.fixedDt) << joined;
        EXPECT_EQ(config->seed, e.seed) << joined;
        EXPECT_EQ(config->frames, e.frames) << joined;
        EXPECT_EQ(config->dataDir, e.dataDir) << joined;
        EXPECT_EQ(config->scene, e.scene) << joined;
        EXPECT_EQ(config->script, e.script) << joined;
        EXPECT_EQ(config->screenshotsDir, e.screenshotsDir) << joined;
        EXPECT_EQ(config->albumDir, e.albumDir) << joined;
        EXPECT_EQ(config->lang, e.lang) << joined;
    }
}

// The wall clock's start is a local time; impossible dates are refused rather than rolled over.
TEST(AppFlags, NowReadsAnExactLocalTime) {
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 127 and 0 stand for January 2027. The last
    // seconds of a month would show up an off-by-one in the day or the month.
    tm.tm_year = 2027 - 1900, tm.tm_mon = 0, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 59, tm.tm_sec = 58;
    // A negative value lets mktime work out whether daylight saving applies on that date, so the
    // expected value follows the zone of the machine running the test.
    tm.tm_isdst = -1;
    const std::time_t expected = std::mktime(&tm);
    std::string error;
    std::optional<AppConfig> config = AppConfig::FromArgs({"--now", "2027-01-31T23:59:58"}, &error);
    ASSERT_TRUE(config) << error;
    // The start clock is optional, so its presence is checked before the value is read.
    ASSERT_TRUE(config->startClock);
    EXPECT_EQ(*config->startClock, expected);
    EXPECT_FALSE(AppConfig{}.startClock) << "without --now the system clock runs";
    // The strings fail for different reasons: month 13, April 31, hour 24, minute 60, a one-digit
    // month, a trailing zone letter and no text at all. The match must cover the whole string as
    // well as the ranges.
    for (const char* bad : {"2027-13-01T00:00:00", "2027-04-31T00:00:00", "2027-01-01T24:00:00",
                            "2027-01-01T00:60:00", "2027-1-01T00:00:00", "2027-01-01T00:00:00Z", ""})
        EXPECT_FALSE(AppConfig::ParseLocalDateTime(bad)) << bad;
    EXPECT_TRUE(AppConfig::ParseLocalDateTime("2028-02-29T12:00:00")) << "a leap day exists";
}

TEST(AppFlags, DefaultWindowIsPortrait540By960) {
    AppConfig c;
    EXPECT_EQ(c.windowWidth, 540);
    EXPECT_EQ(c.windowHeight, 960);
}

// ---- a booted app

// Records what reaches it, in order, into a shared journal.
class Recorder : public Node {
public:
    // The mask names down, click and drag but not up; the tests below still expect an "up" entry
    // after a "down".
    Recorder(std::string name, std::vector<std::string>* journal) : Node(std::move(name)), _journal(journal) {
        SetPointerHandlers(kPointerDown | kPointerClick | kPointerDrag);
    }
    // Without this the pointer would pass through the node, which draws nothing of its own.
    bool IsRaycastTarget() const override { return true; }
    void Update(float) override { Note("update"); }
    void LateUpdate(float) override { Note("late"); }
    void Draw(DrawContext&) override { Note("draw"); }
    void OnDestroy() override { Note("destroy"); }
    void OnPointerDown(const PointerEvent& e) override { Note("down", e.position); }
    void OnPointerUp(const PointerEvent& e) override { Note("up", e.position); }
    void OnPointerClick(const PointerEvent&) override { Note("click"); }
    void OnBeginDrag(const PointerEvent&) override { Note("begin"); }
    void OnDrag(const PointerEvent&) override { Note("drag"); }
    void OnEndDrag(const PointerEvent&) override { Note("end"); }
    // Canvas points of the downs and ups in order. Clicks and drags add none, so a finished press
    // leaves two entries and back() is the release point.
    std::vector<Vec2> positions;

private:
    // Entries read "Pad.down", which keeps several recorders apart in the same journal.
    void Note(const char* what) { _journal->push_back(Name() + "." + what); }
    void Note(const char* what, Vec2 p) {
        Note(what);
        positions.push_back(p);
    }
    // Borrowed, and written to as late as OnDestroy, so the vector must outlive the node.
    std::vector<std::string>* _journal;
};

// Shared setup for tests on a running app. Boot comes first in a test: until then app is null, and
// the helpers that use it would dereference that null.
class AppFixture : public ::testing::Test {
protected:
    // Returns void because gtest's fatal assertions need that. The app pointer is set only once
    // the driver has booted.
    void Boot(int width = 540, int height = 960) {
        GameDriver::Options options;
        options.width = width;
        options.height = height;
        driver = std::make_unique<GameDriver>(options);
        ASSERT_TRUE(driver->Boot()) << driver->Error();
        app = &driver->GetApp();
    }
    // A full-canvas target, so every press lands on it.
    Recorder* AddFullScreenRecorder() {
        auto* r = app->GetScene().Root()->Add<Recorder>("Pad", &journal);
        // Stretching ties the node to its parent's rectangle, here the root, which is the whole
        // canvas.
        r->Rect().SetStretch();
        return r;
    }
    // Skips SDL's event queue, so the effect of an event can be checked as soon as this returns.
    void Send(const SDL_Event& e) { app->HandleEvent(e); }
    // SDL gives finger positions as fractions of the window, so (0.5, 0.6) in a 540x960 window is
    // pixel (270, 576).
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        // The device is the same for all fingers made here, which leaves the finger id as the one
        // thing that tells them apart.
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // Mouse positions are window pixels, unlike finger positions. Passing SDL_TOUCH_MOUSEID as
    // which marks the event as SDL's copy of a touch.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so the member that belongs to the event type is the one to fill; a
        // motion event has no single button to name.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        return e;
    }

    // Before the driver: the nodes note their OnDestroy into it when the app goes.
    std::vector<std::string> journal;
    std::unique_ptr<GameDriver> driver;
    // Borrowed from the driver and valid as long as it lives.
    App* app = nullptr;
};

// The layouts are made for 1080 x 1920: the canvas always holds that whole
// rectangle, growing taller on a tall phone and wider on a tablet.
TEST_F(AppFixture, CanvasHoldsTheReferenceRectangleAndGrowsWithTheScreensLongerSide) {
    struct Case {
        int w, h;
        // The scale is the smaller of w/1080 and h/1920, and the canvas is the window divided by
        // it. For 768x1024 those are 0.711 and 0.533, so the canvas is 1920 high and 768 / 0.533 =
        // 1440 wide.
        float ppu, canvasW, canvasH;
    } cases[] = {
        {540, 960, 0.5f, 1080, 1920},  // the reference shape
        {1080, 1920, 1.0f, 1080, 1920},
        {540, 1170, 0.5f, 1080, 2340},             // a tall phone: more canvas, same width
        {768, 1024, 1024.0f / 1920, 1440, 1920},   // a 3:4 tablet: more canvas, same height
        {1200, 1920, 1.0f, 1200, 1920},            // a 10:16 tablet
        {1440, 1080, 1080.0f / 1920, 2560, 1920},  // a window on its side
    };
    // One app goes through all the sizes, so a value left over from the previous size would fail
    // the next row.
    Boot();
    for (const Case& c : cases) {
        app->Resize(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_FLOAT_EQ(app->PixelsPerUnit(), c.ppu);
        EXPECT_NEAR(app->CanvasSize().x, c.canvasW, 1e-2);
        EXPECT_NEAR(app->CanvasSize().y, c.canvasH, 1e-2);
        // The root is the canvas, centred on the origin.
        Rect root = app->GetScene().Root()->WorldRect();
        // The rectangle's x and y are its left and bottom edges, since y grows upward: for
        // 1080x1920 they are -540 and -960.
        EXPECT_NEAR(root.x, -c.canvasW / 2, 1e-2);
        EXPECT_NEAR(root.y, -c.canvasH / 2, 1e-2);
        EXPECT_NEAR(root.w, c.canvasW, 1e-2);
        EXPECT_NEAR(root.h, c.canvasH, 1e-2);
        // Pixels are y-down from the top-left; canvas units y-up from the centre.
        Vec2 topLeft = app->PixelToCanvas({0, 0});
        EXPECT_NEAR(topLeft.x, -c.canvasW / 2, 1e-2);
        EXPECT_NEAR(topLeft.y, c.canvasH / 2, 1e-2);
        Vec2 bottomRight = app->PixelToCanvas({static_cast<float>(c.w), static_cast<float>(c.h)});
        EXPECT_NEAR(bottomRight.x, c.canvasW / 2, 1e-2);
        EXPECT_NEAR(bottomRight.y, -c.canvasH / 2, 1e-2);
        // The two conversions must undo each other, also at a point that is neither a corner nor
        // the centre.
        Vec2 back = app->CanvasToPixel(app->PixelToCanvas({123, 456}));
        EXPECT_NEAR(back.x, 123, 1e-3);
        EXPECT_NEAR(back.y, 456, 1e-3);
    }
}

TEST_F(AppFixture, MousePressesLandWhereTheCursorIs) {
    Boot();
    Recorder* pad = AddFullScreenRecorder();
    // 540x960 pixels: the window's top quarter point is canvas (0, 480).
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 270, 240));
    Send(Mouse(SDL_MOUSEBUTTONUP, 270, 240));
    ASSERT_EQ(pad->positions.size(), 2u);
    EXPECT_NEAR(pad->positions[0].x, 0, 1e-3);
    // At 0.5 pixels per unit, 240 pixels down is 480 units below the top edge at 960, which leaves
    // 480.
    EXPECT_NEAR(pad->positions[0].y, 480, 1e-3);
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad.down", "Pad.up", "Pad.click"}));
}

TEST_F(AppFixture, OnlyTheFirstFingerCountsAndTouchMouseEchoesAreIgnored) {
    Boot();
    Recorder* pad = AddFullScreenRecorder();
    Send(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    Send(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID));  // SDL's mouse copy of the touch
    Send(Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));                  // a second finger
    Send(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.9f));
    Send(Finger(SDL_FINGERUP, 8, 0.1f, 0.9f));  // must not end the first finger's press
    // Of the five events just sent, one may get through: the other finger and the mouse copy are
    // dropped whole.
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad.down"}));
    EXPECT_TRUE(app->Input().IsPressed());
    Send(Finger(SDL_FINGERMOTION, 7, 0.5f, 0.6f));  // 192 canvas units: a drag
    Send(Finger(SDL_FINGERUP, 7, 0.5f, 0.6f));
    Send(Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_TOUCH_MOUSEID));
    // One motion event gives both the begin and the first drag. The release then reports up before
    // end, and there is no click because the press became a drag.
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad.down", "Pad.begin", "Pad.drag", "Pad.up", "Pad.end"}));
    // Moving down the screen lowers canvas y: 0.1 of 1920 units below the centre is -192.
    EXPECT_NEAR(pad->positions.back().y, -192, 1e-2);
    // The next first finger is a new press.
    journal.clear();
    // A new id must be accepted, so lifting the first finger has to free its place instead of
    // leaving the app waiting for id 7.
    Send(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    Send(Finger(SDL_FINGERUP, 9, 0.5f, 0.5f));
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad.down", "Pad.up", "Pad.click"}));
}

TEST_F(AppFixture, KeysBecomeInputKeys) {
    Boot();
    int backs = 0;
    // Returning true marks the key as handled.
    app->Input().AddBackListener([&] {
        ++backs;
        return true;
    });
    // Android's back key and the desktop Escape key both have to arrive as Back.
    for (SDL_Keycode key : {SDLK_AC_BACK, SDLK_ESCAPE}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Send(e);
    }
    EXPECT_EQ(backs, 2);
}

TEST_F(AppFixture, FrameRunsItsStagesInOrder) {
    Boot();
    auto* node = app->GetScene().Root()->Add<Recorder>("Node", &journal);
    app->AddFrameListener([&](float) { journal.push_back("frameListener"); });
    app->AddPostDrawListener([&] { journal.push_back("postDraw"); });
    // Posted from a worker before the frame: runs on this thread, first.
    std::thread::id mainId = std::this_thread::get_id();
    std::thread::id ranOn;
    std::thread worker([&] {
        MainThread::Post([&] {
            ranOn = std::this_thread::get_id();
            journal.push_back("task");
            // Posted while draining: waits for the next frame.
            MainThread::Post([&] { journal.push_back("nextTask"); });
            node->Destroy();
        });
    });
    // The join comes before the frame, so the two threads do not touch the journal at the same
    // time. Posting merely queues the task, hence the empty journal right after.
    worker.join();
    EXPECT_TRUE(journal.empty());
    app->RunFrame(0.25f);
    EXPECT_EQ(ranOn, mainId);
    // A node destroyed early in the frame sits out the rest of it and is deleted at its end.
    EXPECT_EQ(journal, (std::vector<std::string>{"task", "frameListener", "postDraw", "Node.destroy"}));
    EXPECT_FLOAT_EQ(app->GetTime().deltaTime, 0.25f);
    journal.clear();
    app->GetScene().Root()->Add<Recorder>("Other", &journal);
    app->RunFrame(0.25f);
    EXPECT_EQ(journal, (std::vector<std::string>{"nextTask", "Other.update", "Other.late", "frameListener",
                                                 "Other.draw", "postDraw"}));
    // Two frames of 0.25 have an exact binary sum, so the comparison can be strict.
    EXPECT_DOUBLE_EQ(app->GetTime().realtimeSinceStartup, 0.5);
}

// A photo of one screen: the canvas-sized picture cropped to a rectangle, with just that screen in it
// (no overlay drawn over it) under its parents' fade, or the whole scene when no screen is named.
TEST_F(AppFixture, AnOffscreenPictureIsTheCropOfOneScreenOrOfTheWholeScene) {
    Boot();
    Node* root = app->GetScene().Root();
    // A plain parent between the root and the screen, there to show that a fade set above the
    // named screen still reaches its picture.
    auto* holder = root->Add<Node>("Holder");
    holder->Rect().SetStretch();
    auto* screen = holder->Add<Image>("Screen");
    screen->Rect().sizeDelta = {400, 400};
    screen->color = Color{1, 0, 0, 1};
    auto* inner = screen->Add<Image>("Inner");
    inner->Rect().sizeDelta = {100, 100};
    inner->color = Color{0, 0, 1, 1};
    // Added after Holder, so it covers everything in the whole-scene picture and must be absent
    // when one screen is named.
    auto* over = root->Add<Image>("Over");
    over->Rect().SetStretch();
    over->color = Color{0, 1, 0, 1};
    driver->StepFrames(1);

    // The crop spans -150 to 150 around the canvas centre. It lies inside Screen, which reaches
    // 200 units each way, and Inner covers only its middle 100.
    const Rect crop{-150, -150, 300, 300};
    struct Case {
        const char* name;
        Node* only;
        float holderAlpha;
        uint8_t centre[3], edge[3];  // the crop's middle pixel and one 20 units in from its left edge
    };
    const Case cases[] = {
        {"the screen", screen, 1.0f, {0, 0, 255}, {255, 0, 0}},
        {"the whole scene", nullptr, 1.0f, {0, 255, 0}, {0, 255, 0}},
        // Each layer half faded: the red over the clear colour (0.98, 0.92, 0.95), the blue over that.
        {"a faded screen", screen, 0.5f, {126, 59, 188}, {252, 117, 121}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fade applies to each layer on its own. Red's channel at the edge is 0.5 * 1 + 0.5 *
        // 0.98 = 0.99, or 252; blue over that halves it to 0.495, or 126, at the centre.
        holder->alpha = c.holderAlpha;
        PixelBuffer pixels = app->RenderOffscreen(crop, c.only);
        // The picture has one pixel per canvas unit, although the window itself shows half a pixel
        // per unit.
        ASSERT_EQ(pixels.width, 300);
        ASSERT_EQ(pixels.height, 300);
        const uint8_t* centre = pixels.At(150, 150);
        // Pixel 20 is canvas x -130, outside Inner's 50 units but still on Screen.
        const uint8_t* edge = pixels.At(20, 150);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(centre[i], c.centre[i], 3) << i;
            EXPECT_NEAR(edge[i], c.edge[i], 3) << i;
        }
    }
    // A rectangle wholly off the canvas has nothing to read.
    EXPECT_EQ(app->RenderOffscreen(Rect{2000, 0, 100, 100}, screen).width, 0);
}

TEST_F(AppFixture, TimeScaleSlowsScaledTimeOnly) {
    Boot();
    app->GetTime().timeScale = 0.5f;
    app->RunFrame(0.1f);
    // The step of 0.1 times the scale of 0.5 gives 0.05, while the unscaled value keeps the full
    // step.
    EXPECT_FLOAT_EQ(app->GetTime().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(app->GetTime().unscaledDeltaTime, 0.1f);
}

// Names a folder for one app's data and deletes it at the end of the scope. It does not create the
// folder.
struct TempFolder {
    std::string path;
    TempFolder() {
        // The process id separates test programs running at once, and the counter separates
        // folders within one program.
        static int counter = 0;
        path = (std::filesystem::temp_directory_path() /
                ("doll-apptest-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                   .string();
        // A process id can come round again, so anything left under the same name is cleared
        // first.
        std::filesystem::remove_all(path);
    }
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

TEST(AppRun, FrameLimitStopsTheLoopWithTheQuitStatus) {
    for (int frames : {1, 5}) {
        AppConfig config;
        config.headless = true;
        config.fixedDt = 0.5f;
        config.frames = frames;
        TempFolder data;
        config.dataDir = data.path;
        // Declared after the folder and so destroyed before it, which lets the app finish before
        // its data directory is deleted.
        App app(config);
        ASSERT_TRUE(app.Init());
        int seen = 0, quits = 0;
        app.AddFrameListener([&](float dt) {
            EXPECT_FLOAT_EQ(dt, 0.5f);
            ++seen;
        });
        app.AddQuitListener([&] { ++quits; });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_EQ(seen, frames);
        EXPECT_EQ(quits, 1);
        // Time moves by the fixed step alone: five frames of 0.5 make exactly 2.5 seconds, however
        // long the run really took.
        EXPECT_DOUBLE_EQ(app.GetTime().realtimeSinceStartup, 0.5 * frames);
    }
    // Quit from inside a frame ends the run there with its status.
    AppConfig config;
    // No frame limit is set here, so the Quit call in the listener is what ends the loop.
    config.headless = true;
    TempFolder data;
    config.dataDir = data.path;
    App app(config);
    ASSERT_TRUE(app.Init());
    int seen = 0;
    app.AddFrameListener([&](float) {
        if (++seen == 3)
            app.Quit(4);
    });
    EXPECT_EQ(app.Run(), 4);
    // The frame that calls Quit is the last one, with no fourth frame after it.
    EXPECT_EQ(seen, 3);
}

TEST(AppRun, SeedDecidesTheEngineRandomSource) {
    // Each call boots a fresh driver and drops it on return, so the runs follow one another and do
    // not share the engine's random source while drawing.
    auto draws = [](uint64_t seed) {
        GameDriver::Options options;
        options.seed = seed;
        GameDriver driver(options);
        // A fatal assertion cannot be used here because the lambda returns a value.
        EXPECT_TRUE(driver.Boot());
        std::vector<uint32_t> out;
        for (int i = 0; i < 4; ++i)
            out.push_back(Random::Engine().Next());
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
}

}  // namespace
}  // namespace engine
