// The play screen built from its prefab on a 1080 x 1920 canvas, with the
// catalogue and item states computed from the packaged remote defaults, a
// scripted ad service and a fake device; shared by the play screen's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../GameTestSupport.h"
#include "engine/platform/FakePlatform.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "game/data/DataCenter.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/CatalogueBtn.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/doll/ItemBtn.h"
#include "game/doll/PageView.h"
#include "game/doll/QuickActions.h"
#include "game/shell/GameBoot.h"
#include "sdk/FirebaseManager.h"
#include "sdk/MediationManager.h"
#include "sdk/services/ScriptedServices.h"
#include "sdk/services/Services.h"

namespace playtest {

using T = Configs::ITEM_TYPE;
using M = Configs::GAME_MODE;
using S = Configs::STATE_ITEM;

// Builds a complete play screen for each test and offers short helpers to drive it. SetUp
// registers the node types, installs the fake device and scripted services, loads the user and
// catalogue data, and only then creates the screen that relies on them. The pointers user, play,
// doll and _ads own nothing; the scene owns the screen. A test usually opens a tab, fetches a
// button from the open list, clicks it and answers an advert by hand with WatchAd or FailAd.
class PlayScreenFixture : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        engine::RegisterEngineTypes();
        GameBoot::RegisterTypes();
        _platform = std::make_unique<engine::FakePlatform>();
        _run.Use(_platform.get());
        auto ads = std::make_unique<NimbrelSDK::ScriptedAdsService>();
        // Taken before the move, which leaves the unique_ptr empty; the tests need the pointer to
        // script adverts and send their notices.
        _ads = ads.get();
        NimbrelSDK::Services::SetAds(std::move(ads));
        NimbrelSDK::Services::SetAnalytics(std::make_unique<NimbrelSDK::ScriptedAnalyticsService>());
        NimbrelSDK::Services::SetAttribution(std::make_unique<NimbrelSDK::ScriptedAttributionService>());
        NimbrelSDK::Services::SetRemoteConfig(std::make_unique<NimbrelSDK::ScriptedRemoteConfigService>());
        _mediation = std::make_unique<NimbrelSDK::MediationManager>();
        _mediation->Init();

        user = UserData::Instance();
        DataCenter::Instance()->EnsureLoaded();
        user->LoadDataCatalouge();
        user->CheckData();

        _scene = std::make_unique<engine::Scene>();
        _canvas = _scene->Root()->Add<engine::Node>("Canvas");
        _canvas->Rect().sizeDelta = {1080, 1920};
        std::string error;
        auto made = engine::Prefab::Instantiate("GamePlay/GamePlay", &error);
        // A fatal failure in SetUp makes gtest skip the test body, so tests can use play and doll
        // without checking them.
        ASSERT_TRUE(made) << error;
        play = dynamic_cast<GamePlay*>(_canvas->AddChild(std::move(made)));
        ASSERT_TRUE(play);
        play->SetGameMode(M::DRESS_UP);
        doll = play->GetDoll();
        ASSERT_TRUE(doll);
        // Drops the events sent while the screen was built, so Events() starts with the test's
        // own.
        NimbrelSDK::FirebaseManager::ResetForTesting();
    }
    void TearDown() override {
        // The screen goes with its scene, so play and doll must not be used after this.
        _scene.reset();
        _mediation.reset();
        GameTest::TearDown();
    }

    // Finds hidden tabs too, such as the backdrop tabs outside dress-up; null when no tab has the
    // type.
    CatalogueBtn* Tab(T type) const {
        for (CatalogueBtn* tab : play->Catalogues()) {
            if (tab->GetCatalougeItemType() == type)
                return tab;
        }
        return nullptr;
    }
    void Open(T type) {
        // A tab change depends on how many items were chosen since the last one; at 0 the tab
        // opens at once.
        play->SetChoiceItemCount(0);
        CatalogueBtn* tab = Tab(type);
        ASSERT_TRUE(tab);
        tab->HandleChangeCatalouge();
        ASSERT_EQ(play->OpenTabType(), type);
    }
    // The list button of the item with that name number in the open list.
    ItemBtn* Item(int number) const {
        // Inactive buttons are skipped because they are left over from a longer list and do not
        // belong to the open type.
        for (ItemBtn* button : play->ItemButtons()) {
            if (button->ActiveSelf() && button->GetItemIndex() == number)
                return button;
        }
        return nullptr;
    }
    // The first item of the open list in that state (never the none item).
    ItemBtn* FirstIn(S state) const {
        for (ItemBtn* button : play->ItemButtons()) {
            if (button->ActiveSelf() && !button->IsItemNone() &&
                user->CheckItem(button->GetItemType(), button->CatalogueIndex(), state))
                return button;
        }
        return nullptr;
    }
    // Item(Worn(type)) gives the button of the worn item while that type's list is open.
    int Worn(T type) const { return UserData::NameNumber(doll->Item(type)); }
    std::vector<std::string> Events() const {
        return NimbrelSDK::FirebaseManager::Instance()->PendingEvents();
    }
    // Plays the notices of a watched advert in order, with the reward before the close. A click
    // must have asked for the advert first.
    void WatchAd() {
        _ads->notices.onRewardedOpened();
        _ads->notices.onRewardedRewarded();
        _ads->notices.onRewardedClosed();
    }
    // The advert closes without a reward notice, which has to count as not watched.
    void FailAd() {
        _ads->notices.onRewardedOpened();
        _ads->notices.onRewardedClosed();
    }

    UserData* user = nullptr;
    GamePlay* play = nullptr;
    DollController* doll = nullptr;
    NimbrelSDK::ScriptedAdsService* _ads = nullptr;
    std::unique_ptr<engine::FakePlatform> _platform;
    // Declared after _platform and so destroyed before it, while the device it was given still
    // exists.
    engine::ScopedRunContext _run;

private:
    std::unique_ptr<NimbrelSDK::MediationManager> _mediation;
    std::unique_ptr<engine::Scene> _scene;
    engine::Node* _canvas = nullptr;
};

}  // namespace playtest
