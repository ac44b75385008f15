/*
 * Stages the introduction before a battle and passes both outfits and the opponent's name on to
 * the battle screen. Bind finds the widgets and loads the names; Init picks a name, resets the
 * visuals, dresses both dolls and builds one timeline whose last callback is MoveToBattleScene.
 * The doll data and the name are kept in members because the hand-over happens seconds after Init.
 */
#include "game/battle/VersusSceneController.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleRules.h"
#include "game/battle/BattleSceneController.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "sdk/AdMobBanner.h"

namespace {
constexpr const char* kTag = "Versus";
// Stands in for the opponent's name when the name list could not be read.
constexpr const char* kFallbackName = "Rival";

// A missing file, a missing "listName" or a malformed entry does not stop the loading: entries
// without a string "name" are skipped, and an empty result is logged and returned for Init to
// handle.
std::vector<std::string> LoadNames() {
    std::vector<std::string> names;
    engine::Resources* resources = engine::RunContext::Current().resources;
    auto doc = resources ? resources->LoadJson(VersusSceneController::NAME_LIST) : std::nullopt;
    if (doc && doc->is_object()) {
        for (const auto& entry : doc->value("listName", nlohmann::json::array()))
            if (entry.is_object() && entry.contains("name") && entry["name"].is_string())
                names.push_back(entry["name"].get<std::string>());
    }
    if (names.empty())
        LOG_WARN(kTag, "no names in '%s'; the opponent is called '%s'", VersusSceneController::NAME_LIST,
                 kFallbackName);
    return names;
}
}  // namespace

void VersusSceneController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "PlayerHolder", playerHolder);
    binder.Bind(this, "BotHolder", botHolder);
    binder.Bind(this, "PlayerHolder/Doll", _playerDoll);
    binder.Bind(this, "BotHolder/Doll", _botDoll);
    binder.Bind(this, "PlayerHolder/TxtPlayerName", txtPlayerName);
    binder.Bind(this, "BotHolder/TxtBotName", txtBotName);
    binder.Bind(this, "SkeVs", skeVs);
    binder.Bind(this, "ImgBgBolt", imgBgBolt);
    // Read once at binding, so each Init picks from the list in memory.
    _listNameFake = LoadNames();
}

// Can run again for another battle: everything the timeline reveals is first put back to hidden,
// and the old timeline is killed before a new one is built.
void VersusSceneController::Init(const std::vector<std::string>& playerDollData,
                                 BattleSceneController* battleSceneController,
                                 WinLoseController* winLoseController) {
    if (txtPlayerName && UserData::Instance())
        txtPlayerName->SetText(UserData::Instance()->UserName());
    // The index is picked only from a non-empty list; otherwise the fallback name is used.
    _botName = _listNameFake.empty() ? kFallbackName
                                     : _listNameFake[static_cast<size_t>(BattleRules::PickBotNameIndex(
                                           _listNameFake.size(), engine::Random::Engine()))];
    if (txtBotName)
        txtBotName->SetText(_botName);
    if (imgBgBolt)
        imgBgBolt->alpha = 0.0f;
    for (engine::Node* holder : {playerHolder, botHolder})
        if (holder)
            holder->SetActive(false);
    // The skeleton is initialised only if it is not valid yet, and the short-circuit skips the
    // animation when that fails.
    if (skeVs && (skeVs->IsValid() || skeVs->Initialize(false)) && skeVs->AnimationState())
        skeVs->AnimationState()->SetAnimation(0, "animation", false);
    // The dolls are made transparent apart from their holders, so that they fade in when the
    // holders switch on instead of appearing at full strength.
    for (DollController* doll : {_playerDoll, _botDoll})
        if (doll && doll->BodyAnim())
            doll->BodyAnim()->alpha = 0.0f;

    _battleSceneController = battleSceneController;
    _winLoseController = winLoseController;
    SetUpPlayerDoll(playerDollData);
    SetUpBotDoll();

    // A timeline still running from an earlier Init would otherwise fire its own hand-over during
    // this introduction.
    _timeline.Kill();
    _timeline = engine::Sequence::Create();
    // The lightning fades in from 0.5 s to 1.0 s, which is the moment the holders appear. The
    // dolls then fade until 1.5 s, leaving two seconds at full view before the hand-over at 3.5 s.
    if (imgBgBolt)
        _timeline.Insert(BOLT_DELAY, engine::DOFade(imgBgBolt, 1.0f, BOLT_FADE_SECONDS));
    _timeline.InsertCallback(HOLDERS_AT, [this] {
        for (engine::Node* holder : {playerHolder, botHolder})
            if (holder)
                holder->SetActive(true);
    });
    for (DollController* doll : {_playerDoll, _botDoll})
        if (doll && doll->BodyAnim())
            _timeline.Insert(HOLDERS_AT, engine::DOFade(doll->BodyAnim(), 1.0f, DOLL_FADE_SECONDS));
    _timeline.InsertCallback(HAND_OVER_AT, [this] { MoveToBattleScene(); });
    _timeline.SetTarget(this);
}

// Keeps the outfit even without a doll widget, since the battle screen needs it too.
void VersusSceneController::SetUpPlayerDoll(const std::vector<std::string>& playerDollData) {
    _playerDollData = playerDollData;
    if (_playerDoll)
        _playerDoll->SetDollData(playerDollData);
}

void VersusSceneController::SetUpBotDoll() {
    if (!_botDoll)
        return;
    // The random outfit is read back from the doll, so the battle gets the same one the player saw
    // here.
    _botDoll->RandomSkin(engine::Random::Engine());
    _botDollData = _botDoll->GetDollData();
}

// The battle screen is shown before this one hides, so there is no point at which neither is
// active. Without a battle controller this screen still hides and the banner is still requested.
void VersusSceneController::MoveToBattleScene() {
    if (_battleSceneController) {
        _battleSceneController->Show(true);
        _battleSceneController->Init(_playerDollData, _botDollData, _winLoseController, _botName);
    }
    Show(false);
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}
