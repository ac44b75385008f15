// A bug report replays: two headless runs of one script with one seed submit
// the same draw stream, frame by frame; another seed draws another loading
// cover, which shows the hash sees what the seed changes. Streamed, the first
// frame is still the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/Boot.h"
#include "game/data/GameClock.h"
#include "game/shell/GameBoot.h"

namespace {

namespace fs = std::filesystem;

class SameSeed : public ::testing::Test {
protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() / ("doll-seed-" + std::to_string(std::random_device{}()));
        fs::create_directories(_dir);
        std::ofstream(_dir / "steps.json")
            << R"({"steps": [{"expectVisible": "Main/LoadingUI"}, {"wait": 1}, {"expectVisible": "Main/LoadingUI"}]})";
        // Both runs read one wall-clock moment, as a replay of one report would.
        GameClock::SetNowForTesting([] { return std::time_t{1709640000}; });
    }
    void TearDown() override {
        GameClock::SetNowForTesting(nullptr);
        GameBoot::ResetForTesting();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // One run on a fresh data folder; the hash lines it wrote.
    std::vector<std::string> Run(uint64_t seed, const std::string& name, bool stream = false) {
        GameBoot::ResetForTesting();
        engine::AppConfig config;
        config.headless = true;
        config.fixedDt = 1.0f / 60.0f;
        config.seed = seed;
        config.stream = stream;
        if (stream)
            config.frames = 1;  // the first frame is all a streamed run is compared on
        config.assetDir = DOLL_ASSET_DIR;
        config.dataDir = (_dir / name).string();
        if (!stream)
            config.script = (_dir / "steps.json").string();
        config.drawHashesFile = (_dir / (name + ".hashes")).string();
        EXPECT_EQ(Boot(config), 0) << name;
        std::vector<std::string> lines;
        std::ifstream in(config.drawHashesFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path _dir;
};

TEST_F(SameSeed, TwoRunsDrawTheSameStreamFrameByFrame) {
    const std::vector<std::string> first = Run(7, "first");
    const std::vector<std::string> second = Run(7, "second");
    ASSERT_GT(first.size(), 50u);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(first[i], second[i]) << "frame " << i;

    const std::vector<std::string> other = Run(8, "other");
    EXPECT_NE(other, first);

    // Decoded on worker threads, the pictures of later frames arrive when they arrive, but the
    // first frame waits for what it shows.
    const std::vector<std::string> streamed = Run(7, "streamed", true);
    ASSERT_FALSE(streamed.empty());
    EXPECT_EQ(streamed[0], first[0]);
}

}  // namespace
