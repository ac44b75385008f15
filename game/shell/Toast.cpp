/*
 * Plays one message with a fade, a scale pop and a rise side by side. The rise lasts the full
 * time, and its completion destroys the node, so no pointer to the toast may be used after that.
 */
#include "game/shell/Toast.h"

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"

void Toast::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Text", _text);
}

const std::string& Toast::Message() const {
    static const std::string none;
    return _text ? _text->GetText() : none;
}

void Toast::ShowToast(const std::string& mess, float height, float time) {
    if (_text)
        _text->SetText(mess);
    Rect().localScale = {1, 1};
    alpha = 1;
    _duration = time;
    // With time 2 the hold is 1 second: the fade runs from 1 to 1.5, the scale settles at 1.25 and
    // the node goes at 2. A time below 1 gives no hold.
    const float hold = std::max(0.0f, time - 1.0f);
    engine::DOFade(this, 0.0f, 0.5f).SetDelay(hold).SetUpdate(true);
    engine::Sequence::Create()
        .Append(engine::DOScale(this, 1.3f, 0.25f).SetEase(engine::Ease::OutSine))
        .Append(engine::DOScale(this, 1.0f, hold).SetEase(engine::Ease::InOutSine))
        .SetTarget(this)
        .SetUpdate(true);
    const engine::Vec2 from = engine::LocalPosition(this);
    engine::DOLocalMoveY(this, from.y + height, time)
        .SetEase(engine::Ease::OutSine)
        .SetUpdate(true)
        .OnComplete([this] {
            // Copied to a local because DOKill may release this callback together with its
            // captures.
            Toast* self = this;
            engine::DOKill(self);
            self->Destroy();
        });
}
