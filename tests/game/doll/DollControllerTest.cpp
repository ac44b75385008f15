// The doll on the build's own skeletons and previews: composition order, the
// skin tone rule, dressing from lists (damaged ones too), backdrops, the
// random outfit and the first-outfit event.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/core/MainThread.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/testing/Baseline.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/doll/BackgroundController.h"
#include "game/doll/BlinkEffect.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameBoot.h"
#include "sdk/FirebaseManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace {

using T = Configs::ITEM_TYPE;
using Skins = std::vector<std::string>;

// Gives each test a fresh doll, built from its prefab under a bare stage node. Tests that need
// backdrops build a second doll with DollWithBackdrops and leave this one alone.
class DollTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Both registrations come before the prefab is instantiated, so that its nodes can be made
        // as their real types. The cast to DollController below depends on that.
        engine::RegisterEngineTypes();
        GameBoot::RegisterTypes();
        _stage = std::make_unique<engine::Node>("Stage");
        std::string error;
        auto made = engine::Prefab::Instantiate("Doll/Doll", &error);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use the doll
        // without checking it for null.
        ASSERT_TRUE(made) << error;
        // The stage takes ownership of the node; doll is a plain pointer that is valid as long as
        // _stage is.
        doll = dynamic_cast<DollController*>(_stage->AddChild(std::move(made)));
        ASSERT_TRUE(doll);
    }
    void TearDown() override {
        // The stage goes before the base class tears down, so the doll's nodes are destroyed while
        // the surroundings GameTest set up still exist.
        _stage.reset();
        GameTest::TearDown();
    }
    // A doll wired to its backdrops, as the screens place them (the doll's prop names a sibling).
    DollController* DollWithBackdrops() {
        // _screen owns the tree that is returned from, so a second call in the same test would
        // destroy the doll handed out by the first. The result is null when the prefab fails or
        // has no doll, which callers must check.
        auto json =
            std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({"name": "Screen", "children": [
            {"prefab": "Doll/Backdrops", "name": "Backdrops"},
            {"prefab": "Doll/Doll", "name": "Doll", "props": {"background": "Backdrops"}}]})"));
        std::string error;
        _screen = engine::Prefab::InstantiateJson(json, "DollScreen", &error);
        EXPECT_TRUE(_screen) << error;
        return _screen ? _screen->FindAs<DollController>("Doll") : nullptr;
    }
    // The layer is one of the enum values below, used directly as an index.
    const Skins& Composed(int layer) const { return doll->ComposedSkins()[static_cast<size_t>(layer)]; }
    engine::Color Tint(int layer) const { return doll->Layers()[static_cast<size_t>(layer)]->color; }
    static std::string Code(const std::string& link) {
        return link.size() < 2 ? link : link.substr(link.size() - 2);
    }

    DollController* doll = nullptr;

private:
    std::unique_ptr<engine::Node> _stage;
    std::unique_ptr<engine::Node> _screen;
};

// The order is that of ComposedSkins and Layers, back to front, so BACK is 0 and RIGHT_HAND_ACC is
// 6. Inserting or moving a name would make the tests look at the wrong layer.
enum { BACK, BODY, FRONT, LEFT_HAND, LEFT_HAND_ACC, RIGHT_HAND, RIGHT_HAND_ACC };

