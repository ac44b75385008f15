// The layers point one way: game on sdk on engine, and inside the engine the
// basics (engine/core) lean on nothing. An include that runs up a layer drags
// the higher room into every test and tool of the lower one, so it fails here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Under(const std::string& path, const std::string& folder) {
    return path.compare(0, folder.size(), folder) == 0;
}

// Why `from` may not include `to` (both relative to the source root), or
// nothing when the include runs down or sideways.
std::optional<std::string> UpwardInclude(const std::string& from, const std::string& to) {
    struct Rule {
        const char* from;
        const char* to;
        const char* why;
        const char* exceptFrom = nullptr;  // includers the rule leaves alone
        const char* exceptTo = nullptr;    // included files the rule leaves alone
    };
    static const Rule kRules[] = {
        {"engine/", "sdk/", "the engine knows no service"},
        {"engine/", "game/", "the engine knows no game"},
        {"sdk/", "game/", "the services know no screen"},
        {"engine/core/", "engine/", "the basics include no other engine room", nullptr, "engine/core/"},
        {"engine/", "engine/samples/", "the samples sit above the widgets they show", "engine/samples/"},
        {"engine/tween/", "engine/ui/", "widget tweens live beside their widgets"},
    };
    for (const Rule& rule : kRules) {
        if (Under(from, rule.from) && Under(to, rule.to) &&
            !(rule.exceptFrom && Under(from, rule.exceptFrom)) &&
            !(rule.exceptTo && Under(to, rule.exceptTo)))
            return std::string(rule.why);
    }
    return std::nullopt;
}

// The quoted includes of `file`, as paths from `root`: root-relative when they
// name a file there, else resolved beside the including file.
std::vector<std::string> QuotedIncludes(const fs::path& root, const fs::path& file) {
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, kInclude))
            continue;
        const std::string name = m[1].str();
        fs::path target = root / name;
        if (!fs::exists(target))
            target = file.parent_path() / name;
        out.push_back(
            fs::exists(target)
                ? fs::relative(fs::weakly_canonical(target), fs::weakly_canonical(root)).generic_string()
                : name);
    }
    return out;
}

// "file -> include: why" for every upward include under the layer folders.
std::vector<std::string> UpwardIncludes(const fs::path& root) {
    std::vector<std::string> found;
    for (const char* layer : {"engine", "sdk", "game"}) {
        if (!fs::exists(root / layer))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
                continue;
            const std::string from = fs::relative(entry.path(), root).generic_string();
            for (const std::string& to : QuotedIncludes(root, entry.path())) {
                if (auto why = UpwardInclude(from, to))
                    found.push_back(from + " -> " + to + ": " + *why);
            }
        }
    }
    return found;
}

TEST(IncludeLayers, RulesTellUpFromDown) {
    struct Case {
        const char* from;
        const char* to;
        bool upward;
    };
    const Case cases[] = {
        {"engine/ui/Text.cpp", "game/data/UserData.h", true},
        {"engine/app/App.cpp", "sdk/NB_Data.h", true},
        {"sdk/NB_Data.cpp", "game/data/UserData.h", true},
        {"engine/core/Log.cpp", "engine/app/App.h", true},
        {"engine/core/Log.cpp", "engine/scene/Geometry.h", true},
        {"engine/ui/Widgets.cpp", "engine/samples/WidgetGallery.h", true},
        {"engine/tween/Tweens.cpp", "engine/ui/Image.h", true},
        {"engine/core/Log.cpp", "engine/core/Log.h", false},
        {"engine/ui/Text.cpp", "engine/core/Log.h", false},
        {"engine/samples/WidgetGallery.cpp", "engine/ui/Image.h", false},
        {"engine/samples/Samples.cpp", "engine/samples/WidgetGallery.h", false},
        {"sdk/NB_Data.cpp", "engine/storage/Prefs.h", false},
        {"game/shell/Home.cpp", "sdk/NB_Data.h", false},
        {"game/shell/Home.cpp", "engine/samples/Samples.h", false},
        {"engine/ui/WidgetTweens.cpp", "engine/tween/Tween.h", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpwardInclude(c.from, c.to).has_value(), c.upward) << c.from << " -> " << c.to;
}

// A small tree with one include each way, written both root-relative and
// beside the file: only the upward ones are reported.
TEST(IncludeLayers, ScanFindsUpwardIncludesInATree) {
    const fs::path root = fs::temp_directory_path() / ("include_layers_" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel) << text;
    };
    write("game/data/UserData.h", "#pragma once\n");
    write("engine/core/Log.h", "#pragma once\n");
    write("engine/core/Bad.cpp", "#include \"engine/scene/Node.h\"\n");
    write("engine/scene/Node.h", "#pragma once\n#include \"engine/core/Log.h\"\n");
    write("engine/scene/Node.cpp", "#include \"Node.h\"\n  #  include \"../../game/data/UserData.h\"\n");
    write("sdk/Fine.cpp", "#include \"engine/core/Log.h\"\n#include <vector>\n");

    const std::vector<std::string> found = UpwardIncludes(root);
    fs::remove_all(root);
    ASSERT_EQ(found.size(), 2u) << testing::PrintToString(found);
    std::vector<std::string> sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted[0].rfind("engine/core/Bad.cpp -> engine/scene/Node.h", 0), 0u) << sorted[0];
    EXPECT_EQ(sorted[1].rfind("engine/scene/Node.cpp -> game/data/UserData.h", 0), 0u) << sorted[1];
}

TEST(IncludeLayers, SourceTreeIncludesRunDownOnly) {
    const std::vector<std::string> found = UpwardIncludes(DOLL_SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << testing::PrintToString(found);
}

}  // namespace
