/*
 * Shows a card with two answers and hands the chosen one to a single stored callback. Show stores
 * the callback and plays the opening tweens, whose end lets the buttons through; Answer takes the
 * callback out, plays the closing tweens and reports. The stored callback also marks the form as
 * open, so it may be shown again while it is still fading out.
 */
#include "game/ads/ConsentForm.h"

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/shell/ButtonAnimation.h"
#include "game/shell/Popup.h"
#include "game/shell/SFXManager.h"

void ConsentForm::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Mask", _mask);
    binder.Bind(this, "Panel", _panel);
    engine::Button* button = nullptr;
    if (binder.Bind(this, "Panel/BtnAccept", button))
        button->AddListener([this] { Answer(true); });
    if (binder.Bind(this, "Panel/BtnDecline", button))
        button->AddListener([this] { Answer(false); });
    ButtonAnimation::AddToAll(this);
    SetActive(false);
}

bool ConsentForm::Show(std::function<void(bool accepted)> answered) {
    if (IsOpen() || !_mask || !_panel)
        return false;
    _answered = std::move(answered);
    _isAllowClick = false;
    SetActive(true);
    // A closing animation may still be running when the form is shown again; it would pull against
    // the opening one.
    engine::DOKill(_panel);
    engine::DOKill(_mask);
    _mask->color.a = 0;
    _panel->alpha = 0;
    _panel->Rect().localScale = {OPEN_FROM_SCALE, OPEN_FROM_SCALE};
    engine::DOScale(_panel, 1.0f, OPEN_SECONDS)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete([this] { _isAllowClick = true; });
    engine::DOFade(_panel, 1.0f, OPEN_SECONDS).SetUpdate(true);
    MaskTo(_mask, MASK_ALPHA, OPEN_SECONDS);
    return true;
}

void ConsentForm::Answer(bool accepted) {
    if (!_isAllowClick || !_answered)
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    _isAllowClick = false;
    auto answered = std::move(_answered);
    _answered = nullptr;
    engine::DOScale(_panel, OPEN_FROM_SCALE, CLOSE_SECONDS).SetEase(engine::Ease::InBack).SetUpdate(true);
    engine::DOFade(_panel, 0.0f, CLOSE_SECONDS).SetUpdate(true);
    // If Show ran again during the fade, a new callback is stored and the node must stay active.
    MaskTo(_mask, 0.0f, CLOSE_SECONDS).OnComplete([this] {
        if (!_answered)
            SetActive(false);
    });
    // Called last, with the member already empty, so the callback may itself call Show.
    answered(accepted);
}
