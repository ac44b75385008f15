// Step scripts run through the real App as `dollatelier --script` runs them,
// and screenshots of one node's rectangle.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/app/App.h"
#include "engine/render/Png.h"
#include "engine/samples/Samples.h"
#include "engine/testing/GameDriver.h"
#include "engine/testing/ScriptRunner.h"
#include "engine/ui/Widgets.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// Each test gets its own folder. Run writes the steps there, runs the app over them and leaves
// what it printed in stderrText, which the next Run overwrites; Shot then reads back the images
// that the script wrote under shots.
class ScriptRun : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterSampleTypes();
        // The process id keeps test processes running side by side apart, and the counter keeps
        // the tests of one process apart.
        static int counter = 0;
        dir = fs::temp_directory_path() /
              ("doll-script-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so a folder left behind by an earlier run could already have
        // this name; its old screenshots must not satisfy a check here.
        fs::remove_all(dir);
        fs::create_directories(dir / "shots");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Runs the gallery over a script of the given steps; the exit status.
    int Run(const std::string& steps) {
        // The steps go in as comma-separated objects without outer brackets. The stream is a
        // temporary, so it is flushed and closed at the end of this statement, before RunGallery
        // opens the file.
        std::ofstream(dir / "steps.json") << R"({"steps": [)" << steps << "]}";
        AppConfig config;
        config.headless = true;
        // A fixed step makes the waits independent of the machine's speed: 600 frames of 1/60 s
        // come to 10 simulated seconds.
        config.fixedDt = 1.0f / 60.0f;
        config.frames = 600;
        config.assetDir = DOLL_ASSET_DIR;
        config.dataDir = (dir / "data").string();
        config.script = (dir / "steps.json").string();
        config.screenshotsDir = (dir / "shots").string();
        testing::internal::CaptureStderr();
        int status = RunGallery(config);
        // This also ends the capture, so nothing may return between the two calls; RunGallery
        // reports failures by its return value for that reason.
        stderrText = testing::internal::GetCapturedStderr();
        return status;
    }
    // As the binary runs a script: a bad script stops first, then the scene and its frames.
    static int RunGallery(const AppConfig& config) {
        // Status 2 means that the script could not be loaded and no App was built. Status 1 covers
        // both a failed start and a failed step, so a test expecting 1 has to look at the message
        // as well.
        std::string error;
        std::unique_ptr<ScriptRunner> script =
            ScriptRunner::FromFile(config.script, config.screenshotsDir, &error);
        if (!script) {
            std::fprintf(stderr, "dollatelier: %s\n", error.c_str());
            return 2;
        }
        App app(config);
        if (!app.Init() || !app.LoadScene("WidgetGallery"))
            return 1;
        return script->RunOn(app);
    }
    // A missing file and an empty one both give nullopt, since a stream that failed to open yields
    // no bytes.
    std::optional<PixelBuffer> Shot(const std::string& name) {
        std::ifstream in(dir / "shots" / name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.empty())
            return std::nullopt;
        return DecodePng(bytes.data(), bytes.size(), name);
    }

    fs::path dir;
    std::string stderrText;
};

const std::string kLabel = "WidgetGallery/Header/PageLabel";
const std::string kButton = "WidgetGallery/Pages/Content/Buttons/ButtonsCard/BtnNormal";

TEST_F(ScriptRun, ExitStatusAndMessageNameTheFailingStep) {
    // Steps are counted from 1 in the messages: with a wait in front, the failing expectation is
    // "step 2".
    struct Case {
        std::string steps;
        int status;
        std::string message;  // in stderr when the run fails
    } cases[] = {
        {R"({"wait": 0.2}, {"expectVisible": ")" + kButton + R"("}, {"expectText": ")" + kLabel +
             R"(", "text": "1 / 6  Buttons and input"}, {"tap": ")" + kButton + R"("})",
         0, ""},
        // An absent node is hidden; a visible one is not.
        {R"({"expectHidden": "WidgetGallery/Nope"})", 0, ""},
        {R"({"wait": 0.1}, {"expectHidden": ")" + kButton + R"("})", 1, "step 2"},
        {R"({"wait": 0.1}, {"expectVisible": "WidgetGallery/Nope"})", 1, "step 2"},
        {R"({"expectText": ")" + kLabel + R"(", "text": "wrong"})", 1, "shows \"1 / 6  Buttons and input\""},
        {R"({"expectText": "WidgetGallery/Pages", "text": "x"})", 1, "shows no text"},
        {R"({"tap": "WidgetGallery/Nope"})", 1, "step 1"},
        {R"({"drag": "WidgetGallery/Nope", "dx": 1, "dy": 0})", 1, "no node at 'WidgetGallery/Nope'"},
        // A hidden page cannot be tapped.
        {R"({"wait": 0.2}, {"tap": "WidgetGallery/Pages/Content/List"})", 1, "is not visible"},
        // Malformed scripts are refused before the app starts.
        {R"({"jump": 3})", 2, "unknown step"},
        {R"({"screenshot": "../escape.png"})", 2, "plain file name"},
        {R"({"screenshot": "a.png", "node": 3})", 2, "node needs a path"},
    };
    // Every case starts a new App but shares this test's folder: steps.json is overwritten, while
    // the data folder carries over from case to case.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.steps), c.status) << c.steps << "\n" << stderrText;
        if (!c.message.empty()) {
            EXPECT_NE(stderrText.find(c.message), std::string::npos) << c.steps << "\n" << stderrText;
        }
    }
}