TEST_F(DollTest, ComposesTheLayersInTheFixedOrder) {
    // Created with every drawn type's none item; not the default outfit.
    EXPECT_FALSE(doll->IsDefaultSkin());
    // The none item is number 00 for the outfit, but the skin starts at 01, since a doll has some
    // skin in any case.
    EXPECT_EQ(doll->Item(T::OUTFIT), "Outfit/Outfit00");
    EXPECT_EQ(doll->Item(T::SKIN), "Skin/Skin01");
    doll->ResetSkin();
    EXPECT_TRUE(doll->IsDefaultSkin());
    EXPECT_EQ(Composed(BACK), (Skins{"BackHair/BackHair01"}));
    EXPECT_EQ(Composed(BODY), (Skins{"Nose/Nose01", "Mouth/Mouth01"}));
    // The list is compared in order. HeadPink comes first and belongs to no numbered item, so it
    // is there whatever is worn.
    EXPECT_EQ(Composed(FRONT),
              (Skins{"HeadPink/HeadPink", "FrontHair/FrontHair01", "LeftEye/LeftEye01", "RightEye/RightEye01",
                     "LeftIris/LeftIris01", "RightIris/RightIris01", "LeftEyebrow/LeftEyebrow01",
                     "RightEyebrow/RightEyebrow01", "Cheeks/Cheeks01", "Outfit/Outfit01"}));
    for (int layer : {LEFT_HAND, LEFT_HAND_ACC, RIGHT_HAND, RIGHT_HAND_ACC})
        EXPECT_TRUE(Composed(layer).empty()) << "an empty hand dresses neither hand nor accessory";

    // One hand item fills two layers: number 07 selects LeftHand07 for the hand and LeftHandAcc07
    // for the accessory in front of it.
    doll->ChangeSkin("LeftHand/LeftHand07", T::LEFT_HAND);
    doll->ChangeSkin("Wings/Wings02", T::WINGS);
    doll->ChangeSkin("TopHair/TopHair03", T::TOP_HAIR);
    EXPECT_FALSE(doll->IsDefaultSkin());
    EXPECT_EQ(Composed(LEFT_HAND), (Skins{"LeftHand/LeftHand07"}));
    EXPECT_EQ(Composed(LEFT_HAND_ACC), (Skins{"LeftHandAcc/LeftHandAcc07"}));
    EXPECT_TRUE(Composed(RIGHT_HAND_ACC).empty());
    EXPECT_EQ(Composed(BACK), (Skins{"BackHair/BackHair01", "Wings/Wings02"})) << "wings after the back hair";
    // Index 0 is HeadPink and 1 is the front hair, so the top hair lands at 2 and pushes the eyes
    // back by one.
    EXPECT_EQ(Composed(FRONT)[2], "TopHair/TopHair03") << "top hair right after the front hair";
    EXPECT_EQ(Logged("Skeleton"), 0) << "every skin the doll asked for is in its layer";

    // A type outside the 33 changes no field but still recomposes.
    doll->ResetSkin();
    // The type argument, not the name in the link, decides which field is written. With type 40
    // the left hand stays empty, yet the doll no longer counts as being in its default outfit.
    doll->ChangeSkin("LeftHand/LeftHand07", static_cast<T>(40));
    EXPECT_FALSE(doll->IsDefaultSkin());
    EXPECT_TRUE(Composed(LEFT_HAND).empty());
}

TEST_F(DollTest, SkinCodesPickTheirTone) {
    const auto& tones = DataCenter::Instance()->ListSkinColor;
    // The cases read up to tones[7], so a shorter table has to stop the test here.
    ASSERT_GE(tones.size(), 8u);
    // The tone is the skin number less one: Skin03 takes tone 2 and Skin08 tone 7. Skin01 would
    // give 0 but takes 1, and so do an empty link and a number past the table.
    struct Case {
        const char* skin;
        size_t tone;
    } cases[] = {{"Skin/Skin01", 1}, {"Skin/Skin02", 1}, {"Skin/Skin03", 2},
                 {"Skin/Skin08", 7}, {"Skin/Skin99", 1}, {"", 1}};
    for (const Case& c : cases) {
        doll->ChangeSkin(c.skin, T::SKIN);
        // Body and both hands show bare skin and take the tone. Hair, face, clothes and
        // accessories keep their own colours, which is why the other four layers must stay white.
        for (int layer : {BODY, LEFT_HAND, RIGHT_HAND})
            EXPECT_EQ(Tint(layer), tones[c.tone]) << c.skin << " layer " << layer;
        for (int layer : {BACK, FRONT, LEFT_HAND_ACC, RIGHT_HAND_ACC})
            EXPECT_EQ(Tint(layer), engine::Color::White()) << c.skin << " layer " << layer;
    }
    // 99 less one is 98, the number in the message.
    EXPECT_EQ(Logged("asks for tone 98"), 1) << "a tone beyond the table is a content error, logged";
}

