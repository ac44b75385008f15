// The versus introduction that opens every battle: the player's doll as it
// stood on the play screen against an opponent dressed at random with a name
// from the fake-name list, a fixed 3.5-second staging (the lightning, the two
// sides, the dolls fading in) and the hand-over to the battle screen.
//
// Layout (children): ImgBgBolt, PlayerHolder (Doll, TxtPlayerName), BotHolder
// (Doll, TxtBotName), SkeVs (the "VS" emblem), ImgAvaPlayerDefault,
// ImgAvaBotDefault.
#pragma once

#include <string>
#include <vector>

#include "engine/tween/Sequence.h"
#include "game/data/Singleton.h"

namespace engine {
class SkeletonGraphic;
class Text;
}  // namespace engine
class BattleSceneController;
class DollController;
class WinLoseController;

class VersusSceneController : public Singleton<VersusSceneController> {
public:
    static constexpr const char* NAME_LIST = "Json/ListName";
    static constexpr float BOLT_DELAY = 0.5f;
    static constexpr float BOLT_FADE_SECONDS = 0.5f;
    static constexpr float HOLDERS_AT = 1.0f;
    static constexpr float DOLL_FADE_SECONDS = 0.5f;
    static constexpr float HAND_OVER_AT = 3.5f;

    const char* TypeName() const override { return "VersusSceneController"; }

    void Init(const std::vector<std::string>& playerDollData, BattleSceneController* battleSceneController,
              WinLoseController* winLoseController);
    void SetUpPlayerDoll(const std::vector<std::string>& playerDollData);
    void SetUpBotDoll();
    void Show(bool isShow) { SetActive(isShow); }
    void MoveToBattleScene();

    const std::string& BotName() const { return _botName; }
    const std::vector<std::string>& BotDollData() const { return _botDollData; }
    const std::vector<std::string>& FakeNames() const { return _listNameFake; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    DollController* _playerDoll = nullptr;
    DollController* _botDoll = nullptr;
    engine::Text* txtPlayerName = nullptr;
    engine::Text* txtBotName = nullptr;
    engine::SkeletonGraphic* skeVs = nullptr;
    engine::Node* imgBgBolt = nullptr;
    engine::Node* playerHolder = nullptr;
    engine::Node* botHolder = nullptr;
    BattleSceneController* _battleSceneController = nullptr;
    WinLoseController* _winLoseController = nullptr;
    std::vector<std::string> _playerDollData;
    std::vector<std::string> _botDollData;
    std::vector<std::string> _listNameFake;
    std::string _botName;
    engine::Sequence _timeline;
};
