/*
 * Turns the strip's active children into page positions from 0 to 1 and eases the scroll view
 * towards the chosen one. Update polls the scroll view for the start and end of a drag; the end
 * picks a page and restarts the easing, while the buttons go through pageTo. Both ways meet in
 * SetPageIndex, which tells GamePlay about a changed page after a delay. Paging reads the stored
 * positions, so UpdatePositionEachIndex has to run again after children are shown or hidden.
 */
#include "game/doll/PageView.h"

#include <algorithm>
#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "game/doll/GamePlay.h"
#include "game/shell/GameManager.h"
#include "sdk/MediationManager.h"

namespace {

// The values index both kPathKeys and _paths, so their order must match the keys below and _paths
// needs one entry for each.
enum PathSlot { NEXT, PREVIOUS, DISABLE_NEXT, DISABLE_PREVIOUS, BATTLE, DRESS_UP, COSPLAY };
constexpr const char* kPathKeys[] = {"btnNext",   "btnPrevious", "imgDisableBtnNext", "imgDisableBtnPrevious",
                                     "btnBattle", "btnDressUp",  "btnCosplay"};

}  // namespace

// A string or boolean prop that is absent or of the wrong type leaves the field as it was.
void PageView::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    if (props.contains("scroll") && props["scroll"].is_string())
        _scrollPath = props["scroll"].get<std::string>();
    // Bounded where read: the page count adds the page size to the child count.
    _itemsPerPage = engine::PropIntIn(props, "itemsPerPage", _itemsPerPage, 1, MAX_ITEMS_PER_PAGE, context);
    smooting = engine::PropFloat(props, "smooting", smooting, context);
    sensitivity = engine::PropFloat(props, "sensitivity", sensitivity, context);
    if (props.contains("isTabHome") && props["isTabHome"].is_boolean())
        isTabHome = props["isTabHome"].get<bool>();
    for (size_t i = 0; i < _paths.size(); ++i) {
        if (props.contains(kPathKeys[i]) && props[kPathKeys[i]].is_string())
            _paths[i] = props[kPathKeys[i]].get<std::string>();
    }
}

void PageView::Bind(engine::PrefabBinder& binder) {
    if (!Parent())
        return binder.Error("PageView must sit beside its scroll view");
    // The strip is known only once the scroll view is bound; the layout methods test for null
    // before using it.
    if (binder.Bind(Parent(), _scrollPath, rect))
        content = rect->Content();
    // An empty path means the prefab leaves the control out. Its pointer then stays null, which
    // UpdateStateButton allows for.
    auto optional = [&](size_t slot, engine::Node*& out) {
        if (!_paths[slot].empty())
            binder.Bind(Parent(), _paths[slot], out);
    };
    if (!_paths[NEXT].empty() && binder.Bind(Parent(), _paths[NEXT], btnNext))
        btnNext->AddListener([this] { OnClickNextTab(); });
    if (!_paths[PREVIOUS].empty() && binder.Bind(Parent(), _paths[PREVIOUS], btnPrevious))
        btnPrevious->AddListener([this] { OnClickPreviousTab(); });
    optional(DISABLE_NEXT, imgDisableBtnNext);
    optional(DISABLE_PREVIOUS, imgDisableBtnPrevious);
    optional(BATTLE, btnBattle);
    optional(DRESS_UP, btnDressUp);
    optional(COSPLAY, btnCosplay);
}

void PageView::OnEnable() {
    UpdatePositionEachIndex();
}

int PageView::ActiveChildren() const {
    int n = 0;
    if (content) {
        for (size_t i = 0; i < content->ChildCount(); ++i)
            n += content->Child(i)->ActiveSelf() ? 1 : 0;
    }
    return n;
}

