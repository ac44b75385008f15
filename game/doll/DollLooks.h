// The look review scene (`--scene DollLooks`): one doll dressed by
// DollController from look k's outfit string on scenery k, for the twelve
// looks, with previous/next buttons and a "k / 12" label. Look k wears item k
// of every drawn type that has one (the default outfit elsewhere), skin tone
// k, on Scenery k, leaving off what Json/Looks lists for the look: the same
// looks the content review draws from the bake, here rendered by the game.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

class DollController;

class DollLooks : public engine::Node {
public:
    static constexpr int LOOK_COUNT = 12;
    static constexpr const char* LOOKS_TABLE = "Json/Looks";

    explicit DollLooks(std::string name = "DollLooks") : Node(std::move(name)) {}
    const char* TypeName() const override { return "DollLooks"; }

    // The doll data string of look k (1-based).
    static std::string LookOutfit(int look);
    // Dresses look k (wrapping around past either end).
    void ShowLook(int look);
    int CurrentLook() const { return _look; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    DollController* _doll = nullptr;
    engine::Button* _btnNext = nullptr;
    engine::Button* _btnPrev = nullptr;
    engine::Text* _txtLook = nullptr;
    int _look = 1;
};
