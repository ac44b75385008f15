/*
 * Draws a running battle: Init dresses the dolls, hooks the contest's callbacks and starts it, and
 * Update then feeds it time. The contest answers through those callbacks with stages, landed
 * scores, the comparison and finally the hand-over to the result screen. Scores are read back from
 * the contest, so the flying effects are decoration and change no total. Effects pass through
 * Spawn and Recycle, which keep the pool and the live count in step.
 */
#include "game/battle/BattleSceneController.h"

#include "engine/core/Random.h"
#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleCrowd.h"
#include "game/battle/BattleSound.h"
#include "game/battle/WinLoseController.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "sdk/AdMobBanner.h"
#include "sdk/SDKManager.h"

void BattleSceneController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "PlayerHolder", playerHolder);
    binder.Bind(this, "BotHolder", botHolder);
    binder.Bind(this, "PlayerHolder/Doll", _playerDoll);
    binder.Bind(this, "BotHolder/Doll", _botDoll);
    binder.Bind(this, "PlayerHolder/TxtPlayerName", txtPlayerName);
    binder.Bind(this, "BotHolder/TxtBotName", txtBotName);
    binder.Bind(this, "TxtScorePlayer", _txtPlayerScore);
    binder.Bind(this, "TxtScoreRival", _txtBotScore);
    binder.Bind(this, "WinBanner", _winBanner);
    binder.Bind(this, "LoseBanner", _loseBanner);
    binder.Bind(this, "Comments", _commentController);
    binder.Bind(this, "Hand", hand);
    binder.Bind(this, "Fx", _fx);
    // The button is kept twice: as a Button for its listener and visibility, and as a plain node
    // that serves as the starting point of the love bullet.
    if (binder.Bind(this, "BtnLove", _btnLove)) {
        btnLove = _btnLove;
        _btnLove->AddListener([this] { OnClickBtnLove(); });
    }
    // These four are templates that the pool copies, so they are hidden themselves and only their
    // spawned copies are seen.
    for (auto [path, slot] : {std::pair{"Bullet", &ptcBullet}, std::pair{"StarExplosion", &ptcStarExplosion},
                              std::pair{"TxtFly", &txtFly}, std::pair{"TextBonus", &textBonusController}})
        if (binder.Bind(this, path, *slot))
            (*slot)->SetActive(false);
    // Recycled effects are stored under this inactive node, which keeps them from showing or
    // updating.
    _idle = Add<engine::Node>("Idle");
    _idle->SetActive(false);
    _pool.SetStorage(_idle);
}

void BattleSceneController::Start() {
    // Uses this screen's own height. Init repeats the sizing when it runs before the comment panel
    // has started.
    if (_commentController && Parent())
        _commentController->SizeFor(Size().y);
}

void BattleSceneController::Init(const std::vector<std::string>& playerDollData,
                                 const std::vector<std::string>& botDollData,
                                 WinLoseController* winLoseController, const std::string& botName) {
    _winLoseController = winLoseController;
    _handOver.Kill();
    for (engine::Node* banner : {_winBanner, _loseBanner})
        if (banner)
            banner->SetActive(false);
    if (hand)
        hand->SetActive(true);
    if (txtPlayerName && UserData::Instance())
        txtPlayerName->SetText(UserData::Instance()->UserName());
    if (txtBotName)
        txtBotName->SetText(botName);
    if (_playerDoll)
        _playerDoll->SetDollData(playerDollData);
    if (_botDoll)
        _botDoll->SetDollData(botDollData);

    // Hooked up before Start so that no announcement can go unheard. The lambdas capture this,
    // which holds as the contest is a member of this screen.
    _contest.onStage = [this](int stage) { OnStage(stage); };
    _contest.onLand = [this](int) { ShowScore(); };
    _contest.onCompare = [this](bool isWin) { CompareScoreWithBot(isWin); };
    _contest.onHandOver = [this] { HandOver(); };
    PlayBattleSound(Configs::SOUND_INDEX::BATTLESTART);
    // The outfits are read back from the dolls, so this has to follow SetDollData. A missing doll
    // counts as zero items, which makes its outfit cheer worth 0.
    const int playerItems = _playerDoll ? BattleRules::CountTotalItemInDoll(_playerDoll->GetDollData()) : 0;
    const int botItems = _botDoll ? BattleRules::CountTotalItemInDoll(_botDoll->GetDollData()) : 0;
    _contest.Start(playerItems, botItems, engine::Random::Engine());

    if (_commentController) {
        // The comment panel needs its size before its stream begins, and Init can be called before
        // Start has had the chance to set it.
        if (!_commentController->Started() && Parent())
            _commentController->SizeFor(Size().y);
        _commentController->Init();
    }
    if (_btnLove)
        _btnLove->SetActive(true);
    // Replaces the numbers the labels still show from an earlier battle.
    ShowScore();
}

