// Chooses the profile's avatar picture: the current one at the top, every
// picture of the catalogue below in a scrolling grid, the chosen one ticked.
//
// Prefab: Panel/CurrentAvatar (Image), Panel/ScrAvatars (ScrollView) whose
// Content holds one BtnAvatar<NN> per picture, made from the inactive
// template Panel/BtnAvatar (children Avatar and Tick).
#pragma once

#include <vector>

#include "engine/scene/ObjectPool.h"
#include "engine/ui/Button.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
class ScrollView;
}  // namespace engine

class PopupAvatarController;

class BtnAvatarController : public engine::Button {
public:
    explicit BtnAvatarController(std::string name = "BtnAvatar") : Button(std::move(name)) {}
    const char* TypeName() const override { return "BtnAvatarController"; }

    void Init(PopupAvatarController* popupAvatarController, int avatarIndex);
    // The picture at its index; the tick only on the chosen one.
    void RefreshUI();
    void OnClick();

    int AvatarIndex() const { return _avatarIndex; }
    engine::Node* Tick() const { return _tickObject; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Image* _imgAvatar = nullptr;
    engine::Node* _tickObject = nullptr;
    PopupAvatarController* _popupAvatarController = nullptr;
    int _avatarIndex = -1;
};

class PopupAvatarController : public Popup {
public:
    PopupAvatarController() : Popup("PopupAvatarController") {}
    const char* TypeName() const override { return "PopupAvatarController"; }

    void Init() { RefreshUI(); }
    void RefreshUI();

    const std::vector<BtnAvatarController*>& Buttons() const { return _listBtnAvatar; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    // One button per picture, made once, the first time the list is needed.
    void BuildList();

    engine::Image* _imgCurrentAvatar = nullptr;
    BtnAvatarController* _btnTemplate = nullptr;
    engine::ScrollView* scrAvatars = nullptr;
    std::vector<BtnAvatarController*> _listBtnAvatar;
    engine::ObjectPool _pool;
};