TEST_F(DollTest, DressesFromListsAndKeepsTheDefaultForWhatIsMissingOrSpoiled) {
    // worn lists what differs from the default outfit, and logged is how many "keep the default"
    // messages one SetDollData call adds. Two bad links in one list still give a single message,
    // as "past the type's items" shows.
    struct Case {
        const char* what;
        Skins data;
        std::map<T, std::string> worn;  // over the default outfit
        int logged;
    } cases[] = {
        {"empty list", {}, {}, 0},
        {"one outfit", {"Outfit/Outfit05"}, {{T::OUTFIT, "Outfit/Outfit05"}}, 0},
        {"any position",
         {"", "", "Mouth/Mouth04", "Skin/Skin03"},
         {{T::MOUTH, "Mouth/Mouth04"}, {T::SKIN, "Skin/Skin03"}},
         0},
        {"letters for digits", {"Outfit/Outfitxy", "Nose/Nose02"}, {{T::NOSE, "Nose/Nose02"}}, 1},
        {"past the type's items", {"Mask/Mask40", "Skin/Skin00"}, {}, 1},
        {"decoded damaged save", UserData::ConvertStringToListSkinData("0a  993"), {}, 1},
    };
    for (const Case& c : cases) {
        doll->ResetSkin();
        // The log runs on through all cases, so each compares against the count just before its
        // own call.
        const int before = Logged("keep the default");
        doll->SetDollData(c.data);
        // Being dressed from a list is enough to clear the default flag, even when the list is
        // empty and the doll looks just the same.
        EXPECT_FALSE(doll->IsDefaultSkin()) << c.what;
        EXPECT_EQ(Logged("keep the default") - before, c.logged) << c.what;
        // All types are checked, not just those in the case, so a link put in the wrong slot or a
        // piece left from the case before would show. In "any position" the mouth is found by its
        // name, not its place.
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
            const auto type = static_cast<T>(t);
            const auto it = c.worn.find(type);
            const std::string& expected =
                it != c.worn.end() ? it->second : DollController::DefaultOutfit()[t];
            EXPECT_EQ(doll->Item(type), expected) << c.what << ": " << Configs::Name(type);
        }
    }
    // A stored outfit with an empty outfit entry comes back in the default outfit.
    UserData::Instance()->SetPlayerSkin(UserData::ConvertListToStringSkinData(
        {"Skin/Skin04", "", "", "", "", "", "", "FrontHair/FrontHair09"}));
    // The stored string goes by position, so the front hair has to be eighth in the list above.
    // The empty entries show that blanks in a save fall back to the default.
    doll->LoadCurrentSkin();
    EXPECT_EQ(doll->Item(T::FRONT_HAIR), "FrontHair/FrontHair09");
    EXPECT_EQ(doll->Item(T::OUTFIT), "Outfit/Outfit01");
}

TEST_F(DollTest, GetDollDataIsTheDollsOwnList) {
    // Held by reference on purpose: a copy would keep the old outfit and the checks below would
    // fail.
    const std::vector<std::string>& first = doll->GetDollData();
    ASSERT_EQ(first.size(), 33u);
    EXPECT_EQ(first[static_cast<size_t>(T::OUTFIT)], "Outfit/Outfit00");
    doll->ChangeSkin("Outfit/Outfit03", T::OUTFIT);
    const std::vector<std::string>& second = doll->GetDollData();
    // Same address, so no new list is made per call. A caller that wants to keep an outfit while
    // the doll changes has to copy it.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first[static_cast<size_t>(T::OUTFIT)], "Outfit/Outfit03")
        << "the earlier result follows the doll";
    EXPECT_TRUE(doll->CheckCurrentSkin(T::OUTFIT, "Outfit/Outfit03"));
    // 33 is the first number past the last type. The call answers as if such a type wore an empty
    // link, without reading beyond the list.
    EXPECT_TRUE(doll->CheckCurrentSkin(static_cast<T>(33), ""));
}

