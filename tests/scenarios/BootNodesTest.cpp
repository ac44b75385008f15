// A main layout that lacks a node the boot hands control to is a broken
// build: the boot says which node and fails, instead of waiting for ever.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

namespace fs = std::filesystem;

// The build's assets seen through links, with the main layout edited.
class EditedAssets {
public:
    // Links every entry of the build's asset folder except Main.json, then writes an edited copy
    // of that one layout. The edit works on a parsed copy in memory, so the build's own file is
    // only read.
    explicit EditedAssets(const std::function<void(nlohmann::json&)>& edit) {
        _dir = fs::temp_directory_path() / ("doll-assets-" + std::to_string(std::random_device{}()));
        fs::create_directories(_dir);
        for (const auto& entry : fs::directory_iterator(DOLL_ASSET_DIR)) {
            // With Main.json linked too, the write below would follow the link and overwrite the
            // build's layout.
            if (entry.path().filename() != "Main.json")
                fs::create_symlink(entry.path(), _dir / entry.path().filename());
        }
        nlohmann::json main = nlohmann::json::parse(std::ifstream(fs::path(DOLL_ASSET_DIR) / "Main.json"));
        edit(main);
        std::ofstream(_dir / "Main.json") << main.dump();
    }
    ~EditedAssets() {
        // The error_code overload reports through ec instead of throwing from a destructor.
        // remove_all deletes the links themselves and leaves their targets alone.
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }
    std::string Path() const { return _dir.string(); }

private:
    fs::path _dir;
};

// Looks only at the direct children of the root and returns right after the erase, which
// invalidates the iterator. FAIL records the failure and leaves this helper; the calling test runs
// on.
void RemoveChild(nlohmann::json& main, const std::string& name) {
    auto& children = main["children"];
    for (auto it = children.begin(); it != children.end(); ++it) {
        if ((*it)["name"] == name) {
            children.erase(it);
            return;
        }
    }
    FAIL() << "the main layout has no " << name;
}

TEST(BootNodes, AMissingBootNodeFailsTheBootNamingIt) {
    RegisterGameTypes();
    for (const std::string node : {"GameManager", "MainView"}) {
        EditedAssets assets([&](nlohmann::json& main) { RemoveChild(main, node); });
        std::string errors;
        // The sink writes into errors by reference, so the previous sink goes back before that
        // string ends with the iteration.
        engine::LogSink previous =
            engine::SetLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
                if (level == engine::LogLevel::Error)
                    errors += message + "\n";
            });
        GameBoot::ResetForTesting();
        engine::GameDriver::Options options;
        options.scene = GameBoot::MAIN_SCENE;
        options.assetDir = assets.Path();
        {
            engine::GameDriver driver(options);
            EXPECT_FALSE(driver.Boot()) << node;
        }
        engine::SetLogSink(previous);
        GameBoot::ResetForTesting();
        // The quotes are part of the search: for MainView it looks for 'Main/MainView', which a
        // longer path would not match.
        EXPECT_NE(errors.find("'Main/" + node + "'"), std::string::npos) << errors;
    }
}

}  // namespace
