/*
 * Scales a button down on press and back on release through one tween held by a child node of the
 * button. AddToAll walks a tree and calls AddTo, which returns the child Of finds, so repeating
 * the walk adds nothing. Each new scale kills the running tween first, so a quick release grows
 * from the size reached so far.
 */
#include "game/shell/ButtonAnimation.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"

ButtonAnimation::ButtonAnimation(engine::Button* target) : engine::Node(NODE_NAME), button(target) {
    button->SetTransition(engine::Button::Transition::None);
    button->SetPressScale(1.0f);
    // The button's callback lists can outlive this node, so each callback checks the token before
    // touching it.
    std::weak_ptr<void> life = LifeToken();
    button->onPointerDown.push_back([this, life] {
        if (!life.expired() && button->Interactable())
            ScaleTo(PRESSED_SCALE);
    });
    button->onPointerUp.push_back([this, life] {
        if (!life.expired() && button->Interactable())
            ScaleTo(1.0f);
    });
}

ButtonAnimation* ButtonAnimation::Of(const engine::Button* target) {
    for (size_t i = 0; target && i < target->ChildCount(); ++i) {
        if (auto* animation = dynamic_cast<ButtonAnimation*>(target->Child(i)))
            return animation;
    }
    return nullptr;
}

ButtonAnimation* ButtonAnimation::AddTo(engine::Button* target) {
    if (!target)
        return nullptr;
    if (ButtonAnimation* existing = Of(target))
        return existing;
    auto animation = std::make_unique<ButtonAnimation>(target);
    animation->Rect().anchorMin = {0, 0};
    animation->Rect().anchorMax = {1, 1};
    animation->Rect().sizeDelta = {0, 0};
    return static_cast<ButtonAnimation*>(target->AddChild(std::move(animation)));
}

void ButtonAnimation::AddToAll(engine::Node* root) {
    // Stops the walk at the child AddTo has just appended to a button, which the loop below then
    // reaches.
    if (!root || dynamic_cast<ButtonAnimation*>(root))
        return;
    if (auto* target = dynamic_cast<engine::Button*>(root); target && target->Name() != "Mask")
        AddTo(target);
    for (size_t i = 0; i < root->ChildCount(); ++i)
        AddToAll(root->Child(i));
}

void ButtonAnimation::ScaleTo(float scale) {
    _tween.Kill();
    _tween = engine::DOScale(button, scale, DURATION).SetUpdate(true);
}

void ButtonAnimation::OnEnable() {
    // OnDisable kills the tween partway, so a button hidden while pressed would otherwise come
    // back shrunken.
    button->Rect().localScale = {1, 1};
}

void ButtonAnimation::OnDisable() {
    _tween.Kill();
}

void ButtonAnimation::OnDestroy() {
    _tween.Kill();
}