void PageView::UpdatePositionEachIndex() {
    if (!rect || !content)
        return;
    // Rounds up so that a partly filled page counts: 9 active children at 4 a page give (9 + 3) /
    // 4 = 3. No active children give 0 pages and an empty position list.
    const int n = (ActiveChildren() + _itemsPerPage - 1) / _itemsPerPage;
    _currentTotalTab = n;
    // Far past the end of a settle at the default smoothing (10 * 4 is well above 1), so one still
    // running lands on its target in the next Update.
    startTime = 10.0f;
    const engine::Vec2 viewport = rect->Size();
    content->Rect().sizeDelta = {viewport.x * static_cast<float>(n), viewport.y};
    const float stripWidth = viewport.x * static_cast<float>(n);
    posList.clear();
    for (int i = 0; i < n; ++i) {
        // The normalised position covers the strip less one viewport. Three pages of 600 make a
        // strip of 1800 and a range of 1200, so the pages sit at 0, 0.5 and 1. A single page has
        // no range and takes 0, which avoids a division by zero.
        const float range = stripWidth - viewport.x;
        posList.push_back(range > 0.0f ? viewport.x * static_cast<float>(i) / range : 0.0f);
    }
}

void PageView::setTotalPage(Configs::GAME_MODE mode) {
    if (!content || content->ChildCount() == 0)
        return;
    const bool show = mode == Configs::GAME_MODE::DRESS_UP;
    // The last page: the last itemsPerPage children of the strip.
    const size_t count = content->ChildCount();
    // Counts hidden children too, so a repeated call finds the same ones: with 16 children at 4 a
    // page, always 12 to 15. The positions are not recomputed here; the caller has to do that
    // afterwards.
    const size_t first =
        count > static_cast<size_t>(_itemsPerPage) ? count - static_cast<size_t>(_itemsPerPage) : 0;
    for (size_t i = first; i < count; ++i)
        content->Child(i)->SetActive(show);
}

void PageView::InitializedPageView(int /*totalTab*/, Configs::GAME_MODE mode) {
    // Visibility comes first because the page count depends on it, and pageTo below needs the
    // fresh positions.
    setTotalPage(mode);
    UpdatePositionEachIndex();
    _currentMode = mode;
    // Set directly, so that SetPageIndex inside pageTo sees no change and schedules no tab change
    // in GamePlay.
    currentPageIndex = 0;
    startTime = 1.0f;
    pageTo(0, true);
    UpdateStateButton();
    // With no pages pageTo returns early, and the target would keep its old value without this
    // line.
    targethorizontal = posList.empty() ? 0.0f : posList[0];
}

void PageView::Update(float deltaTime) {
    // While a drag lasts the easing is skipped, so it does not pull against the finger. The first
    // frame in which the scroll view reports no drag ends it.
    if (isDrag) {
        if (rect && !rect->IsDragging())
            OnEndDrag();
        return;
    }
    if (!isTabHome && rect && rect->IsDragging()) {
        OnBeginDrag();
        return;
    }
    if (stopMove || !rect)
        return;
    startTime += deltaTime;
    const float t = startTime * smooting;
    const float position = rect->NormalizedPosition();
    // Moves by the share t of the distance still left, and t grows with time. At the default
    // smoothing of 4 a frame at 0.1 s covers 40 percent of the rest, and from 0.25 s the share is
    // 1, which lands exactly on the target before the settle stops.
    rect->SetNormalizedPosition(position + std::clamp(t, 0.0f, 1.0f) * (targethorizontal - position));
    if (t >= 1.0f)
        stopMove = true;
}

void PageView::OnBeginDrag() {
    if (isTabHome || !rect)
        return;
    startDragHorizontal = rect->NormalizedPosition();
    isDrag = true;
}