TEST_F(DollTest, SceneryAndPlainNeverShowTogetherWhenChosen) {
    DollController* screenDoll = DollWithBackdrops();
    ASSERT_TRUE(screenDoll);
    BackgroundController* back = screenDoll->GetBackgroundController();
    ASSERT_TRUE(back);
    // No backdrop is named, so all four fall back to the default outfit's entries.
    screenDoll->SetDollData({"Outfit/Outfit05"});
    for (engine::Image* image :
         {back->SceneryImage(), back->PlainImage(), back->PatternImage(), back->GradientImage()})
        EXPECT_FALSE(image->ActiveSelf()) << image->Name() << ": none items hide their backdrop";

    GamePlay* gamePlay = GamePlay::Instance();
    screenDoll->SetDollData({"Plain/Plain05", "Pattern/Pattern02"});
    EXPECT_TRUE(back->PlainImage()->ActiveSelf());
    EXPECT_EQ(back->PlainImage()->GetSprite()->path, "Background/Plain/Plain05");

    // Which tab is open decides whether choosing a scenery clears the plain colour. Here the
    // pattern tab is open, so the plain colour stays.
    gamePlay->SetOpenTabType(T::PATTERN);
    screenDoll->ChangeSkin("Scenery/Scenery03", T::SCENERY, true);
    EXPECT_TRUE(back->PlainImage()->ActiveSelf()) << "choosing from another tab leaves the plain colour";
    EXPECT_TRUE(back->SceneryImage()->ActiveSelf());

    gamePlay->SetOpenTabType(T::SCENERY);
    screenDoll->ChangeSkin("Scenery/Scenery04", T::SCENERY, true);
    // The plain colour is taken off in the outfit as well as on screen: its item becomes the none
    // item 00, so the outfit data agrees with what is shown.
    EXPECT_EQ(screenDoll->Item(T::PLAIN), "Plain/Plain00");
    EXPECT_FALSE(back->PlainImage()->ActiveSelf());
    EXPECT_EQ(back->SceneryImage()->GetSprite()->path, "Background/Scenery/Scenery04");
    EXPECT_TRUE(back->PatternImage()->ActiveSelf()) << "patterns combine with either";

    gamePlay->SetOpenTabType(T::PLAIN);
    screenDoll->ChangeSkin("Plain/Plain02", T::PLAIN, true);
    // The rule works the other way round too: a plain colour chosen on its own tab takes off the
    // scenery.
    EXPECT_EQ(screenDoll->Item(T::SCENERY), "Scenery/Scenery00");
    EXPECT_FALSE(back->SceneryImage()->ActiveSelf());
    EXPECT_TRUE(back->PlainImage()->ActiveSelf());

    // Dressing from a list is not a choice: both may show.
    screenDoll->SetDollData({"Plain/Plain02", "Scenery/Scenery07"});
    EXPECT_TRUE(back->SceneryImage()->ActiveSelf());
    EXPECT_TRUE(back->PlainImage()->ActiveSelf());
}

TEST_F(DollTest, TheSparklePlaysAtTheItemsPositionButNotForBackdrops) {
    auto* fx = doll->FindAs<engine::ParticleEmitter>("FxTouch");
    engine::Node* positions = doll->Find("BlinkPos");
    ASSERT_TRUE(fx && positions);
    // One marker for each type worn on the doll, indexed 0 to 28. The four backdrop types have
    // none, which brings the total to 33.
    ASSERT_EQ(positions->ChildCount(), 29u);
    // These come before the wings because the emitter, once started, would still be playing and
    // hide a wrong start. -1 and 40 are no types at all and must be ignored rather than used as an
    // index.
    for (T type : {T::SCENERY, T::GRADIENT, static_cast<T>(-1), static_cast<T>(40)}) {
        doll->ShowBlinkEffect(type);
        EXPECT_FALSE(fx->IsPlaying()) << static_cast<int>(type);
    }
    doll->ShowBlinkEffect(T::WINGS);
    EXPECT_TRUE(fx->IsPlaying());
    // Compared in world space, since the emitter and the markers sit under different parents.
    const engine::Vec2 at = fx->WorldPosition(), wings = positions->Child(28)->WorldPosition();
    EXPECT_NEAR(at.x, wings.x, 0.01f);
    EXPECT_NEAR(at.y, wings.y, 0.01f);
}

TEST_F(DollTest, ABlinkEffectGoesOneSecondAfterItsAnimationEnds) {
    engine::Scene scene;
    auto* effect = scene.Root()->Add<BlinkEffect>();
    effect->DestroyEffect();
    // The second call must neither restart the wait nor remove the effect twice.
    effect->DestroyEffect();
    Pump(0.95);
    // A destroyed node leaves the tree at the flush, so the count is taken after one. At 0.95
    // seconds the effect must still be there; at 1.05 it must be gone.
    scene.FlushDestroyed();
    ASSERT_EQ(scene.Root()->ChildCount(), 1u);
    Pump(0.1);
    scene.FlushDestroyed();
    EXPECT_EQ(scene.Root()->ChildCount(), 0u);
}

// Adds the catalogue and the player's item states, which these tests read to judge what the random
// draw may pick.
class RandomOutfitTest : public DollTest {
protected:
    void SetUp() override {
        DollTest::SetUp();
        UserData::Instance()->LoadDataCatalouge();
        UserData::Instance()->CheckData();
    }
};

