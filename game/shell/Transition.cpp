/*
 * Runs the loading cover as one sequence: MoveIn shows the node, refills the avatars and empties
 * the bar, then the sequence fills the bar, runs the callback and hides the node. Bind supplies
 * the slots and sprites MoveIn draws from. Hiding the node kills the sequence through OnDisable.
 */
#include "game/shell/Transition.h"

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/WidgetTweens.h"
#include "game/shell/ArtImage.h"
#include "game/shell/AvatarRow.h"

Transition::Transition() : engine::Node("Transition") {}

void Transition::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Bar/Fill", imgBarProgress);
    binder.Bind(this, "TxtLoading", txtLoading);
    engine::Node* row = nullptr;
    if (binder.Bind(this, "Avatars", row)) {
        for (size_t i = 0; i < row->ChildCount(); ++i) {
            if (auto* slot = dynamic_cast<ArtImage*>(row->Child(i)->Find("Picture")))
                listAvatar.push_back(slot);
        }
        if (listAvatar.empty())
            binder.Error("Transition/Avatars holds no avatar slot with a Picture");
    }
    listSpriteAvatar = AvatarRow::Pool();
}

void Transition::MoveIn(std::function<void()> callBack, float loadingTime) {
    SetActive(true);
    AvatarRow::Fill(listAvatar, listSpriteAvatar);
    if (imgBarProgress)
        imgBarProgress->SetFillAmount(0);
    // Killed before the new one is built, so the earlier run cannot hide the cover halfway through
    // this one.
    sequence.Kill();
    sequence = engine::Sequence::Create();
    ArtImage* bar = imgBarProgress;
    if (bar) {
        sequence.Append(engine::DOFillAmount(
            bar, [bar] { return bar->FillAmount(); }, [bar](float v) { bar->SetFillAmount(v); }, 1.0f,
            loadingTime));
    } else {
        // Without a bar the wait still lasts loadingTime, so the callback keeps its timing.
        sequence.AppendInterval(loadingTime);
    }
    sequence.AppendCallback([callBack = std::move(callBack)] {
        if (callBack)
            callBack();
    });
    sequence.AppendCallback([this] { SetActive(false); });
    sequence.SetTarget(this);
}

void Transition::OnDisable() {
    sequence.Kill();
}
