/*
 * Drives the small widgets and the sound manager one at a time, without a booted game. Widgets
 * that need children are loaded from JSON layouts through Prefab, which looks types up by name, so
 * the fixture registers the game types before each test; labels are constructed directly. The
 * settings in UserData are the shared state: a test writes a flag, calls the widget or SFXManager,
 * then reads the result from the audio log, the fake platform or the node tree. The last test
 * turns to loading itself and checks which numbers a layout may hold.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/audio/AudioSystem.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/platform/FakePlatform.h"
#include "engine/resources/Prefab.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/tween/Tweens.h"
#include "game/Boot.h"
#include "game/data/UserData.h"
#include "game/doll/PageView.h"
#include "game/shell/Popup.h"
#include "game/shell/SFXManager.h"
#include "game/shell/SwitchButton.h"
#include "game/shell/TextValue.h"
#include "game/shell/TouchManager.h"

namespace {

class WidgetsTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameTypes();
        // Tests compare the size of the whole play log, so each one depends on starting with an
        // empty log.
        engine::AudioSystem::Init(true);
    }
    void TearDown() override {
        engine::AudioSystem::Shutdown();
        GameTest::TearDown();
    }
    template <typename T>
    std::unique_ptr<T> Build(const nlohmann::json& json) {
        // A failed load records the loader's message and yields null, and so does a root that is
        // not a T. The check here does not stop the test, so callers assert on the result before
        // using it.
        std::string error;
        auto node =
            engine::Prefab::InstantiateJson(std::make_shared<const nlohmann::json>(json), "test", &error);
        EXPECT_TRUE(node) << error;
        return std::unique_ptr<T>(dynamic_cast<T*>(node.release()));
    }
};

// The silent backend records plays of clips it could load; without the baked
// clips "nothing played" would prove nothing, so the tests demand them.
bool ClipsBaked() {
    return engine::AudioClip::Load("Sounds/button") != nullptr;
}

TEST_F(WidgetsTest, SoundOffSilencesEveryEffectAndTheSwitchAppliesToTheNextCall) {
    ASSERT_TRUE(ClipsBaked()) << "the build bakes the sound clips before the tests";
    SFXManager* sfx = SFXManager::Instance();
    UserData::Instance()->SetIsSound(false);
    for (int i = 0; i < 8; ++i)
        sfx->PlaySound(static_cast<Configs::SOUND_INDEX>(i));
    EXPECT_TRUE(engine::AudioSystem::PlayedLog().empty());
    // The flag is read when a sound is asked for, so the same manager plays again without being
    // rebuilt.
    UserData::Instance()->SetIsSound(true);
    sfx->PlaySound(Configs::SOUND_INDEX::WIN);
    ASSERT_EQ(engine::AudioSystem::PlayedLog().size(), 1u);
    EXPECT_EQ(engine::AudioSystem::PlayedLog()[0].clip, "Sounds/win");
    EXPECT_TRUE(engine::AudioSystem::PlayedLog()[0].oneShot);
}

TEST_F(WidgetsTest, PlayMusicWithMusicOffStopsWhatPlays) {
    ASSERT_TRUE(ClipsBaked()) << "the build bakes the sound clips before the tests";
    SFXManager* sfx = SFXManager::Instance();
    sfx->PlayMusic(Configs::MUSIC_TYPE::BATTLE);
    EXPECT_TRUE(sfx->BgMusic()->IsPlaying());
    EXPECT_EQ(engine::AudioSystem::PlayedLog().back().clip, "Sounds/musicBattle");
    UserData::Instance()->SetIsMusic(false);
    // With music off the request acts as a stop: the battle track ends and the new one is not
    // started, so the log keeps its single entry.
    sfx->PlayMusic(Configs::MUSIC_TYPE::HOMEGAMEPLAY);
    EXPECT_FALSE(sfx->BgMusic()->IsPlaying());
    EXPECT_EQ(engine::AudioSystem::PlayedLog().size(), 1u);
}

TEST_F(WidgetsTest, VibrateHonoursTheSwitch) {
    // Declared before the run context, which is given its address, so that it is destroyed after
    // it.
    engine::FakePlatform platform;
    engine::ScopedRunContext run;
    run.Use(&platform);
    SFXManager::Instance()->Vibrate();
    UserData::Instance()->SetIsVibrate(false);
    SFXManager::Instance()->Vibrate();
    // One entry for two calls: the first vibrates for 100, the second finds the switch off and
    // adds nothing.
    EXPECT_EQ(platform.vibrations, (std::vector<int>{100}));
}

TEST_F(WidgetsTest, CountingLabelRoundsUpAndEndsExactly) {
    TextValue label;
    // The second argument sets the value at once; without it the label counts towards the target
    // over one second.
    label.SetValue(10, true);
    EXPECT_EQ(*label.DisplayedText(), "10");
    label.SetValue(5);
    label.Tick(1.0f / 60.0f);
    EXPECT_EQ(*label.DisplayedText(), "10");  // 9.92 rounds up
    label.Tick(0.2f);
    EXPECT_EQ(label.Value(), 9);  // ceil(10 - 0.2167 * 5) = ceil(8.92)
    // Sixty more frames bring the elapsed time to about 1.22 s, past the end of the count, and the
    // label must rest on 5 without overshooting.
    for (int i = 0; i < 60; ++i)
        label.Tick(1.0f / 60.0f);
    EXPECT_EQ(*label.DisplayedText(), "5");
    EXPECT_FALSE(label.IsCounting());
}

TEST_F(WidgetsTest, NewCountRestartsFromTheValueShown) {
    TextValue label;
    label.SetValue(0, true);
    label.SetValue(100);
    label.Tick(0.5f);
    EXPECT_EQ(label.Value(), 50);
    // Retargets halfway through the count, with 50 on display. The new count gets a full second of
    // its own: 50 to 25 after half of it, 0 at the end.
    label.SetValue(0);
    label.Tick(0.5f);
    EXPECT_EQ(label.Value(), 25);  // halfway from 50, not from 100
    label.Tick(0.5f);
    EXPECT_EQ(label.Value(), 0);
    // Setting a value at once also ends counting, so the tick that follows must leave 7 alone.
    label.SetValue(7, true);
    label.Tick(1.0f);
    EXPECT_EQ(*label.DisplayedText(), "7");
}

// A track 144 wide with an offset of 12 puts the knob's resting places at 144 / 2 - 12 = 60 either
// side of the centre. The type string picks the stored setting the switch works on.
nlohmann::json SwitchJson(const char* type) {
    return {{"type", "SwitchButton"},
            {"name", "Switch"},
            {"rect", {{"size", {144, 84}}}},
            {"props", {{"switchType", type}, {"offset", 12}}},
            {"children",
             {{{"type", "ArtImage"},
               {"name", "Track"},
               {"rect", {{"size", {144, 84}}}},
               {"children", {{{"type", "ArtImage"}, {"name", "Knob"}, {"rect", {{"size", {60, 60}}}}}}}},
              {{"type", "Node"}, {"name", "StatusOff"}},
              {{"type", "Node"}, {"name", "StatusOn"}}}}};
}

TEST_F(WidgetsTest, SwitchShowsTheStoredStateAndToggleStoresItsFlag) {
    struct Case {
        const char* type;
        std::function<bool()> flag;
        std::function<void(bool)> setFlag;
    };
    UserData* user = UserData::Instance();
    const Case cases[] = {
        {"sound", [user] { return user->IsSound(); }, [user](bool v) { user->SetIsSound(v); }},
        {"music", [user] { return user->IsMusic(); }, [user](bool v) { user->SetIsMusic(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Stored before the switch is built and loaded, so the off state it shows comes from the
        // user data.
        c.setFlag(false);
        auto sw = Build<SwitchButton>(SwitchJson(c.type));
        ASSERT_TRUE(sw);
        sw->LoadDataStart();
        EXPECT_EQ(sw->SwitchState(), -1);
        EXPECT_FLOAT_EQ(engine::LocalPosition(sw->Knob()).x, -(72 - 12));
        EXPECT_TRUE(sw->Find("StatusOff")->ActiveSelf());
        EXPECT_FALSE(sw->Find("StatusOn")->ActiveSelf());

        // State, flag and status nodes change within the click; only the knob takes time, and 0.25
        // s is enough for it to arrive.
        sw->OnSwitchButtonClicked();
        EXPECT_EQ(sw->SwitchState(), 1);
        EXPECT_TRUE(c.flag());
        EXPECT_TRUE(sw->Find("StatusOn")->ActiveSelf());
        Pump(0.25);
        EXPECT_FLOAT_EQ(engine::LocalPosition(sw->Knob()).x, 72 - 12);

        // A tap mid-slide mirrors where the knob is at that moment: still on the right half
        // on its way off, it is mirrored to the left, so the switch stays off.
        sw->OnSwitchButtonClicked();
        EXPECT_FALSE(c.flag());
        // Short enough to catch the knob still right of the centre; the assertion below makes sure
        // of it, since the mirrored result depends on that side.
        Pump(0.05);
        const float midway = engine::LocalPosition(sw->Knob()).x;
        ASSERT_GT(midway, 0.0f);
        sw->OnSwitchButtonClicked();
        EXPECT_EQ(sw->SwitchState(), -1);
        EXPECT_FALSE(c.flag());
        EXPECT_TRUE(sw->Find("StatusOff")->ActiveSelf());
        Pump(0.25);
        // The knob ends at the mirror image of where it was tapped, not at its usual resting
        // place: tapped at 40, it would stop at -40 and not at -60.
        EXPECT_FLOAT_EQ(engine::LocalPosition(sw->Knob()).x, -midway);
        // Instance gives the switch built most recently, so this holds in the second round too,
        // with a new switch.
        EXPECT_EQ(SwitchButton::Instance(), sw.get());
    }
}

TEST_F(WidgetsTest, EachTouchSparkleReturnsToThePoolThreeSecondsAfterItsOwnTouch) {
    nlohmann::json json = {{"type", "TouchManager"},
                           {"name", "TouchManager"},
                           {"stretch", true},
                           {"children",
                            {{{"type", "ParticleEmitter"},
                              {"name", "FxTouch"},
                              {"props", {{"loop", false}, {"playOnAwake", false}}}}}}};
    auto touch = Build<TouchManager>(json);
    ASSERT_TRUE(touch);
    // The template stays hidden and serves as the key under which the pool counts its idle copies.
    const engine::Node* fxTemplate = touch->Template();
    EXPECT_FALSE(fxTemplate->ActiveSelf());

    touch->HandleShowFx({100, 200});
    Pump(1.0);
    touch->HandleShowFx({-300, -50});
    // Both sparkles are still out, the first for one second and the second just shown.
    EXPECT_EQ(touch->Pool().IdleCount(fxTemplate), 0u);
    Pump(2.05);  // 3.05 s after the first touch, 2.05 s after the second
    EXPECT_EQ(touch->Pool().IdleCount(fxTemplate), 1u);
    Pump(1.0);
    EXPECT_EQ(touch->Pool().IdleCount(fxTemplate), 2u);

    // A later touch reuses a pooled sparkle instead of building a new one.
    const size_t children = touch->ChildCount();
    touch->HandleShowFx({0, 0});
    EXPECT_EQ(touch->ChildCount(), children);
    // Taking one sparkle out lowers the idle count from 2 to 1, while the unchanged child count
    // shows that none was built.
    EXPECT_EQ(touch->Pool().IdleCount(fxTemplate), 1u);
}

// A page bar and a popup, whole but for the props under test.
nlohmann::json PageBarJson(const nlohmann::json& props) {
    nlohmann::json pages = {{"type", "PageView"}, {"name", "Pages"}, {"props", props}};
    // Added on top of the caller's props so that the page view finds the list beside it, leaving
    // the value under test as the reason for a failed load.
    pages["props"]["scroll"] = "Scroll";
    return {{"name", "Bar"},
            {"children",
             {{{"type", "ScrollView"}, {"name", "Scroll"}, {"children", {{{"name", "Content"}}}}}, pages}}};
}

nlohmann::json PopupJson(const nlohmann::json& props) {
    auto json = nlohmann::json::parse(R"({"type": "PopupAskQuit", "name": "PopupAskQuit", "children": [
        {"type": "Image", "name": "Mask"}, {"type": "Button", "name": "BtnClose"},
        {"name": "Panel", "children": [{"type": "Button", "name": "BtnYes"}, {"type": "Button", "name": "BtnNo"}]}]})");
    json["props"] = props;
    return json;
}

// Numbers a layout gives the game's own widgets are bounded where they are
// read, as the engine's are: the page count adds the page size to the child
// count, and an alpha far out of range would reach the mask as infinity.
TEST_F(WidgetsTest, GameWidgetNumbersOutsideTheirRangeFailTheLoad) {
    // Each value sits outside a different edge. 2147483647 is the largest int, so adding a child
    // count to it would overflow. 4294967297 is 2^32 + 1 and would turn into a harmless-looking 1
    // if cut to 32 bits before the check. 1e308 is finite as a double but too large for a float.
    const struct {
        nlohmann::json (*layout)(const nlohmann::json&);
        const char* props;
        const char* named;
    } cases[] = {
        {PageBarJson, R"({"itemsPerPage": 2147483647})", "props.itemsPerPage"},
        {PageBarJson, R"({"itemsPerPage": 0})", "props.itemsPerPage"},
        {PageBarJson, R"({"itemsPerPage": 4294967297})", "props.itemsPerPage"},
        {PageBarJson, R"({"smooting": 1e308})", "props.smooting"},
        {PageBarJson, R"({"sensitivity": -1e308})", "props.sensitivity"},
        {PopupJson, R"({"targetAlpha": 1e308})", "props.targetAlpha"},
        {PopupJson, R"({"targetAlpha": -0.5})", "props.targetAlpha"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto json = std::make_shared<const nlohmann::json>(c.layout(nlohmann::json::parse(c.props)));
        EXPECT_FALSE(engine::Prefab::InstantiateJson(json, "test", &error)) << c.props;
        // The message has to name the property; a load that failed for some unrelated reason would
        // otherwise pass.
        EXPECT_NE(error.find(c.named), std::string::npos) << c.props << ": " << error;
    }
    // The bounds themselves are taken.
    auto bar = Build<engine::Node>(PageBarJson({{"itemsPerPage", PageView::MAX_ITEMS_PER_PAGE}}));
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->FindAs<PageView>("Pages"));
    auto popup = Build<Popup>(PopupJson({{"targetAlpha", 1}}));
    // The layout gives the alpha as the integer 1, which must be read as the float 1.0 and
    // accepted as the upper bound.
    ASSERT_TRUE(popup);
    EXPECT_FLOAT_EQ(popup->TargetAlpha(), 1.0f);
}

}  // namespace