void BattleSceneController::Update(float deltaTime) {
    _contest.Advance(deltaTime);
}

void BattleSceneController::ShowScore() {
    if (_txtPlayerScore)
        _txtPlayerScore->SetText(std::to_string(_contest.PlayerScore()));
    if (_txtBotScore)
        _txtBotScore->SetText(std::to_string(_contest.BotScore()));
}

// The stage indexes both cheer lists, which DrawCheers fills with four entries each, so it must
// stay within 0 to 3.
void BattleSceneController::OnStage(int stage) {
    const CheerData& player = _contest.Cheers().player[static_cast<size_t>(stage)];
    const CheerData& bot = _contest.Cheers().bot[static_cast<size_t>(stage)];
    PlayBattleSound(Configs::SOUND_INDEX::BATTLESCORE);
    // Both totals grow with the player's bullet (BattleContest lands it); the opponent's only shows.
    SpawnBullet(playerHolder, _txtPlayerScore, player.Score);
    SpawnBullet(botHolder, _txtBotScore, bot.Score);
    SpawnTextBonus(playerHolder, player.cheerType, player.Score);
    SpawnTextBonus(botHolder, bot.cheerType, bot.Score);
}

void BattleSceneController::OnClickBtnLove() {
    // The contest decides when taps count; a refused tap leaves no sound, event or effect.
    if (!_contest.CanLove())
        return;
    if (hand)
        hand->SetActive(false);
    PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_like");
    _contest.TapLove();
    ShowScore();
    // The -1 suppresses the rising number on landing, because the +1 already rises at the button
    // just below.
    SpawnBullet(btnLove, _txtPlayerScore, -1);
    if (btnLove)
        SpawnScoreFly(this, btnLove->Rect().anchoredPosition, 1);
}

void BattleSceneController::CompareScoreWithBot(bool isWin) {
    if (_btnLove)
        _btnLove->SetActive(false);
    if (_winBanner)
        _winBanner->SetActive(isWin);
    if (_loseBanner)
        _loseBanner->SetActive(!isWin);
    // Both banners start from zero scale, though only the one activated above is seen growing.
    // OutBack overshoots full size slightly before settling.
    for (engine::Node* banner : {_winBanner, _loseBanner}) {
        if (!banner)
            continue;
        banner->Rect().localScale = {0, 0};
        engine::DOScale(banner, 1.0f, BANNER_POP_SECONDS).SetEase(engine::Ease::OutBack);
    }
}

