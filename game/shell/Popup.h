// The base of every dialog: a full-screen layer with a dimming mask and a
// centred panel that animates in and out. Every tween runs on real time, so
// popups animate while the game is paused.
//
// Template (content/layouts/Popups/<name>.json): the root (this type,
// stretched), "Mask" (an Image over the whole screen), "Panel" (the dialog
// body, scaled and faded as a group) and, at the root, "BtnClose", which
// follows the panel while it animates. A background tap closes the popup
// through a button laid over the mask ("Mask/Mask"), added at set-up unless
// the popup opts out (the claim-gift popup).
//
// States: inactive (closed, in the Reset pose) or active; while active it is
// opening, open or closing, and `_isAllowClick` is false while an opening or
// closing animation runs.
#pragma once

#include <functional>

#include "engine/scene/Node.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {
class Button;
class Image;
}  // namespace engine

// The dimming mask's fade, on unscaled time so a paused game still sees it.
engine::Tween MaskTo(engine::Image* mask, float alpha, float seconds);

class Popup : public engine::Node {
public:
    static constexpr float TARGET_ALPHA = 0.7f;
    static constexpr float FADE_SECONDS = 0.3f;
    static constexpr float SHOW_SECONDS = 0.4f;
    static constexpr float OPEN_FROM_SCALE = 1.5f;

    explicit Popup(std::string name = "Popup");

    // One-time set-up: the mask closes the popup, every button gets its press
    // feedback, then the popup goes under `parent`, reset and inactive.
    void InitPopup(engine::Node* parent);
    // The closed, invisible pose.
    void Reset();

    virtual void OnClickHide(std::function<void()> callback = nullptr);
    // Pop-in opening.
    virtual void OnShow();
    // The standard opening; runs whenever the popup becomes active.
    virtual void OnFadeIn();
    // The close sound, then OnHide. Close buttons and the mask call this.
    virtual void OnClickClose();

    void NormalShow();
    void OnHide(std::function<void()> callBack);
    // Closing by fading out and growing.
    void OnFadeOut(std::function<void()> callBack);
    void NormalHide();

    bool IsAllowClick() const { return _isAllowClick; }
    float TargetAlpha() const { return _targetAlpha; }
    engine::Image* Mask() const { return _mask; }
    engine::Node* Panel() const { return _panel; }
    engine::Button* BtnClose() const { return _btnClose; }
    float MaskAlpha() const;

    void Bind(engine::PrefabBinder& binder) override;
    void OnEnable() override;
    void LateUpdate(float deltaTime) override;
    // targetAlpha: mask opacity while open.
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;

protected:
    // False for a popup whose background tap must not close it unless its template says so.
    virtual bool MaskClosesPopup() const { return true; }

private:
    void KillTweens();
    void SetMaskAlpha(float alpha);
    void FollowPanel();
    void CloseWith(float scale, bool fade, engine::Ease ease, std::function<void()> callBack);

    engine::Image* _mask = nullptr;
    engine::Node* _panel = nullptr;
    engine::Button* _btnClose = nullptr;
    engine::Vec2 _btnClosePosition;
    float _targetAlpha = TARGET_ALPHA;
    bool _isAllowClick = true;
};