TEST_F(RandomOutfitTest, DrawsTheMixTypesAndFiveToSevenMoreFromOwnedOrFreeItems) {
    UserData& user = *UserData::Instance();
    const ListCatalouge& catalogue = *user.listCatalouge;
    // Mix types are dressed on each draw; the other shown types are the extras counted below.
    const std::set<int> mix(catalogue.listTabMixDoll.begin(), catalogue.listTabMixDoll.end());
    int withScenery = 0;
    std::set<int> extraCounts;
    const int seeds = 300;
    for (int seed = 1; seed <= seeds; ++seed) {
        // A generator per seed makes each outfit repeatable, so the seed in a failure message is
        // enough to bring it back.
        engine::Random random(static_cast<uint64_t>(seed));
        doll->RandomSkin(random);
        EXPECT_FALSE(doll->IsDefaultSkin());
        int extra = 0;
        for (int t : catalogue.listTabShow) {
            const auto type = static_cast<T>(t);
            const std::string& link = doll->Item(type);
            // A type still wearing its default link counts as not drawn. That works because the
            // lowest index allowed below keeps the default item out of the draw for lists longer
            // than two.
            if (link == DollController::DefaultOutfit()[static_cast<size_t>(t)]) {
                EXPECT_FALSE(mix.count(t))
                    << "seed " << seed << ": mix type " << Configs::Name(type) << " undressed";
                continue;
            }
            // Item numbers in links and positions in the data are not the same, so the link is
            // converted before the range is checked.
            const int index = UserData::ConvertItemNameIndexToItemIndex(type, UserData::NameNumber(link));
            const int length = static_cast<int>(user.GetDataByItemType(type).size());
            // With 10 entries the index may be 2 to 8: the first two and the last are left out.
            // With just 2 entries the one index left is 0.
            EXPECT_GE(index, length > 2 ? 2 : 0) << seed << " " << link;
            EXPECT_LE(index, length - 2) << seed << " " << link << ": never the last item";
            EXPECT_TRUE(user.CheckItem(type, index, Configs::STATE_ITEM::UNLOCK) ||
                        user.CheckItem(type, index, Configs::STATE_ITEM::FREE))
                << seed << " " << link << " is locked";
            if (!mix.count(t))
                ++extra;
        }
        const bool scenery = doll->Item(T::SCENERY) != "Scenery/Scenery00";
        withScenery += scenery ? 1 : 0;
        // The scenery may also come as one of the drawn types.
        EXPECT_GE(extra, 5) << seed;
        // Seven drawn types and a scenery added on top make eight.
        EXPECT_LE(extra, 8) << seed;
        // Taking the scenery off again gives the number of drawn types, but one too few when the
        // scenery was itself drawn: 5 with it among them counts as 4. So the check after the loop
        // asks just that 5 and 7 occur.
        extraCounts.insert(extra - (scenery ? 1 : 0));
    }
    EXPECT_TRUE(extraCounts.count(5) && extraCounts.count(7)) << "both ends of 5..7 come up";
    // The bounds are 120 and 240 of 300 outfits, wide enough for chance and for sceneries that
    // come as a drawn type.
    EXPECT_GT(withScenery, seeds * 4 / 10);
    EXPECT_LT(withScenery, seeds * 8 / 10);
}

TEST_F(RandomOutfitTest, ShortListsAndLockedTypesEndTheDrawInsteadOfLoopingForever) {
    UserData& user = *UserData::Instance();
    // Only the mix types are shown: no candidates to draw from.
    user.listCatalouge->listTabShow = user.listCatalouge->listTabMixDoll;
    // Every outfit locked behind an advert.
    user.SetOutfitData(std::string(user.OutfitData().size(), '0'));
    engine::Random random(7);
    // Both shortages are met in one call. It has to come back with a message for each rather than
    // keep looking for an item that does not exist.
    doll->RandomSkin(random);
    EXPECT_EQ(doll->Item(T::OUTFIT), "Outfit/Outfit01") << "no eligible outfit: the default stays";
    EXPECT_GE(Logged("no unlocked or free OUTFIT"), 1);
    EXPECT_GE(Logged("extra types to draw"), 1);
    EXPECT_NE(doll->Item(T::FRONT_HAIR), "FrontHair/FrontHair01") << "the other mix types are still dressed";
}

TEST_F(RandomOutfitTest, MarksTheDrawnItemOfTheOpenTab) {
    GamePlay* gamePlay = GamePlay::Instance();
    gamePlay->SetOpenTabType(T::MOUTH);
    engine::Random random(3);
    doll->RandomSkin(random);
    // The expected index is worked out from the link the doll wears, so the test does not depend
    // on what seed 3 happens to draw.
    EXPECT_EQ(gamePlay->SelectedItemIndex(), UserData::ConvertItemNameIndexToItemIndex(
                                                 T::MOUTH, UserData::NameNumber(doll->Item(T::MOUTH))));
}