// Runs when the contest announces its end. The outfit, score and verdict are passed on before this
// screen hides itself, and it hides even when there is no result screen to fill.
void BattleSceneController::HandOver() {
    if (_winLoseController && _playerDoll) {
        // A copy: the doll refills its own list on every call.
        const std::vector<std::string> outfit = _playerDoll->GetDollData();
        _winLoseController->Show(true);
        _winLoseController->Init(_contest.IsWin(), outfit, _contest.PlayerScore());
        _winLoseController->SetVerdict(_contest.Verdict());
    }
    Show(false);
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

engine::Node* BattleSceneController::Spawn(const engine::Node* templateNode, engine::Node* parent,
                                           engine::Vec2 localPosition) {
    engine::Node* node = _pool.Spawn(templateNode, parent, localPosition);
    // Counts only what the pool really delivered, so each counted node needs exactly one Recycle;
    // a second one would push the count too low.
    if (node)
        ++_liveEffects;
    return node;
}

void BattleSceneController::Recycle(engine::Node* node) {
    if (!node)
        return;
    --_liveEffects;
    _pool.Recycle(node);
}

void BattleSceneController::SpawnBullet(engine::Node* from, engine::Node* target, int scoreFly) {
    if (!from || !target || !_fx)
        return;
    engine::Node* bullet = Spawn(ptcBullet, _fx, {0, 0});
    if (!bullet)
        return;
    // Spawned at the layer's origin, then moved in world space, since the starting node sits under
    // a different parent.
    bullet->SetWorldPosition(from->WorldPosition());
    if (auto* trail = dynamic_cast<engine::ParticleEmitter*>(bullet->Find("Trail"))) {
        // A pooled bullet may still carry particles of its last flight, which would otherwise
        // appear at the new starting point.
        trail->Clear();
        trail->Play();
    }
    // WorldPosition is in canvas units here while DOMove is given world units, hence the division.
    // The explosion reads the target's position again on landing, so the target must outlive the
    // flight.
    engine::DOMove(bullet, target->WorldPosition() / engine::CANVAS_UNITS_PER_WORLD_UNIT, BULLET_SECONDS)
        .OnComplete([this, bullet, target, scoreFly] {
            Recycle(bullet);
            SpawnStarExplosion(target->WorldPosition());
            if (scoreFly != -1)
                SpawnScoreFly(target, {0, 0}, scoreFly);
        });
}

void BattleSceneController::SpawnStarExplosion(engine::Vec2 worldPosition) {
    // The template's root must itself be a ParticleEmitter: a node of another type would be
    // counted as live and never returned.
    auto* burst = dynamic_cast<engine::ParticleEmitter*>(Spawn(ptcStarExplosion, _fx, {0, 0}));
    if (!burst)
        return;
    burst->SetWorldPosition(worldPosition);
    burst->Clear();
    burst->Play();
    // Tied to the burst, so the delayed return goes away if the node does.
    engine::DelayedCall(BURST_SECONDS, [this, burst] {
        burst->Stop();
        Recycle(burst);
    }).SetTarget(burst);
}

void BattleSceneController::SpawnScoreFly(engine::Node* parent, engine::Vec2 localPos, int score) {
    auto* text = dynamic_cast<engine::Text*>(Spawn(txtFly, parent, localPos));
    if (!text)
        return;
    text->SetText("+" + std::to_string(score));
    text->alpha = 1.0f;
    // The steps run in turn: 200 units up in one second, half a second of fading, then back to the
    // pool after 1.5 seconds. Alpha is restored because the same node is reused.
    engine::Sequence rise = engine::Sequence::Create();
    rise.Append(engine::DOLocalMoveY(text, localPos.y + FLY_RISE, FLY_RISE_SECONDS));
    rise.Append(engine::DOFade(text, 0.0f, FLY_FADE_SECONDS));
    rise.AppendCallback([this, text] {
        Recycle(text);
        text->alpha = 1.0f;
    });
    rise.SetTarget(text);
}

void BattleSceneController::SpawnTextBonus(engine::Node* parent, CheerType cheerType, int score) {
    if (!parent)
        return;
    auto* label = dynamic_cast<TextBonusController*>(Spawn(textBonusController, parent, {0, -CHEER_DROP}));
    // The label itself reports when its pop is over, and that callback is what returns it to the
    // pool.
    if (label)
        label->Init(cheerType, score, [this, label] { Recycle(label); });
}
