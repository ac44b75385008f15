/*
 * Opens and closes a popup by tweening its panel and mask, with _isAllowClick as the lock held
 * while the panel animates. InitPopup wires the mask button and leaves the node inactive; enabling
 * it later starts OnFadeIn, and the hide methods deactivate it again. Each opening method stops
 * the running tweens and calls Reset before setting its own starting values. FollowPanel carries
 * the panel's motion over to the close button each frame.
 */
#include "game/shell/Popup.h"

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/shell/ButtonAnimation.h"
#include "game/shell/SFXManager.h"

Popup::Popup(std::string name) : engine::Node(std::move(name)) {}

void Popup::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Mask", _mask);
    binder.Bind(this, "Panel", _panel);
    if (binder.Bind(this, "BtnClose", _btnClose)) {
        // Kept as the unscaled reference, because FollowPanel overwrites the live position.
        _btnClosePosition = _btnClose->Rect().anchoredPosition;
        _btnClose->AddListener([this] { OnClickClose(); });
    }
}

void Popup::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    _targetAlpha = engine::PropFloatIn(props, "targetAlpha", _targetAlpha, 0.0f, 1.0f, context);
}

void Popup::InitPopup(engine::Node* parent) {
    if (_mask) {
        auto* maskButton = dynamic_cast<engine::Button*>(_mask->Find("Mask"));
        // A "Mask" button already in the layout is used whatever MaskClosesPopup says; the answer
        // only decides whether a missing one is created.
        if (!maskButton && MaskClosesPopup()) {
            auto button = std::make_unique<engine::Button>("Mask");
            // Anchors at opposite corners with no extra size stretch the button over the whole
            // mask.
            button->Rect().anchorMin = {0, 0};
            button->Rect().anchorMax = {1, 1};
            button->Rect().sizeDelta = {0, 0};
            button->SetTransition(engine::Button::Transition::None);
            maskButton = static_cast<engine::Button*>(_mask->AddChild(std::move(button)));
        }
        if (maskButton) {
            // Clearing first keeps a repeated InitPopup from running OnClickClose twice per tap.
            maskButton->RemoveAllListeners();
            maskButton->AddListener([this] { OnClickClose(); });
        }
    }
    ButtonAnimation::AddToAll(this);
    // Inactive before it enters the scene, so the move itself does not open it.
    SetActive(false);
    if (parent)
        SetParent(parent);
    Reset();
}

// Puts the popup in its closed pose, with the root stretched over its parent. The openers then
// override parts of it: OnFadeIn the scale, OnShow the alpha, NormalShow both.
void Popup::Reset() {
    SetMaskAlpha(0);
    if (_panel) {
        _panel->alpha = 0;
        _panel->Rect().localScale = {0, 0};
    }
    Rect().localScale = {1, 1};
    Rect().anchorMin = {0, 0};
    Rect().anchorMax = {1, 1};
    Rect().anchoredPosition = {0, 0};
    Rect().sizeDelta = {0, 0};
    FollowPanel();
}

float Popup::MaskAlpha() const {
    return _mask ? _mask->color.a : 0.0f;
}

void Popup::SetMaskAlpha(float alpha) {
    if (_mask)
        _mask->color.a = alpha;
}

// Without this an earlier tween would keep writing to the same values, and its completion could
// unlock or deactivate the popup in the middle of a new animation.
void Popup::KillTweens() {
    engine::DOKill(_panel);
    engine::DOKill(_mask);
}

// The closures hold the raw pointer, so the mask must not be null and must outlive the tween.
// Naming it as target lets KillTweens find this tween.
engine::Tween MaskTo(engine::Image* mask, float alpha, float seconds) {
    return engine::Tween::To([mask] { return mask->color.a; }, [mask](float a) { mask->color.a = a; }, alpha,
                             seconds)
        .SetTarget(mask)
        .SetUpdate(true);
}

void Popup::OnEnable() {
    OnFadeIn();
}

