// Greys the play screen's four action buttons (photo, reset, mix, PK) while
// the buy panel is open and makes them unclickable; restores their normal
// pictures when it closes.
//
// Prefab props: photo, reset, mix, pk (paths from the play screen to the
// buttons' picture Images), circleGray, rectGray (sprite paths), grayTint: a
// picture without its grey sprite is tinted with it instead (icon buttons whose
// picture is their icon stay recognisable).
#pragma once

#include <array>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {
class Image;
}

class BuyItemUseGemController : public engine::Node {
public:
    explicit BuyItemUseGemController(std::string name = "BuyItemUseGemController") : Node(std::move(name)) {}
    const char* TypeName() const override { return "BuyItemUseGemController"; }

    void HandleShowLayoutBuyItem(bool isShow);
    // The reset and mix buttons, shown or hidden around the PK panel.
    void ShowButtonWhenPrepareBattle(bool isShow);

    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    enum Slot { PHOTO, RESET, MIX, PK, SLOT_COUNT };
    std::array<std::string, SLOT_COUNT> _paths;
    std::array<engine::Image*, SLOT_COUNT> _images{};
    // The normal pictures, captured when the object is created.
    std::array<engine::SpritePtr, SLOT_COUNT> _oldSprites{};
    engine::SpritePtr sprButtonCircleGray;
    engine::SpritePtr sprButtonRectGray;
    engine::Color _grayTint{0.66f, 0.63f, 0.69f, 1.0f};
    std::array<engine::Color, SLOT_COUNT> _oldColors{};
};
