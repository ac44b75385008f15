// What a 2 GB phone feels: texture memory, start-up and hitches, headless at
// the phone's 1080 x 1920 on the software renderer.
//  - BM_BootToFirstFrame: from nothing to the main scene's first frame.
//  - BM_LoadingAndHomeFrames: draw calls and blended area (in screens) of the
//    loading frame and of the home frame once loading is over, plus the
//    resident texture memory on home.
//  - BM_HalfScaleFrames: the same figures for home and the dress-up screen on a
//    540 x 960 phone.
//  - BM_EveryTabFirstVisit: every item type's previews shown one tab after
//    the other over home, as the dress-up screen pages them; the worst
//    main-thread frame of those first visits and the resident texture memory
//    once every tab was seen.
//  - BM_PlayScreenFirstTabVisits: the real dress-up screen, every tab opened
//    for the first time one after the other as a tap on it does; the worst
//    main-thread frame of those visits over the median frame.
//  - BM_FullyDressedDoll: one item of every type worn at once over home, and
//    the pages the doll wearing the largest item of every type would touch.
//  - BM_LabelsAtMixedSizes: a screen of labels in every script, each at another
//    size than the one before, shown over home: the main thread's first frame
//    (every label laid out and rasterised) over the ones after it, and how many
//    labels are rasterised again once shown.
// The game streams its pictures (worker decoding, uploads in slices) as it does
// with a window; the boot and the tab visits also run with argument 0, decoding
// each picture on the main thread when first drawn, as headless runs do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LabelPages.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Boot.h"
#include "game/data/DataCenter.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameBoot.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The worst and median main-thread CPU time of the frames, and the one over the other.
void CpuCounters(benchmark::State& state, std::vector<double> cpuFrames) {
    std::sort(cpuFrames.begin(), cpuFrames.end());
    const double worst = cpuFrames.empty() ? 0 : cpuFrames.back();
    const double median = cpuFrames.empty() ? 0 : cpuFrames[cpuFrames.size() / 2];
    state.counters["cpu_worst_ms"] = worst;
    state.counters["cpu_median_ms"] = median;
    state.counters["cpu_worst_over_median_ms"] = worst - median;
}