void Popup::OnFadeIn() {
    // A request made while the lock is held is dropped, not queued.
    if (!_isAllowClick || !_panel || !_mask)
        return;
    _isAllowClick = false;
    KillTweens();
    Reset();
    _panel->Rect().localScale = {OPEN_FROM_SCALE, OPEN_FROM_SCALE};
    engine::DOScale(_panel, 1.0f, FADE_SECONDS)
        .SetEase(engine::Ease::OutSine)
        .SetUpdate(true)
        .OnComplete([this] { _isAllowClick = true; });
    engine::DOFade(_panel, 1.0f, FADE_SECONDS).SetUpdate(true);
    MaskTo(_mask, _targetAlpha, FADE_SECONDS);
    FollowPanel();
}

// Grows from the zero scale left by Reset, opaque from the start and in front of its siblings. It
// does nothing while OnFadeIn is still running.
void Popup::OnShow() {
    if (!_isAllowClick || !_panel || !_mask)
        return;
    _isAllowClick = false;
    KillTweens();
    Reset();
    SetAsLastSibling();
    _panel->alpha = 1;
    engine::DOScale(_panel, 1.0f, SHOW_SECONDS)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true)
        .OnComplete([this] { _isAllowClick = true; });
    MaskTo(_mask, _targetAlpha, SHOW_SECONDS);
}

// Shows the panel at full size at once and never takes the lock, so only the mask is animated.
void Popup::NormalShow() {
    if (!_isAllowClick || !_panel || !_mask)
        return;
    KillTweens();
    Reset();
    _panel->Rect().localScale = {1, 1};
    _isAllowClick = true;
    _panel->alpha = 1;
    MaskTo(_mask, _targetAlpha, FADE_SECONDS);
    FollowPanel();
}

// Takes the lock without testing it, so a close can interrupt an opening.
void Popup::CloseWith(float scale, bool fade, engine::Ease ease, std::function<void()> callBack) {
    _isAllowClick = false;
    // With nothing to animate the popup hides at once, and the callback still runs.
    if (!_panel || !_mask) {
        NormalHide();
        if (callBack)
            callBack();
        return;
    }
    KillTweens();
    engine::DOScale(_panel, scale, FADE_SECONDS).SetEase(ease).SetUpdate(true).OnComplete([this, callBack] {
        // Copies: deactivating may end the tween that owns this closure.
        Popup* self = this;
        auto done = callBack;
        // Unlocked before the callback, so the callback can open the popup again; OnFadeIn would
        // otherwise return early.
        self->_isAllowClick = true;
        self->SetActive(false);
        if (done)
            done();
    });
    if (fade)
        engine::DOFade(_panel, 0.0f, FADE_SECONDS).SetUpdate(true);
    MaskTo(_mask, 0.0f, FADE_SECONDS);
}

void Popup::OnHide(std::function<void()> callBack) {
    CloseWith(0.0f, false, engine::Ease::InBack, std::move(callBack));
}

void Popup::OnFadeOut(std::function<void()> callBack) {
    CloseWith(OPEN_FROM_SCALE, true, engine::Ease::OutSine, std::move(callBack));
}

void Popup::NormalHide() {
    KillTweens();
    _isAllowClick = true;
    SetActive(false);
}

// Unlike OnHide, this returns while the lock is held, and the callback is then not called.
void Popup::OnClickHide(std::function<void()> callback) {
    if (!_isAllowClick)
        return;
    OnHide(std::move(callback));
}

void Popup::OnClickClose() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    OnHide(nullptr);
}

void Popup::LateUpdate(float) {
    FollowPanel();
}

void Popup::FollowPanel() {
    if (!_btnClose || !_panel)
        return;
    // The close button sits at the root (a stable path) but moves, scales and fades with the panel.
    const engine::Vec2 centre = _panel->Rect().anchoredPosition;
    const engine::Vec2 scale = _panel->Rect().localScale;
    _btnClose->alpha = _panel->alpha;
    // With the panel centred at x 0, a button from x 300 sits at 240 when the scale is 0.8.
    _btnClose->Rect().anchoredPosition = {centre.x + (_btnClosePosition.x - centre.x) * scale.x,
                                          centre.y + (_btnClosePosition.y - centre.y) * scale.y};
    // Once the popup rests at scale 1 the button's own scale is left alone, so other code can
    // animate it without being overwritten each frame.
    if (!_isAllowClick || scale.x != 1.0f)
        _btnClose->Rect().localScale = scale;
}
