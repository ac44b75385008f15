// Frame cost of a battle at its busiest, on the recording device (tweens +
// updates + draw submission, no rasterising): the half second after the
// fourth stage begins, with a love tap every frame, so both stage bullets,
// the taps' bullets and rising texts, the star bursts of the last stages, two
// rounds of cheer labels and the comment stream are all on screen; then the
// result screen's first second with its confetti and swinging pointer.
// Target: under 2 ms a frame. Ten battles are played in a row, and the nodes
// the battle and coin pools hold are counted after each, which must stay the
// same from the second battle on (the pools reuse, they do not grow).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/core/Log.h"
#include "engine/platform/FakePlatform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/scene/Scene.h"
#include "engine/testing/GameDriver.h"
#include "engine/tween/TweenManager.h"
#include "game/Boot.h"
#include "game/battle/BattleSceneController.h"
#include "game/battle/WinLoseController.h"
#include "game/doll/GamePlay.h"
#include "game/progression/PopupLeaderboard.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/GameBoot.h"
#include "game/shell/MainView.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

int CountNodes(const engine::Node* node) {
    if (!node)
        return 0;
    int count = 1;
    for (size_t i = 0; i < node->ChildCount(); ++i)
        count += CountNodes(node->Child(i));
    return count;
}

struct BattleGame : BenchGame {
    BattleGame() : BenchGame(Seeded()) { booted = booted && MainView::Instance() != nullptr; }
    // The game goes before the recorder its labels keep their rasters on.
    ~BattleGame() { driver.reset(); }
    BattleGame(const BattleGame&) = delete;
    BattleGame& operator=(const BattleGame&) = delete;
    static engine::GameDriver::Options Seeded() {
        engine::GameDriver::Options options;
        options.seed = 7;
        return options;
    }

    // One frame as the App runs it, drawn into the recording device; its seconds.
    double RecordedFrame() {
        engine::App& app = driver->GetApp();
        const auto start = std::chrono::steady_clock::now();
        engine::TweenManager::Instance().Update(kDt, kDt);
        app.GetScene().Update(kDt);
        app.GetScene().LateUpdate(kDt);
        device.Reset();
        engine::DrawContext context(device, app.CanvasSize(), 1.0f);
        app.GetScene().Draw(context);
        app.GetScene().FlushDestroyed();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void EnterBattle() {
        MainView::Instance()->ShowBattle();
        driver->Step(2.5);
        GamePlay::Instance()->OnClickBtnEnterPK();
        driver->Step(3.5);  // the versus staging hands over
    }

    // Back home through the result, the leaderboard and the transitions.
    void LeaveBattle() {
        driver->Step(2.0);  // the comparison's two seconds, the hand-over
        if (WinLoseController* result = WinLoseController::Exists() ? WinLoseController::Instance() : nullptr)
            result->OnClickNothank();
        driver->Step(6.0);  // the coins, the climb (after a win)
        if (auto* board = driver->FindAs<PopupLeaderboard>("Main/Popups/PopupLeaderboard");
            board && board->ActiveSelf())
            board->OnClickClose();
        driver->Step(2.0);
        // An interstitial the gate shows is closed as soon as it lets the player.
        for (int i = 0; i < 40 && driver->Visible("Main/Ads/Interstitial"); ++i) {
            if (driver->Visible("Main/Ads/Interstitial/BtnClose"))
                driver->Tap("Main/Ads/Interstitial/BtnClose");
            driver->Step(0.25);
        }
        driver->Step(4.0);  // the transition home
        atHome = driver->Visible("Main/Home");
    }

    int PooledNodes() const {
        return CountNodes(driver->Find("Main/GamePlay/Battle")) + CountNodes(driver->Find("Main/SplashCoin"));
    }

    engine::RecordingDevice device{1080, 1920};
    bool atHome = true;
};

void Report(benchmark::State& state, std::vector<double>& frames) {
    std::sort(frames.begin(), frames.end());
    double sum = 0;
    for (double f : frames)
        sum += f;
    state.counters["mean_ms"] = frames.empty() ? 0 : sum / static_cast<double>(frames.size()) * 1e3;
    state.counters["p95_ms"] = frames.empty() ? 0 : frames[frames.size() * 95 / 100] * 1e3;
    state.counters["max_ms"] = frames.empty() ? 0 : frames.back() * 1e3;
}

void BM_ContestBusiestFrame(benchmark::State& state) {
    BattleGame game;
    if (!game.booted) {
        state.SkipWithError("the game did not boot");
        return;
    }
    std::vector<double> contest;
    std::vector<double> result;
    std::vector<int> pooled;
    double laterContestMax = 0;
    double laterResultMax = 0;
    int maxLive = 0;
    size_t maxCalls = 0;
    for (auto _ : state) {
        for (int battle = 0; battle < 10; ++battle) {
            game.EnterBattle();
            BattleSceneController* screen = BattleSceneController::Instance();
            game.driver->Step(BattleContest::STAGE_TIMES[3] - screen->Contest().Elapsed());
            for (int frame = 0; frame < 30; ++frame) {
                screen->OnClickBtnLove();
                const double seconds = game.RecordedFrame();
                contest.push_back(seconds);
                if (battle > 0)
                    laterContestMax = std::max(laterContestMax, seconds);
                maxLive = std::max(maxLive, screen->LiveEffects());
                maxCalls = std::max(maxCalls, game.device.Calls().size());
            }
            game.driver->Step(BattleContest::HAND_OVER_TIME - screen->Contest().Elapsed());
            for (int frame = 0; frame < 60; ++frame) {
                result.push_back(game.RecordedFrame());
                if (battle > 0)
                    laterResultMax = std::max(laterResultMax, result.back());
            }
            game.LeaveBattle();
            pooled.push_back(game.PooledNodes());
            if (!game.atHome) {
                state.SkipWithError("a battle did not end at home");
                return;
            }
        }
        double sum = 0;
        for (double f : contest)
            sum += f;
        // The iteration's time is one busiest frame's, on average.
        state.SetIterationTime(contest.empty() ? 0 : sum / static_cast<double>(contest.size()));
    }
    Report(state, contest);
    std::vector<double> copy = result;
    std::sort(copy.begin(), copy.end());
    state.counters["result_max_ms"] = copy.empty() ? 0 : copy.back() * 1e3;
    // The first battle builds the pools' instances and the labels' textures; later ones only reuse.
    state.counters["later_battles_max_ms"] = laterContestMax * 1e3;
    state.counters["later_results_max_ms"] = laterResultMax * 1e3;
    state.counters["live_effects_max"] = maxLive;
    state.counters["draw_calls_max"] = static_cast<double>(maxCalls);
    state.counters["pooled_nodes_battle1"] = pooled.empty() ? 0 : pooled.front();
    state.counters["pooled_nodes_battle2"] = pooled.size() > 1 ? pooled[1] : 0;
    state.counters["pooled_nodes_battle10"] = pooled.empty() ? 0 : pooled.back();
}
BENCHMARK(BM_ContestBusiestFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

}  // namespace