double MiB(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// A 1080 x 1920 phone, or with `halfScale` a 540 x 960 one (the canvas shown at half size).
engine::GameDriver::Options PhoneOptions(bool stream, bool halfScale = false) {
    engine::GameDriver::Options options;
    options.scene = "Main";
    options.width = halfScale ? 540 : 1080;
    options.height = halfScale ? 960 : 1920;
    options.stream = stream;
    return options;
}

// Bytes of RGBA of the page each atlas sprite lies on.
std::map<std::string, std::pair<std::string, size_t>>& SpritePages() {
    static std::map<std::string, std::pair<std::string, size_t>> pages;
    return pages;
}

// Every sprite path of the baked atlases, grouped by folder ("ItemData/Hat" -> its sprites).
std::map<std::string, std::vector<std::string>> AtlasFolders() {
    std::map<std::string, std::vector<std::string>> folders;
    const std::filesystem::path root = std::filesystem::path(DOLL_ASSET_DIR) / "atlases";
    std::ifstream indexFile(root / "index.json");
    nlohmann::json index = nlohmann::json::parse(indexFile, nullptr, false);
    if (!index.is_object())
        return folders;
    for (const auto& page : index["pages"]) {
        std::ifstream pageFile(std::filesystem::path(DOLL_ASSET_DIR) / page.get<std::string>());
        nlohmann::json j = nlohmann::json::parse(pageFile, nullptr, false);
        if (!j.is_object())
            continue;
        const size_t bytes = j.value("width", 0) * j.value("height", 0) * size_t{4};
        for (const auto& [path, _] : j["sprites"].items()) {
            SpritePages()[path] = {page.get<std::string>(), bytes};
            size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                folders[path.substr(0, slash)].push_back(path);
        }
    }
    for (auto& [folder, paths] : folders)
        std::sort(paths.begin(), paths.end());
    return folders;
}

// The most pages any one dressed doll can touch: the bare doll's pages and, per type, one item (a hand
// with what it holds counts as one). Types whose items share pages (a right eye drawn from the left
// eye's pixels) are tried together, every combination, since their pages count once; the rest add up.
double WorstDollPagesMiB() {
    std::map<std::string, std::map<int, std::set<std::string>>> itemPages;  // type -> number -> pages
    std::set<std::string> basePages;
    for (const auto& [path, page] : SpritePages()) {
        if (path.rfind("Doll/", 0) != 0)
            continue;
        const size_t slash = path.find('/', 5);
        std::string word = path.substr(5, slash - 5);
        if (word == "Base") {
            basePages.insert(page.first);
            continue;
        }
        if (word.size() > 3 && word.compare(word.size() - 3, 3, "Acc") == 0)
            word.resize(word.size() - 3);
        const size_t digit = path.find_first_of("0123456789", slash);
        if (digit == std::string::npos)
            continue;
        itemPages[word][std::atoi(path.c_str() + digit)].insert(page.first);
    }
    std::map<std::string, size_t> bytesOf;
    for (const auto& [path, page] : SpritePages())
        bytesOf[page.first] = page.second;
    auto bytes = [&](const std::set<std::string>& pages) {
        size_t sum = 0;
        for (const std::string& page : pages)
            sum += basePages.count(page) ? 0 : bytesOf[page];
        return sum;
    };
    // Types joined by a shared page.
    std::map<std::string, std::string> parent;
    std::function<std::string(const std::string&)> root = [&](const std::string& w) {
        return parent[w] == w ? w : parent[w] = root(parent[w]);
    };
    std::map<std::string, std::string> typeOfPage;
    for (const auto& [word, items] : itemPages) {
        parent.emplace(word, word);
        for (const auto& [number, pages] : items) {
            for (const std::string& page : pages) {
                auto [it, added] = typeOfPage.emplace(page, word);
                if (!added)
                    parent[root(word)] = root(it->second);
            }
        }
    }
    std::map<std::string, std::vector<std::string>> groups;
    for (const auto& [word, items] : itemPages)
        groups[root(word)].push_back(word);
    size_t worst = 0;
    for (const std::string& page : basePages)
        worst += bytesOf[page];
    for (const auto& [top, words] : groups) {
        // Every combination of one item per type of the group (a pair of twins: 20 x 20).
        std::function<size_t(size_t, const std::set<std::string>&)> most =
            [&](size_t k, const std::set<std::string>& worn) {
                if (k == words.size())
                    return bytes(worn);
                size_t best = 0;
                for (const auto& [number, pages] : itemPages[words[k]]) {
                    std::set<std::string> more = worn;
                    more.insert(pages.begin(), pages.end());
                    best = std::max(best, most(k + 1, more));
                }
                return best;
            };
        worst += most(0, {});
    }
    return MiB(worst);
}

struct FrameFigures {
    int drawCalls = 0;
    double blendedScreens = 0;  // area drawn over, in whole screens
};

// The running game's scene drawn again on a recording device. Labels cache their
// raster per device, so the device must outlive the game.
FrameFigures RecordFrame(engine::App& app, engine::RecordingDevice& device) {
    device.Reset();
    engine::DrawContext context(device, app.CanvasSize(), app.PixelsPerUnit());
    app.GetScene().Draw(context);
    FrameFigures out;
    const float w = static_cast<float>(app.ScreenWidth()), h = static_cast<float>(app.ScreenHeight());
    double area = 0;
    for (const auto& call : device.Calls()) {
        if (call.kind != engine::RecordingDevice::Kind::Quad &&
            call.kind != engine::RecordingDevice::Kind::Geometry)
            continue;
        ++out.drawCalls;
        float x0 = std::clamp(call.dst.x, 0.0f, w), x1 = std::clamp(call.dst.x + call.dst.w, 0.0f, w);
        float y0 = std::clamp(call.dst.y, 0.0f, h), y1 = std::clamp(call.dst.y + call.dst.h, 0.0f, h);
        area += static_cast<double>(std::max(0.0f, x1 - x0)) * std::max(0.0f, y1 - y0);
    }
    out.blendedScreens = area / (static_cast<double>(w) * h);
    return out;
}

// Runs frames until the loading overlay is gone and the textures settled.
void ReachHome(engine::GameDriver& driver) {
    driver.Step(11.0);
}

// A fresh game up to its first frame; null (and the benchmark skipped) when it does not start.
// With toHome, runs on until the loading overlay is gone.
std::unique_ptr<engine::GameDriver> Boot(benchmark::State& state, bool toHome = false, bool stream = true,
                                         bool halfScale = false) {
    RegisterGameTypes();
    engine::SetLogLevel(engine::LogLevel::Error);
    GameBoot::ResetForTesting();
    auto driver = std::make_unique<engine::GameDriver>(PhoneOptions(stream, halfScale));
    if (!driver->Boot()) {
        state.SkipWithError(driver->Error().c_str());
        return nullptr;
    }
    if (toHome)
        ReachHome(*driver);
    return driver;
}

void BM_BootToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        auto driver = Boot(state, false, state.range(0) != 0, state.range(1) != 0);
        if (!driver)
            return;
        state.PauseTiming();
        state.counters["textures_MiB"] = MiB(driver->GetApp().GetResources().ResidentBytes());
        driver.reset();
        state.ResumeTiming();
    }
}
// {streaming, half-scale screen}
BENCHMARK(BM_BootToFirstFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1});