TEST_F(DollTest, TheFirstOutfitEventGoesOnlyUntilAnAvatarIsSaved) {
    auto analytics = std::make_unique<NimbrelSDK::ScriptedAnalyticsService>();
    // Ownership moves to Services on the next line, so the plain pointer is taken first to read
    // the events later.
    NimbrelSDK::ScriptedAnalyticsService* events = analytics.get();
    NimbrelSDK::Services::SetAnalytics(std::move(analytics));
    NimbrelSDK::FirebaseManager::Instance()->Init();
    // Runs what Init left queued for the main thread, so the manager is ready before the first
    // event is sent.
    engine::MainThread::Drain();

    doll->SetDollData({"Skin/Skin03", "Outfit/Outfit12", "Mask/Mask00"});
    // Three types are stored here: skin 3 and two empty ones. The event must carry the skin alone.
    doll->LogEventTotalItem(UserData::ConvertStringToListSkinData("03    "));
    doll->LogEventTotalItem(doll->GetDollData());
    ASSERT_EQ(events->EventNames(), (std::vector<std::string>{"ev_complete_lv1", "ev_complete_lv1"}));
    const auto& first = events->events[0].parameters;
    ASSERT_EQ(first.size(), 1u);
    // Tabs count from 1 while types count from 0, so the skin, type 0, is tab_1. The value repeats
    // the tab and adds the item number without its leading zero.
    EXPECT_EQ(first[0].name, "tab_1");
    EXPECT_EQ(std::get<std::string>(first[0].value), "tab_1_item_3");
    // Gathered by name, so the order of the parameters does not matter.
    std::map<std::string, std::string> full;
    for (const auto& p : events->events[1].parameters)
        full[p.name] = std::get<std::string>(p.value);
    EXPECT_EQ(full["tab_20"], "tab_20_item_12");
    EXPECT_EQ(full.count("tab_23"), 0u) << "a none item (00) is not counted";
    EXPECT_EQ(full.count("tab_30"), 0u) << "nor the backdrops' none items";

    // With one avatar saved the same call sends nothing, and the total stays at the two events
    // from before.
    UserData::Instance()->SetSaveDressUpCount(1);
    doll->LogEventTotalItem(doll->GetDollData());
    EXPECT_EQ(events->events.size(), 2u);
}

// The default outfit with something in each hand, as submitted: layer order back, body, front, left
// hand, its accessory, right hand, its accessory.
TEST_F(DollTest, DefaultDollDrawStreamMatchesItsBaseline) {
    engine::RecordingDevice device(1080, 1920);
    // The test has its own resources, tied to the recording device, so that what is loaded for
    // drawing goes to the device whose stream is compared.
    engine::Resources resources(DOLL_ASSET_DIR, &device);
    engine::ScopedRunContext run;
    run.Use(&resources);
    {
        // The inner block destroys the scene first, while the resources and the run context it
        // uses are still alive.
        engine::Scene scene;
        scene.SetCanvasSize({1080, 1920});
        std::string error;
        auto made = engine::Prefab::Instantiate("Doll/Doll", &error);
        ASSERT_TRUE(made) << error;
        auto* drawn = dynamic_cast<DollController*>(scene.Root()->AddChild(std::move(made)));
        drawn->ChangeSkin("LeftHand/LeftHand03", T::LEFT_HAND);
        drawn->ChangeSkin("RightHand/RightHand05", T::RIGHT_HAND);
        // Undoes both hand changes above, so the hands that are drawn come from the list on the
        // next line.
        drawn->ResetSkin();
        drawn->SetDollData({"LeftHand/LeftHand03", "RightHand/RightHand05"});
        drawn->SetIdleAnim();
        // A fixed step, run three times, brings the idle animation to 0.05 seconds on each run. A
        // real clock would change the pose and with it the stream.
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < 3; ++i) {
            // Tweens move first, then the scene updates, then the late update, so the drawn frame
            // has all movement of its step in it.
            engine::TweenManager::Instance().Update(dt, dt);
            scene.Update(dt);
            scene.LateUpdate(dt);
        }
        // Clears what was recorded while loading and updating, leaving the draw calls below as the
        // whole stream.
        device.Reset();
        engine::DrawContext context(device, scene.CanvasSize(), 1.0f);
        scene.Draw(context);
        std::string diff;
        EXPECT_TRUE(engine::MatchBaseline(
            std::string(DOLL_SOURCE_DIR) + "/tests/game/doll/baselines/DefaultDoll.stream",
            device.WriteStream(), &diff))
            << diff;
    }
}

}  // namespace
