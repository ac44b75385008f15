/*
 * Checks how the shell moves between screens, on nodes built by hand. ViewsTest hangs the home
 * view, the play view and the switcher under one root, calls the switcher, then reads back which
 * view is active, which events are pending and what the audio log holds. TransitionTest does the
 * same for the loading cover inside a scene. Time is advanced with Pump, so an expectation on a
 * fade or delay belongs to the seconds pumped before it. The other tests feed tables of boundary
 * values to static functions and singletons.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Text.h"
#include "game/data/UserData.h"
#include "game/data/WaifuHelper.h"
#include "game/doll/GamePlay.h"
#include "game/shell/ArtImage.h"
#include "game/shell/AvatarRow.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/Language.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "sdk/FirebaseManager.h"

namespace {

// Events the tracking layer holds until it is ready, in order.
std::vector<std::string> Tracked() {
    return NimbrelSDK::FirebaseManager::Instance()->PendingEvents();
}

class SceneFlowTest : public gametest::GameTest {};

TEST_F(SceneFlowTest, StartLevelCountsOnlyAfterAWinAndStopsAtOneHundred) {
    struct Case {
        const char* what;
        int startCount;
        int numWin;
        int switches;
        std::vector<std::string> events;
        int finalCount;
    };
    // In these rows the count rises by one only where it equals the number of wins: 1 and 1 give
    // 2, while 3 and 5 stay at 3, and 1 and 0 stay at 1. The event then carries the resulting
    // count. Past one hundred the count still moves, 100 to 101, but no event goes out.
    const Case cases[] = {
        {"first level", 0, 0, 1, {"start_level_1"}, 1},
        {"level not won yet repeats", 1, 0, 2, {"start_level_1", "start_level_1"}, 1},
        {"after one win", 1, 1, 1, {"start_level_2"}, 2},
        {"won several, count follows wins only once", 3, 5, 2, {"start_level_3", "start_level_3"}, 3},
        {"level one hundred", 99, 99, 1, {"start_level_100"}, 100},
        {"past one hundred nothing is sent", 100, 100, 1, {}, 101},
        {"far past", 250, 10, 1, {}, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expectation compares the whole pending list, so events left by the previous row have
        // to go first.
        NimbrelSDK::FirebaseManager::ResetForTesting();
        UserData::Instance()->SetStartLevelCount(c.startCount);
        UserData::Instance()->SetNumWin(c.numWin);
        // Wins stay fixed across the switches, so a second call must repeat the level instead of
        // counting up again.
        for (int i = 0; i < c.switches; ++i)
            MainView::SendStartLevelEvent();
        EXPECT_EQ(Tracked(), c.events);
        EXPECT_EQ(UserData::Instance()->StartLevelCount(), c.finalCount);
    }
}

TEST_F(SceneFlowTest, TabletIsAScreenAtMostOnePointSevenTall) {
    struct Case {
        float w, h;
        bool tablet;
    };
    // The limit itself counts as a tablet: 1700 / 1000 is exactly 1.7 and passes, 1701 / 1000 is
    // just over and does not.
    const Case cases[] = {{1080, 1920, false}, {1200, 1920, true}, {1000, 1700, true},
                          {1000, 1701, false}, {1536, 2048, true}, {720, 1600, false}};
    for (const Case& c : cases)
        EXPECT_EQ(GameManager::IsTabletScreen(c.w, c.h), c.tablet) << c.w << "x" << c.h;
}

TEST_F(SceneFlowTest, AdGateRunsTheCallbackAtOnceWhileNoInterstitialIsReady) {
    int runs = 0;
    GameManager::Instance()->ShowLoadingAdsInter(false, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
    // Passing true does not hold the callback back here either; it has run by the time the call
    // returns.
    GameManager::Instance()->ShowLoadingAdsInter(true, [&] { ++runs; });
    EXPECT_EQ(runs, 2);
    // An empty callback is accepted; the call only has to return.
    GameManager::Instance()->ShowLoadingAdsInter(false, nullptr);
}

// The views and managers the view switcher drives, built by hand.
class ViewsTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::AudioSystem::Init(true);
        _root = std::make_unique<engine::Node>("Main");
        _home = _root->Add<Home>();
        _home->SetName("Home");
        _play = _root->Add<GamePlay>();
        _play->SetName("GamePlay");
        _view = _root->Add<MainView>();
        _miku = _root->Add<Miku>();
        _sfx = SFXManager::Instance();
        // The binder gathers its errors instead of stopping at the first, and a fatal failure here
        // keeps the test body from running on a half-bound view.
        engine::PrefabBinder binder("test");
        _view->Bind(binder);
        ASSERT_TRUE(binder.Errors().empty());
    }
    void TearDown() override {
        // The nodes go while the audio system still exists, and the base fixture goes last, the
        // reverse of SetUp.
        _root.reset();
        engine::AudioSystem::Shutdown();
        GameTest::TearDown();
    }
    // Counts only the records marked as music, so sound effects in the same log do not disturb the
    // expectations.
    int MusicPlays() {
        int n = 0;
        for (const auto& record : engine::AudioSystem::PlayedLog())
            n += record.music ? 1 : 0;
        return n;
    }
    // Steps of a sixtieth of a second are fine enough to tell 0.45 s from 0.55 s in the music
    // test.
    void Frames(double seconds) { Pump(seconds, 1.0f / 60.0f, {_miku}); }

    // Owns the nodes added in SetUp; the raw pointers to them below dangle once TearDown resets
    // it.
    std::unique_ptr<engine::Node> _root;
    Home* _home = nullptr;
    GamePlay* _play = nullptr;
    MainView* _view = nullptr;
    Miku* _miku = nullptr;
    SFXManager* _sfx = nullptr;
};

TEST_F(ViewsTest, ExactlyOneViewShowsAfterEverySwitch) {
    struct Step {
        void (*run)(MainView&);
        bool home;
        Configs::GAME_MODE mode;
    };
    // The steps run in order on one set of views, each starting from the state the last one left.
    // Going home keeps the play view's mode, which is why the second row still expects BATTLE.
    const Step steps[] = {
        {[](MainView& v) { v.ShowBattle(); }, false, Configs::GAME_MODE::BATTLE},
        {[](MainView& v) { v.ShowHome(FromToHome::Battle); }, true, Configs::GAME_MODE::BATTLE},
        {[](MainView& v) { v.ShowDressUp(); }, false, Configs::GAME_MODE::DRESS_UP},
        {[](MainView& v) { v.ShowCosplay(); }, false, Configs::GAME_MODE::COSPLAY},
        {[](MainView& v) { v.ShowHome(FromToHome::Cosplay); }, true, Configs::GAME_MODE::COSPLAY},
    };
    for (const Step& s : steps) {
        s.run(*_view);
        EXPECT_EQ(_view->IsShowHome(), s.home);
        EXPECT_EQ(_home->ActiveSelf(), s.home);
        EXPECT_EQ(_play->ActiveSelf(), !s.home);
        EXPECT_EQ(_play->GameMode(), s.mode);
    }
    EXPECT_EQ(_home->LastFrom(), FromToHome::Cosplay);
    // Only dress-up and battle start a level.
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"start_level_1", "start_level_1"}));
}

TEST_F(ViewsTest, ReturningHomeFadesIntoTheHomeMusicAfterHalfASecond) {
    _view->SetMusicType(Configs::MUSIC_TYPE::BATTLE);
    _view->ShowHome(FromToHome::Battle);
    // The music type changes within the call itself; only the sound waits.
    EXPECT_EQ(_view->MusicType(), Configs::MUSIC_TYPE::HOMEGAMEPLAY);
    Frames(0.45);
    EXPECT_EQ(MusicPlays(), 0);
    Frames(0.1);
    // Must be fatal, since the next line takes the last entry of the log.
    ASSERT_GE(MusicPlays(), 1);
    EXPECT_EQ(engine::AudioSystem::PlayedLog().back().clip, "Sounds/musicHomeGameplay");
    EXPECT_TRUE(_sfx->BgMusic()->Loop());
    Frames(3.0);
    EXPECT_FLOAT_EQ(_sfx->BgMusic()->Volume(), 1.0f);
    EXPECT_TRUE(_sfx->BgMusic()->IsPlaying());
}

TEST_F(ViewsTest, WithMusicOffReturningHomePlaysNothing) {
    // Set before the switch, and two seconds are then pumped, well past the half second after
    // which music would otherwise start.
    UserData::Instance()->SetIsMusic(false);
    _view->ShowHome(FromToHome::DressUp);
    Frames(2.0);
    EXPECT_EQ(MusicPlays(), 0);
    EXPECT_FALSE(_sfx->BgMusic()->IsPlaying());
}

class TransitionTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // In a scene, so hiding it runs OnDisable as in the game.
        _transition = _scene.Root()->Add<Transition>();
        auto* bar = _transition->Add<engine::Node>("Bar");
        bar->Add<ArtImage>("Fill");
        _transition->Add<Language>("TxtLoading")->SetTextKey("loading");
        auto* row = _transition->Add<engine::Node>("Avatars");
        for (int i = 0; i < 3; ++i)
            row->Add<engine::Node>("Slot")->Add<ArtImage>("Picture");
        engine::PrefabBinder binder("test");
        _transition->Bind(binder);
        ASSERT_TRUE(binder.Errors().empty());
        // Each test begins with the cover hidden, so MoveIn has to show it by itself.
        _transition->SetActive(false);
    }
    engine::Scene _scene;
    Transition* _transition = nullptr;
};

TEST_F(TransitionTest, CallbackRunsAtTheEndUnderTheCoverThenItHides) {
    bool coveredAtCallback = false;
    int runs = 0;
    _transition->MoveIn([&] {
        ++runs;
        // Read inside the callback because the cover is already hidden again when Pump returns.
        coveredAtCallback = _transition->ActiveSelf();
    });
    EXPECT_TRUE(_transition->ActiveSelf());
    EXPECT_EQ(*_transition->txtLoading->DisplayedText(), "Loading...");
    // The fill takes two seconds. At one second OutQuad gives 1 - (1 - 0.5)^2 = 0.75, and the 1.05
    // s pumped below carries it past the end.
    Pump(1.0);
    EXPECT_GT(_transition->imgBarProgress->FillAmount(), 0.5f);  // OutQuad is past half at half time
    EXPECT_LT(_transition->imgBarProgress->FillAmount(), 1.0f);
    EXPECT_EQ(runs, 0);
    Pump(1.05);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(coveredAtCallback);
    EXPECT_FALSE(_transition->ActiveSelf());
}

TEST_F(TransitionTest, RestartDropsTheEarlierCallbackAndHidingStopsIt) {
    int first = 0, second = 0;
    _transition->MoveIn([&] { ++first; });
    Pump(1.5);
    // Restarts 1.5 s into the first run. One second later the first run's end has passed without a
    // callback, and the second fires only once its own two seconds are over.
    _transition->MoveIn([&] { ++second; });
    EXPECT_FLOAT_EQ(_transition->imgBarProgress->FillAmount(), 0.0f);
    Pump(1.0);
    EXPECT_EQ(second, 0);
    Pump(1.1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    int third = 0;
    _transition->MoveIn([&] { ++third; });
    Pump(0.5);
    _transition->SetActive(false);
    // Long enough to pass the end of the interrupted run, so a callback that survived the hiding
    // would show.
    Pump(3.0);
    EXPECT_EQ(third, 0);
}

TEST(AvatarRowDraw, NeverShowsTheLastPortraitNorRepeats) {
    struct Case {
        size_t pool, slots, filled;
    };
    // The last portrait is held back, so a draw fills the smaller of the slots and the pool less
    // one: 6 portraits fill 5 slots, 5 fill only 4, and pools of 1 and 0 fill none.
    const Case cases[] = {{24, 5, 5}, {6, 5, 5}, {5, 5, 4}, {1, 5, 0}, {0, 3, 0}};
    for (const Case& c : cases) {
        // A single draw could keep the rules by chance, so each case is drawn thirty times.
        for (int round = 0; round < 30; ++round) {
            auto picks = AvatarRow::Draw(c.pool, c.slots);
            ASSERT_EQ(picks.size(), c.filled) << c.pool << " portraits, " << c.slots << " slots";
            std::set<int> distinct(picks.begin(), picks.end());
            EXPECT_EQ(distinct.size(), picks.size());
            // The pool size is cast before one is subtracted, which keeps the bound signed.
            for (int p : picks)
                EXPECT_LT(p, static_cast<int>(c.pool) - 1);
        }
    }
}

}  // namespace
