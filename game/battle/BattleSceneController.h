// The battle screen: the two dolls, their running scores, the four cheer
// stages flying in as bullets, love taps, the crowd's comments, the win or
// lose banner, and the hand-over to the result screen. The rules and the
// timeline are BattleContest's; this screen draws what it announces. Every
// effect (bullets, bursts, rising texts, cheer labels) comes from one pool.
//
// Layout (children): PlayerHolder (Doll, TxtPlayerName), BotHolder (Doll,
// TxtBotName), TxtScorePlayer, TxtScoreRival, WinBanner, LoseBanner,
// Comments (CommentController), BtnLove, Hand, Fx (effects layer), and the
// templates Bullet, StarExplosion, TxtFly, TextBonus.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "game/battle/BattleContest.h"
#include "game/data/Singleton.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class CommentController;
class DollController;
class WinLoseController;

class BattleSceneController : public Singleton<BattleSceneController> {
public:
    static constexpr float BULLET_SECONDS = BattleContest::BULLET_SECONDS;
    static constexpr float BURST_SECONDS = 2.0f;
    static constexpr float FLY_RISE = 200.0f;
    static constexpr float FLY_RISE_SECONDS = 1.0f;
    static constexpr float FLY_FADE_SECONDS = 0.5f;
    static constexpr float CHEER_DROP = 100.0f;
    static constexpr float BANNER_POP_SECONDS = 0.5f;

    const char* TypeName() const override { return "BattleSceneController"; }

    void Init(const std::vector<std::string>& playerDollData, const std::vector<std::string>& botDollData,
              WinLoseController* winLoseController, const std::string& botName);
    void Show(bool isShow) { SetActive(isShow); }
    void OnClickBtnLove();

    const BattleContest& Contest() const { return _contest; }
    const engine::ObjectPool& Pool() const { return _pool; }
    CommentController* Comments() const { return _commentController; }
    // Effects spawned and not yet back in the pool.
    int LiveEffects() const { return _liveEffects; }

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;

private:
    void ShowScore();
    void OnStage(int stage);
    void CompareScoreWithBot(bool isWin);
    void HandOver();
    void SpawnBullet(engine::Node* from, engine::Node* target, int scoreFly);
    void SpawnStarExplosion(engine::Vec2 worldPosition);
    void SpawnScoreFly(engine::Node* parent, engine::Vec2 localPos, int score);
    void SpawnTextBonus(engine::Node* parent, CheerType cheerType, int score);
    engine::Node* Spawn(const engine::Node* templateNode, engine::Node* parent, engine::Vec2 localPosition);
    void Recycle(engine::Node* node);

    DollController* _playerDoll = nullptr;
    DollController* _botDoll = nullptr;
    engine::Text* txtPlayerName = nullptr;
    engine::Text* txtBotName = nullptr;
    engine::Text* _txtPlayerScore = nullptr;
    engine::Text* _txtBotScore = nullptr;
    engine::Node* _winBanner = nullptr;
    engine::Node* _loseBanner = nullptr;
    CommentController* _commentController = nullptr;
    engine::Node* playerHolder = nullptr;
    engine::Node* botHolder = nullptr;
    engine::Node* ptcBullet = nullptr;
    engine::Node* ptcStarExplosion = nullptr;
    engine::Node* btnLove = nullptr;
    engine::Node* txtFly = nullptr;
    engine::Node* textBonusController = nullptr;
    engine::Button* _btnLove = nullptr;
    engine::Node* hand = nullptr;
    engine::Node* _fx = nullptr;
    engine::Node* _idle = nullptr;

    WinLoseController* _winLoseController = nullptr;
    BattleContest _contest;
    engine::ObjectPool _pool;
    engine::Sequence _handOver;
    int _liveEffects = 0;
};
