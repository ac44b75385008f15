/*
 * Draws how far a cosplay attempt has come and passes the player's picks to CosplayProgress, which
 * holds the count. Init starts the attempt, dresses the preview doll in the target and draws the
 * bar at once. A pick that changes the count redraws it with animation through ShowProgress and
 * CosplayBar::Show. Bind has to run first, because the marker's travel is measured there.
 */
#include "game/cosplay/CosplayUI.h"

#include "engine/resources/Prefab.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetTweens.h"
#include "game/cosplay/CosplayPreview.h"
#include "game/data/CosplayData.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"
#include "game/shell/SFXManager.h"

void CosplayBar::Bind(engine::PrefabBinder& binder, engine::Node* owner, const std::string& bar,
                      const std::string& txtPercentPath) {
    engine::Node* barNode = nullptr;
    // The height is read once here. Without the bar node it stays 0, and the markers then rest at
    // the bottom for every share.
    if (binder.Bind(owner, bar, barNode))
        _heightBarProgress = barNode->Rect().sizeDelta.y;
    binder.Bind(owner, bar + "/Track/ImgProgress", imgProgress);
    binder.Bind(owner, bar + "/ImgStar", imgStar);
    binder.Bind(owner, bar + "/ImgStarLight", imgStarLight);
    binder.Bind(owner, bar + "/Track/FrameProgress0", listFrameProgress[0]);
    binder.Bind(owner, bar + "/Track/FrameProgress1", listFrameProgress[1]);
    binder.Bind(owner, txtPercentPath, txtPercent);
}

void CosplayBar::Show(float percent, float seconds) {
    if (txtPercent)
        txtPercent->SetText(CosplayRules::PercentText(percent));
    // The bar and the markers stop at the top even when a double count passes 100 %.
    const float shown = percent < 0.0f ? 0.0f : (percent > 1.0f ? 1.0f : percent);
    // The offset is the clamped share of the height: 0.5 on a bar 400 units high puts the marker
    // at 200.
    const engine::Vec2 marker = {0.0f, shown * _heightBarProgress};
    for (engine::Node* star : {imgStar, imgStarLight}) {
        if (!star)
            continue;
        // A tween left from an earlier pick would go on writing the position and fight the new
        // move, also when the new value is set at once.
        engine::DOKill(star);
        if (seconds > 0.0f)
            engine::DOAnchorPos(star, marker, seconds).SetEase(engine::Ease::OutQuad);
        else
            star->Rect().anchoredPosition = marker;
    }
    if (imgProgress) {
        engine::DOKill(imgProgress);
        if (seconds > 0.0f)
            engine::DOFillAmount(imgProgress, shown, seconds);
        else
            imgProgress->SetFillAmount(shown);
    }
    // Compares the unclamped share, and the swap happens immediately, so the lit star and the
    // second frame appear while the fill is still climbing.
    const bool full = percent >= 1.0f;
    if (imgStar)
        imgStar->SetActive(!full);
    if (imgStarLight)
        imgStarLight->SetActive(full);
    if (listFrameProgress[0])
        listFrameProgress[0]->SetActive(!full);
    if (listFrameProgress[1])
        listFrameProgress[1]->SetActive(full);
}

void CosplayUI::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Preview", _preview);
    binder.Bind(this, "Preview/ImgDollPreview/Picture/Doll", dollPreview);
    _bar.Bind(binder, this, "Bar", "TxtPercent");
    if (binder.Bind(this, "BtnCheck", _btnCheck))
        _btnCheck->AddListener([this] { OnClickCheck(); });
}

void CosplayUI::Init(const std::string& dataDollPreview, int itemId, const UserCosplayData& userCosplayData) {
    _target = dataDollPreview;
    _progress.Init(itemId, userCosplayData);
    if (dollPreview)
        dollPreview->SetDollData(UserData::ConvertStringToListSkinData(dataDollPreview));
    if (_preview) {
        // A new target starts unzoomed. This comes before the scale below is set to 0.6, the start
        // of the pop.
        _preview->ResetZoom();
        // The target card pops in, so the player sees what changed on the screen.
        _pop.Kill();
        _preview->Rect().localScale = {0.6f, 0.6f};
        _pop = engine::DOScale(_preview, 1.0f, PREVIEW_POP_SECONDS).SetEase(engine::Ease::OutBack);
    }
    ShowProgress(false);
}

bool CosplayUI::CheckPickCorrectItem(Configs::ITEM_TYPE itemType, int nameNumber) {
    // False covers every pick that left the count alone, so repeated picks don't restart the bar's
    // animation or the bounce.
    if (!_progress.CheckPickCorrectItem(itemType, nameNumber))
        return false;
    ShowProgress(true);
    return true;
}

bool CosplayUI::SaveUserCosplayData(CosplayData& collection) const {
    return _progress.SaveUserCosplayData(collection);
}

void CosplayUI::ShowProgress(bool animate) {
    const float percent = _progress.Percent();
    // At a share of 0 the bar is set at once, even for an animated call. Above 0 it moves over
    // PROGRESS_SECONDS.
    _bar.Show(percent, animate && percent > 0.0f ? PROGRESS_SECONDS : 0.0f);
    if (animate && _bar.txtPercent) {
        // The number gives a small bounce as it changes.
        engine::DOKill(_bar.txtPercent);
        _bar.txtPercent->Rect().localScale = {1.0f, 1.0f};
        engine::Sequence bounce = engine::Sequence::Create();
        // Grows for 0.12 s and shrinks for 0.18 s, together the 0.3 s of the bar, so both end at
        // the same time. The scale was reset to 1 first, as a bounce cut short would leave the
        // text enlarged.
        bounce.Append(engine::DOScale(_bar.txtPercent, 1.25f, PROGRESS_SECONDS * 0.4f));
        bounce.Append(engine::DOScale(_bar.txtPercent, 1.0f, PROGRESS_SECONDS * 0.6f));
        // Ties the sequence to the text, the target that DOKill names at the next change.
        bounce.SetTarget(_bar.txtPercent);
    }
}

void CosplayUI::OnClickPreview() {
    if (_preview)
        _preview->OnClickPointerDown();
}

void CosplayUI::OnClickCheck() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (GamePlay* play = GamePlay::Instance())
        play->ShowCosplayPanel(true);
}