TEST_F(ScriptRun, ScreenshotsTheCanvasOrOneNode) {
    ASSERT_EQ(Run(R"({"wait": 0.2}, {"screenshot": "all.png"}, {"screenshot": "button.png", "node": ")" +
                  kButton + R"("})"),
              0)
        << stderrText;
    auto all = Shot("all.png");
    auto button = Shot("button.png");
    // Both must hold an image before the dereferences below, so this stops the test instead of
    // merely recording a failure.
    ASSERT_TRUE(all && button);
    EXPECT_EQ(all->width, 540);
    EXPECT_EQ(all->height, 960);
    // The bounds are loose so that restyling the button does not break the test; they only show
    // that the shot is a crop and not the whole canvas.
    EXPECT_GT(button->width, 20);
    EXPECT_LT(button->width, 540);
    EXPECT_LT(button->height, 960);

    // The failed step must also leave no image behind, which Shot reports as nullopt.
    EXPECT_EQ(Run(R"({"screenshot": "gone.png", "node": "WidgetGallery/Nope"})"), 1);
    EXPECT_NE(stderrText.find("no node at 'WidgetGallery/Nope'"), std::string::npos) << stderrText;
    EXPECT_FALSE(Shot("gone.png"));
}

// Two halves of known colours: a node shot holds exactly its own half.
TEST(NodeScreenshot, HoldsExactlyTheNodesRectangle) {
    fs::path dir = fs::temp_directory_path() / ("doll-nodeshot-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // The anchors split the root at half its width, with red on the left and blue on the right.
    // Off sits 2000 units to the side, so it exists but has nothing on the canvas to capture.
    std::ofstream(dir / "Halves.json") << R"({"type": "Node", "name": "Halves", "stretch": true, "children": [
        {"type": "Image", "name": "Left", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]}, "color": "#FF0000"},
        {"type": "Image", "name": "Right", "rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]}, "color": "#0000FF"},
        {"type": "Image", "name": "Off", "rect": {"pos": [2000, 0], "size": [100, 100]}, "color": "#00FF00"}]})";
    RegisterEngineTypes();
    RegisterSampleTypes();
    GameDriver::Options options;
    options.scene = "Halves";
    options.assetDir = dir.string();
    options.width = 300;  // 0.2777 pixels a unit: the halves' edges fall between pixels
    options.height = 500;
    {
        // The driver lives only in this block, so it is gone before its image is read back and the
        // folder removed.
        GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        ASSERT_TRUE(driver.ScreenshotNode("Halves/Right", (dir / "right.png").string())) << driver.Error();
        EXPECT_FALSE(driver.ScreenshotNode("Halves/Off", (dir / "off.png").string()));
        EXPECT_FALSE(driver.ScreenshotNode("Halves/Missing", (dir / "missing.png").string()));
        // Error() is read after the last failed call, so it has to name the missing node and not
        // Off.
        EXPECT_NE(driver.Error().find("Halves/Missing"), std::string::npos);
    }
    std::ifstream in(dir / "right.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto shot = DecodePng(bytes.data(), bytes.size(), "right");
    // The image is already in memory, so the folder can go before the assertions, which might
    // leave the test early.
    fs::remove_all(dir);
    ASSERT_TRUE(shot);
    // Half of 300 is 150, and the anchors span the full height of 500.
    EXPECT_EQ(shot->width, 150);
    EXPECT_EQ(shot->height, 500);
    // Corners, edge midpoints and centre. A crop starting too far left would show red at x = 0,
    // and a blended border would miss pure opaque blue.
    for (int x : {0, 75, 149}) {
        for (int y : {0, 250, 499}) {
            const uint8_t* p = shot->At(x, y);
            EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{0, 0, 255, 255}))
                << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace engine