// Resident textures once home has settled, on a full-scale and a half-scale phone.
void BM_HomeTextures(benchmark::State& state) {
    for (auto _ : state) {
        auto driver = Boot(state, true, true, state.range(0) != 0);
        if (!driver)
            return;
        driver->StepFrames(3);
        state.counters["home_textures_MiB"] = MiB(driver->GetApp().GetResources().ResidentBytes());
    }
}
BENCHMARK(BM_HomeTextures)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

void BM_LoadingAndHomeFrames(benchmark::State& state) {
    for (auto _ : state) {
        engine::RecordingDevice recorder(1080, 1920);
        auto booted = Boot(state);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        driver.StepFrames(2);
        FrameFigures loading = RecordFrame(driver.GetApp(), recorder);
        ReachHome(driver);
        FrameFigures home = RecordFrame(driver.GetApp(), recorder);
        state.counters["loading_draws"] = loading.drawCalls;
        state.counters["loading_screens"] = loading.blendedScreens;
        state.counters["home_draws"] = home.drawCalls;
        state.counters["home_screens"] = home.blendedScreens;
        state.counters["home_textures_MiB"] = MiB(driver.GetApp().GetResources().ResidentBytes());
    }
}
BENCHMARK(BM_LoadingAndHomeFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// Home's and the dress-up screen's frames on a half-scale phone (540 x 960), whose labels sit on
// narrower pages: draw calls and blended area.
void BM_HalfScaleFrames(benchmark::State& state) {
    for (auto _ : state) {
        engine::RecordingDevice recorder(540, 960);
        auto booted = Boot(state, true, true, true);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        FrameFigures home = RecordFrame(driver.GetApp(), recorder);
        if (!driver.Tap("Main/Home/BtnDressUp")) {
            state.SkipWithError(driver.Error().c_str());
            return;
        }
        driver.Step(3.0);
        FrameFigures dressUp = RecordFrame(driver.GetApp(), recorder);
        state.counters["home_draws"] = home.drawCalls;
        state.counters["home_screens"] = home.blendedScreens;
        state.counters["dressup_draws"] = dressUp.drawCalls;
        state.counters["dressup_screens"] = dressUp.blendedScreens;
        state.counters["label_pages"] = engine::LabelPages::PageCount(recorder);
    }
}
BENCHMARK(BM_HalfScaleFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

// A panel of images over the whole screen, one per sprite, in a grid.
engine::Node* ShowPanel(engine::App& app, const std::string& name, const std::vector<std::string>& sprites,
                        bool stacked) {
    engine::Node* panel = app.GetScene().Root()->Add<engine::Node>(name);
    panel->Rect().anchorMin = {0, 0};
    panel->Rect().anchorMax = {1, 1};
    panel->Rect().sizeDelta = {0, 0};
    int i = 0;
    for (const std::string& path : sprites) {
        auto* image = panel->Add<engine::Image>(path);
        image->SetSprite(path);
        image->Rect().sizeDelta = stacked ? engine::Vec2{800, 1400} : engine::Vec2{150, 150};
        if (!stacked)
            image->Rect().anchoredPosition = {-450.0f + 180.0f * (i % 6), 800.0f - 180.0f * (i / 6)};
        ++i;
    }
    return panel;
}

void BM_EveryTabFirstVisit(benchmark::State& state) {
    const auto folders = AtlasFolders();
    for (auto _ : state) {
        auto booted = Boot(state, true, state.range(0) != 0);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        engine::App& app = driver.GetApp();
        engine::TextureStore& textures = app.GetResources().Textures();
        double worst = 0;
        std::vector<double> frames;
        std::vector<double> cpuFrames;  // the main thread's own time: other processes' load left out
        int tabs = 0;
        int slowestArrival = 0;  // frames from a tab's first frame until all its pictures are up
        for (const auto& [folder, sprites] : folders) {
            if (folder.rfind("ItemData/", 0) != 0)
                continue;
            ++tabs;
            // The visit: the tab's page of previews built and drawn, then a few frames on it
            // (more while its pictures are still on their way).
            int arrived = -1;
            for (int frame = 0; frame < 30 || (arrived < 0 && frame < 3000); ++frame) {
                Clock::time_point start = Clock::now();
                const double cpuStart = ThreadCpuMs();
                if (frame == 0)
                    ShowPanel(app, "Tab", sprites, false);
                driver.StepFrames(1);
                frames.push_back(Ms(Clock::now() - start));
                cpuFrames.push_back(ThreadCpuMs() - cpuStart);
                worst = std::max(worst, frames.back());
                if (arrived < 0 && textures.Pending() == 0)
                    arrived = frame;
            }
            slowestArrival = std::max(slowestArrival, arrived);
            app.GetScene().Root()->Find("Tab")->Destroy();
            driver.StepFrames(1);
        }
        state.counters["tabs"] = tabs;
        // A frame here is mostly the software renderer filling 1080 x 1920; what a first visit adds
        // to the main thread is the worst frame over the median one.
        std::sort(frames.begin(), frames.end());
        const double median = frames.empty() ? 0 : frames[frames.size() / 2];
        state.counters["worst_frame_ms"] = worst;
        state.counters["median_frame_ms"] = median;
        state.counters["worst_over_median_ms"] = worst - median;
        CpuCounters(state, cpuFrames);
        state.counters["slowest_tab_frames"] = slowestArrival;
        state.counters["textures_MiB"] = MiB(app.GetResources().ResidentBytes());
    }
}
BENCHMARK(BM_EveryTabFirstVisit)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

void BM_PlayScreenFirstTabVisits(benchmark::State& state) {
    for (auto _ : state) {
        auto booted = Boot(state, true, state.range(0) != 0);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        engine::App& app = driver.GetApp();
        engine::TextureStore& textures = app.GetResources().Textures();
        if (!driver.Tap("Main/Home/BtnDressUp")) {
            state.SkipWithError(driver.Error().c_str());
            return;
        }
        driver.Step(3.0);  // the transition, the first tab shown and settled
        auto* play = driver.FindAs<GamePlay>("Main/GamePlay");
        if (!play || !play->IsActiveInHierarchy()) {
            state.SkipWithError("the dress-up screen did not open");
            return;
        }
        std::vector<double> frames;
        std::vector<double> cpuFrames;  // the main thread's own time: other processes' load left out
        double worst = 0;
        std::string worstTab;
        int tabs = 0;
        int slowestArrival = 0;
        for (CatalogueBtn* tab : play->Catalogues()) {
            if (!tab->ActiveSelf() || tab == play->GetCatalogueBtn())
                continue;
            ++tabs;
            const int type = static_cast<int>(tab->GetCatalougeItemType());
            std::vector<double> tabFrames, tabCpu;
            int arrived = -1;
            for (int frame = 0; frame < 30 || (arrived < 0 && frame < 3000); ++frame) {
                Clock::time_point start = Clock::now();
                const double cpuStart = ThreadCpuMs();
                if (frame == 0)
                    tab->HandleChangeCatalouge();
                driver.StepFrames(1);
                frames.push_back(Ms(Clock::now() - start));
                cpuFrames.push_back(ThreadCpuMs() - cpuStart);
                tabFrames.push_back(frames.back());
                tabCpu.push_back(cpuFrames.back());
                if (frames.back() > worst) {
                    worst = frames.back();
                    worstTab = std::to_string(type);
                }
                if (arrived < 0 && textures.Pending() == 0)
                    arrived = frame;
            }
            slowestArrival = std::max(slowestArrival, arrived);
            // Each tab's own figures, for a table: its worst frame and its median one, wall and CPU.
            std::sort(tabFrames.begin(), tabFrames.end());
            std::sort(tabCpu.begin(), tabCpu.end());
            std::fprintf(stderr,
                         "tab type %2d: %2zu items, wall worst %5.1f median %5.1f ms, cpu worst %5.1f median "
                         "%5.1f ms, whole after %d frames\n",
                         type, DataCenter::Instance()->GetPreview(tab->GetCatalougeItemType()).size(),
                         tabFrames.back(), tabFrames[tabFrames.size() / 2], tabCpu.back(),
                         tabCpu[tabCpu.size() / 2], arrived);
        }
        std::sort(frames.begin(), frames.end());
        const double median = frames.empty() ? 0 : frames[frames.size() / 2];
        state.counters["tabs"] = tabs;
        state.counters["worst_frame_ms"] = worst;
        state.counters["median_frame_ms"] = median;
        state.counters["worst_over_median_ms"] = worst - median;
        CpuCounters(state, cpuFrames);
        state.counters["p99_frame_ms"] = frames.empty() ? 0 : frames[frames.size() * 99 / 100];
        state.counters["slowest_tab_frames"] = slowestArrival;
        state.counters["textures_MiB"] = MiB(app.GetResources().ResidentBytes());
        state.SetLabel("worst in type " + worstTab);
    }
}
BENCHMARK(BM_PlayScreenFirstTabVisits)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);

void BM_FullyDressedDoll(benchmark::State& state) {
    const auto folders = AtlasFolders();
    for (auto _ : state) {
        auto booted = Boot(state, true);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        engine::App& app = driver.GetApp();
        size_t before = app.GetResources().ResidentBytes();
        // The body and one item of every type, the way a dressed doll stacks them.
        std::vector<std::string> worn;
        for (const auto& [folder, sprites] : folders) {
            if (folder == "Doll/Base")
                worn.insert(worn.end(), sprites.begin(), sprites.end());
            else if (folder.rfind("Doll/", 0) == 0)
                worn.push_back(sprites.front());
        }
        std::map<std::string, size_t> pages;
        for (const std::string& path : worn)
            pages.insert(SpritePages()[path]);
        size_t touched = 0;
        for (const auto& [page, bytes] : pages)
            touched += bytes;
        state.counters["doll_pages"] = static_cast<double>(pages.size());
        state.counters["doll_pages_touched_MiB"] = MiB(touched);
        state.counters["doll_pages_worst_MiB"] = WorstDollPagesMiB();
        ShowPanel(app, "Doll", worn, true);
        driver.StepFrames(60);
        state.counters["worn_sprites"] = static_cast<double>(worn.size());
        state.counters["textures_MiB"] = MiB(app.GetResources().ResidentBytes());
        state.counters["resident_added_MiB"] = MiB(app.GetResources().ResidentBytes() - before);
    }
}
BENCHMARK(BM_FullyDressedDoll)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LabelsAtMixedSizes(benchmark::State& state) {
    static const char* const kTexts[] = {
        "Dress Up",
        "Th\u1eddi trang m\u1edbi",
        "\u041d\u0430\u0433\u0440\u0430\u0434\u0430",
        "Daily Reward 250",
        "\u0915\u093f\u0938\u094d\u0924 \u0916\u0930\u0940\u0926\u0947\u0902",
        "\u4eca\u65e5\u5956\u52b1",
        "Leaderboard",
        "C\u1eeda h\u00e0ng",
    };
    constexpr int kLabels = 48;
    for (auto _ : state) {
        auto booted = Boot(state, true);
        if (!booted)
            return;
        engine::GameDriver& driver = *booted;
        engine::App& app = driver.GetApp();
        std::vector<double> firstFrames, laterFrames;
        int renderedAgain = 0;
        for (int round = 0; round < 6; ++round) {
            engine::Node* panel = app.GetScene().Root()->Add<engine::Node>("Labels");
            panel->Rect().anchorMin = {0, 0};
            panel->Rect().anchorMax = {1, 1};
            panel->Rect().sizeDelta = {0, 0};
            std::vector<engine::Text*> labels;
            for (int i = 0; i < kLabels; ++i) {
                auto* label = panel->Add<engine::Text>("Label" + std::to_string(i));
                // Each round says something else, so every label is laid out and drawn anew.
                label->SetText(std::string(kTexts[(i + round) % std::size(kTexts)]) + " " +
                               std::to_string(round));
                label->SetFontSize(24 + 4 * ((i * 5 + round) % 13));
                label->SetBold(i % 3 == 0);
                if (i % 4 == 0)
                    label->SetOutline({0.3f, 0.1f, 0.2f, 1.0f}, 3.0f);
                label->Rect().sizeDelta = {480, 80};
                label->Rect().anchoredPosition = {-270.0f + 540.0f * (i % 2), 900.0f - 75.0f * (i / 2)};
                labels.push_back(label);
            }
            for (int frame = 0; frame < 10; ++frame) {
                const double cpuStart = ThreadCpuMs();
                driver.StepFrames(1);
                (frame == 0 ? firstFrames : laterFrames).push_back(ThreadCpuMs() - cpuStart);
            }
            for (engine::Text* label : labels)
                renderedAgain += label->RenderCount() - 1;
            panel->Destroy();
            driver.StepFrames(1);
        }
        std::sort(firstFrames.begin(), firstFrames.end());
        std::sort(laterFrames.begin(), laterFrames.end());
        const double first = firstFrames[firstFrames.size() / 2];
        const double later = laterFrames[laterFrames.size() / 2];
        state.counters["labels"] = kLabels;
        state.counters["cpu_first_frame_ms"] = first;
        state.counters["cpu_later_frame_ms"] = later;
        state.counters["cpu_first_over_later_ms"] = first - later;
        state.counters["rendered_again"] = renderedAgain;
    }
}
BENCHMARK(BM_LabelsAtMixedSizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