// With no positions the result is still 0, so a caller must check the list before indexing it.
// With pages at 0, 0.5 and 1, a position of 0.25 gives page 0.
int PageView::NearestPage(float position) const {
    int best = 0;
    float bestDistance = INFINITY;
    for (size_t i = 0; i < posList.size(); ++i) {
        const float distance = std::fabs(posList[i] - position);
        // Clearly nearer only: on a tie (within rounding) the lower page stays.
        if (distance < bestDistance - TIE_TOLERANCE) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void PageView::OnEndDrag() {
    if (isTabHome || !rect)
        return;
    const float position = rect->NormalizedPosition();
    // Carries the drag on in its own direction before the nearest page is picked. From 0 to 0.2
    // with a sensitivity of 0.5 the projection is 0.3, which is nearer to a page at 0.5 than to
    // one at 0; a sensitivity of 0 uses the release point itself.
    const float projected = std::clamp(position + (position - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    const int page = NearestPage(projected);
    SetPageIndex(page);
    targethorizontal = posList.empty() ? 0.0f : posList[static_cast<size_t>(page)];
    isDrag = false;
    // The scroll view's own motion ends here, leaving the strip to the easing that Update runs
    // from the next lines on.
    rect->StopMovement();
    startTime = 0.0f;
    stopMove = false;
}

void PageView::pageTo(int index, bool imediatly) {
    // An index outside the list is ignored, so going on from the last page or back from the first
    // does nothing.
    if (index < 0 || index >= static_cast<int>(posList.size()))
        return;
    const float position = posList[static_cast<size_t>(index)];
    // Only a home tab strip eases to the page; elsewhere the strip jumps even when imediatly is
    // false. The jump also moves the target, so a settle still running has nowhere else to go.
    if (!isTabHome || imediatly) {
        if (rect)
            rect->SetNormalizedPosition(position);
        targethorizontal = position;
    } else {
        targethorizontal = position;
        startTime = 0.0f;
        stopMove = false;
    }
    SetPageIndex(index);
}

void PageView::SetPageIndex(int index) {
    if (currentPageIndex == index)
        return;
    currentPageIndex = index;
    // The page is read when the call fires, not when it is scheduled. Two quick changes therefore
    // make two calls, each with the page current at its own moment.
    engine::DelayedCall(PAGE_CHANGE_DELAY, [this] {
        if (GamePlay* gamePlay = GamePlay::Instance())
            gamePlay->ChangeFirstButtonWhenChangeTab(currentPageIndex);
    }).SetTarget(this);
}

void PageView::OnClickNextTab() {
    // Handed on as a callback, so the page index is read when it runs rather than at the click.
    // The buttons are refreshed after pageTo because their state follows the new index.
    auto go = [this] {
        pageTo(currentPageIndex + 1, false);
        UpdateStateButton();
    };
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (GameManager* manager = GameManager::Instance())
        manager->ShowLoadingAdsInter(ads && ads->IsInterstitialReady(), go);
    else
        go();
}

void PageView::OnClickPreviousTab() {
    auto go = [this] {
        pageTo(currentPageIndex - 1, false);
        UpdateStateButton();
    };
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    if (GameManager* manager = GameManager::Instance())
        manager->ShowLoadingAdsInter(ads && ads->IsInterstitialReady(), go);
    else
        go();
}

void PageView::UpdateStateButton() {
    // Without pages this is -1, which disables the next button and rules out a pulse.
    const int last = _currentTotalTab - 1;
    if (btnPrevious)
        btnPrevious->SetInteractable(currentPageIndex > 0);
    if (imgDisableBtnPrevious)
        imgDisableBtnPrevious->SetActive(currentPageIndex <= 0);
    if (btnNext)
        btnNext->SetInteractable(currentPageIndex < last);
    if (imgDisableBtnNext)
        imgDisableBtnNext->SetActive(currentPageIndex >= last);
    // The current mode indexes this array and _pulses, so the order must match the values of
    // GAME_MODE.
    engine::Node* buttons[3] = {btnBattle, btnDressUp, btnCosplay};
    for (size_t i = 0; i < 3; ++i) {
        // A pulse stopped halfway would leave its button enlarged, so the scale is put back to 1
        // after the kill.
        _pulses[i].Kill();
        if (buttons[i]) {
            engine::DOKill(buttons[i]);
            buttons[i]->Rect().localScale = {1.0f, 1.0f};
        }
    }
    if (currentPageIndex != last || last < 0)
        return;
    const size_t mode = static_cast<size_t>(_currentMode);
    engine::Node* button = buttons[mode];
    if (!button)
        return;
    // One cycle takes 0.6 s up and 0.4 s down and repeats until the next UpdateStateButton kills
    // it.
    _pulses[mode] = engine::Sequence::Create();
    _pulses[mode]
        .Append(engine::DOScale(button, PULSE_SCALE, PULSE_UP_SECONDS).SetEase(engine::Ease::InOutSine))
        .Append(engine::DOScale(button, 1.0f, PULSE_DOWN_SECONDS).SetEase(engine::Ease::InOutSine))
        .SetLoops(-1)
        .SetTarget(button);
}
