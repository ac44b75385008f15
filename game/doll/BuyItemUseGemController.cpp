/*
 * Greys out four buttons of the play screen while an item is being bought and restores them
 * afterwards. ApplyProps reads the picture paths and grey looks, Bind finds the pictures and
 * remembers their original sprite and colour, and the show methods switch between the two. Bind
 * must run after the paths are set, because slots without a path stay unbound and are skipped.
 */
#include "game/doll/BuyItemUseGemController.h"

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace {

// The button is the picture's nearest Button ancestor (or the picture itself).
engine::Button* ButtonOf(engine::Node* node) {
    for (; node; node = node->Parent()) {
        if (auto* button = dynamic_cast<engine::Button*>(node))
            return button;
    }
    return nullptr;
}

}  // namespace

void BuyItemUseGemController::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    // The order of these keys fixes each path's slot and must follow the slot constants used
    // below, such as PHOTO and PK.
    const char* keys[SLOT_COUNT] = {"photo", "reset", "mix", "pk"};
    for (int i = 0; i < SLOT_COUNT; ++i) {
        if (props.contains(keys[i]) && props[keys[i]].is_string())
            _paths[static_cast<size_t>(i)] = props[keys[i]].get<std::string>();
    }
    if (props.contains("grayTint"))
        _grayTint = engine::PropColor(props, "grayTint", _grayTint, context);
    engine::Resources* resources = context.GetResources();
    if (!resources)
        return;
    if (props.contains("circleGray") && props["circleGray"].is_string())
        sprButtonCircleGray = resources->LoadSprite(props["circleGray"].get<std::string>());
    if (props.contains("rectGray") && props["rectGray"].is_string())
        sprButtonRectGray = resources->LoadSprite(props["rectGray"].get<std::string>());
}

void BuyItemUseGemController::Bind(engine::PrefabBinder& binder) {
    // The paths are resolved from the parent, because the pictures lie outside this node.
    if (!Parent())
        return binder.Error("BuyItemUseGemController must sit in the play screen");
    for (size_t i = 0; i < SLOT_COUNT; ++i) {
        if (_paths[i].empty())
            continue;
        if (binder.Bind(Parent(), _paths[i], _images[i])) {
            // The look is captured once, before any greying, so it is the one that hiding the
            // layout brings back.
            _oldSprites[i] = _images[i]->GetSprite();
            _oldColors[i] = _images[i]->color;
        }
    }
}

void BuyItemUseGemController::HandleShowLayoutBuyItem(bool isShow) {
    for (size_t i = 0; i < SLOT_COUNT; ++i) {
        engine::Image* image = _images[i];
        if (!image)
            continue;
        const bool rect = i == PHOTO || i == PK;
        const engine::SpritePtr& gray = rect ? sprButtonRectGray : sprButtonCircleGray;
        if (isShow) {
            // A grey sprite is preferred; the tint serves only slots whose shape has none loaded.
            if (gray)
                image->SetSprite(gray);
            else
                image->color = _grayTint;
        } else {
            if (_oldSprites[i])
                image->SetSprite(_oldSprites[i]);
            image->color = _oldColors[i];
        }
        // The button is disabled along with the grey look, and enabled again when the layout
        // closes.
        if (engine::Button* button = ButtonOf(image))
            button->SetInteractable(!isShow);
    }
}

void BuyItemUseGemController::ShowButtonWhenPrepareBattle(bool isShow) {
    // Only reset and mix are hidden or shown here; photo and pk stay as they are. An unbound slot
    // is null, for which ButtonOf returns null, so it is passed over.
    for (size_t i : {static_cast<size_t>(RESET), static_cast<size_t>(MIX)}) {
        if (engine::Button* button = ButtonOf(_images[i]))
            button->SetActive(isShow);
    }
}
