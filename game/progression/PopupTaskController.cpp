/*
 * Runs the daily tasks: draws or reloads the table, fills one row per task and pays for claims.
 * Init decides between the stored table and a new draw, and hands the rows their task id and
 * progress. A claim runs from the row's OnClickClaim to MarkClaimed, which saves it, then to
 * ShowCompleteProgress, which may start the bonus offer. _taskListValue and _taskDone are parallel
 * lists: a position means the same task in both, so they have to be changed and saved together.
 */
#include "game/progression/PopupTaskController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/RunContext.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/TaskAdvance.h"
#include "game/data/WaifuHelper.h"
#include "game/progression/SplashCoin.h"
#include "game/shell/GameManager.h"
#include "game/shell/Home.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "game/shell/TutorialController.h"
#include "game/shell/UIManager.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "Tasks";

// A width of zero switches the bar off instead of drawing an empty one. The size is written in
// both cases, so a bar shown again does not carry an old width.
void SetWidth(engine::Node* bar, float width, float height) {
    if (!bar)
        return;
    bar->SetActive(width > 0);
    bar->Rect().sizeDelta = {width, height};
}

// A plain function pointer is taken, so the lambdas passed in cannot capture and have to look up
// their view when they run. Without a transition the screen changes at once.
void RunTransition(void (*show)()) {
    GameManager* manager = GameManager::Instance();
    Transition* transition = manager ? manager->TransitionEffect() : nullptr;
    if (transition)
        transition->MoveIn(show, Transition::DEFAULT_LOADING_TIME);
    else
        show();
}

}  // namespace

// ---- catalogue

TaskSO TaskSO::Load() {
    TaskSO so;
    engine::Resources* resources = engine::RunContext::Current().resources;
    std::optional<nlohmann::json> doc = resources ? resources->LoadJson(PATH) : std::nullopt;
    // The object test must come before the key lookup, because operator[] with a key throws on a
    // JSON array. A missing key yields null, which then fails the array test.
    if (!doc || !doc->is_object() || !(*doc)["itemTaskList"].is_array()) {
        LOG_ERROR(kTag, "'%s' is missing or has no itemTaskList", PATH);
        return so;
    }
    for (const auto& entry : (*doc)["itemTaskList"]) {
        ItemTaskData data;
        // An entry without an id gets its position, so the third one becomes 2. That suits
        // ItemTaskController::Init, which uses the id as an index into this list.
        data.taskId = entry.value("taskId", static_cast<int>(so.itemTaskList.size()));
        data.taskName = entry.value("taskName", std::string());
        // The advancing steps stop at 1 (5 for the doll taps): another maximum could never be reached.
        data.taskMaxProgress = data.taskId == TaskId::TAP_DOLL ? TAP_TASK_TARGET : 1;
        so.itemTaskList.push_back(data);
    }
    return so;
}

// ---- one row

void ItemTaskController::Bind(engine::PrefabBinder& binder) {
    Node::Bind(binder);
    binder.Bind(this, "TxtTaskName", _taskName);
    binder.Bind(this, "Progress/Fill", _taskProgress);
    binder.Bind(this, "TxtProgress", _taskProgressText);
    binder.Bind(this, "DiamondPos", _diamondPos);
    engine::Button* go = nullptr;
    if (binder.Bind(this, "States/BtnGo", go)) {
        go->AddListener([this] { OnClickGo(); });
        // The slots follow the values of ItemTaskState (0 Go, 1 Claim, 2 Done), because ShowState
        // compares the slot index with the state.
        _stateButton[0] = go;
    }
    engine::Button* claim = nullptr;
    if (binder.Bind(this, "States/BtnClaim", claim)) {
        claim->AddListener([this] { OnClickClaim(); });
        _stateButton[1] = claim;
    }
    binder.Bind(this, "States/Done", _stateButton[2]);
}

void ItemTaskController::Init(PopupTaskController* popup, int taskId, int progress) {
    _popup = popup;
    _taskId = taskId;
    const auto& list = popup->Catalogue().itemTaskList;
    // An id outside the list falls back to a default entry with a maximum of 1, so a row can still
    // be filled when the catalogue failed to load.
    const ItemTaskData data = taskId >= 0 && static_cast<size_t>(taskId) < list.size()
                                  ? list[static_cast<size_t>(taskId)]
                                  : ItemTaskData{};
    if (_taskName) {
        // The table words the task in the player's language; the catalogue's name stands in for one it lacks.
        const std::string key = TASK_NAME_KEY + std::to_string(data.taskId);
        Localization* l10n = Localization::Instance();
        _taskName->SetText(l10n && l10n->IdOf(key) >= 0 ? l10n->GetStr(key) : data.taskName);
    }
    _progressMax = data.taskMaxProgress;
    _progress = progress;
    ShowProgress();
    ShowState(progress >= _progressMax ? ItemTaskState::Claim : ItemTaskState::Go);
}

// Needs an earlier Init, which sets _popup and _progressMax. The id argument is ignored, so a
// caller that wants another task in this row has to call Init first.
void ItemTaskController::Refresh(int, int progress) {
    _progress = progress;
    ShowProgress();
    if (progress < _progressMax) {
        ShowState(ItemTaskState::Go);
        return;
    }
    const auto& table = _popup->TaskListValue();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [this](const auto& entry) { return entry.first == _taskId; });
    if (it == table.end())
        return;
    // The claimed flag is found by position, not by id: in a table with the ids 4, 1, 6 the row of
    // task 6 reads done[2]. A flag list too short for that position counts as unclaimed.
    const size_t position = static_cast<size_t>(it - table.begin());
    const auto& done = _popup->TaskDone();
    ShowState(position < done.size() && done[position] == 1 ? ItemTaskState::Done : ItemTaskState::Claim);
}

void ItemTaskController::ShowProgress() {
    // The lower limit of 1 keeps clamp's range valid and the divisor above zero, even for the
    // initial _progressMax of -1. With a maximum of 5, progress 3 gives a bar of 397 * 3 / 5 =
    // 238.2 and the text 3/5, while progress 9 is shown as 5/5.
    const int shown = std::clamp(_progress, 0, std::max(1, _progressMax));
    SetWidth(_taskProgress,
             PROGRESS_WIDTH * static_cast<float>(shown) / static_cast<float>(std::max(1, _progressMax)),
             PROGRESS_HEIGHT);
    if (_taskProgressText)
        _taskProgressText->SetText(std::to_string(shown) + "/" + std::to_string(_progressMax));
}

void ItemTaskController::ShowState(ItemTaskState state) {
    _state = state;
    for (size_t i = 0; i < _stateButton.size(); ++i) {
        if (_stateButton[i])
            _stateButton[i]->SetActive(static_cast<int>(i) == static_cast<int>(state));
    }
}

void ItemTaskController::OnClickGo() {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (_popup)
        _popup->OnHide(nullptr);
    Home* home = Home::Existing();
    // The id decides where the player is sent: 0, 1, 2 and 7 to the dress-up view, 3 and 5 to the
    // battle view. For 4 and 6 no view changes; a hand node of Home is switched on if Home exists.
    // Other ids just close the popup.
    switch (_taskId) {
        case 0:
        case 1:
        case 2:
        case 7:
            NimbrelSDK::SDKManager::AddTrackingEvent("ev_open_avatar_mode");
            RunTransition([] {
                if (MainView* view = MainView::Instance())
                    view->ShowDressUp();
            });
            break;
        case 3:
        case 5:
            NimbrelSDK::SDKManager::AddTrackingEvent("ev_open_battle_mode");
            RunTransition([] {
                if (MainView* view = MainView::Instance())
                    view->ShowBattle();
            });
            if (TutorialController* tutorial = TutorialController::Instance())
                tutorial->EndTut();
            break;
        case 4:
            if (home && home->HandTutTouch())
                home->HandTutTouch()->SetActive(true);
            break;
        case 6:
            if (home && home->HandTutTouch2()) {
                home->HandTutTouch2()->SetActive(true);
                // The hand is moved onto the reward button if there is one; otherwise it shows
                // where it already stands.
                if (engine::Node* reward = home->ButtonReward())
                    home->HandTutTouch2()->SetWorldPosition(reward->WorldPosition());
            }
            break;
        default:
            break;
    }
}

void ItemTaskController::OnClickClaim() {
    // The state guards a second tap: only a Claim row pays.
    if (_state != ItemTaskState::Claim || !_popup)
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_complete_task_" + std::to_string(_taskId + 1));
    // Set before the coins start, so a tap while they are flying stops at the guard above. If
    // MarkClaimed then refuses, nothing is paid.
    ShowState(ItemTaskState::Done);
    if (!_popup->MarkClaimed(_taskId))
        return;
    _popup->ShowCompleteProgress();
    // The callback holds the popup and not the row. It runs as coins land, after this method has
    // returned, so the popup has to outlive the flight.
    PopupTaskController* popup = _popup;
    auto perCoin = [popup] {
        UserData* user = UserData::Instance();
        if (!user)
            return;
        // One coin's share of the reward, divided as float: with 20 coins it would be 2.5, where
        // integer division would give 2. The counter shows the whole part only.
        user->SetGem(user->Gem() +
                     static_cast<float>(PopupTaskController::REWARD_DIAMONDS) / Configs::MAX_COIN_FLY);
        if (popup->DiamondText())
            popup->DiamondText()->SetText(std::to_string(static_cast<int>(user->Gem())));
    };
    SplashCoin* shower = SplashCoin::inst();
    engine::Node* target = _popup->DiamondText();
    if (shower && target && _diamondPos) {
        // The sound is passed as the first-coin callback, so it plays once per claim and not for
        // each coin.
        shower->SplashCoinEffect(target, _diamondPos, perCoin, [] {
            if (SFXManager* sfx = SFXManager::Instance())
                sfx->PlaySound(Configs::SOUND_INDEX::DIAMOND);
        });
    } else {
        // The same shares are paid at once, so the reward does not depend on the effect being
        // available.
        for (int i = 0; i < Configs::MAX_COIN_FLY; ++i)
            perCoin();
    }
}

// ---- the popup

void PopupTaskController::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/DiamondTask", diamondTask);
    binder.Bind(this, "Panel/DiamondTask/TxtDiamond", _diamondText);
    binder.Bind(this, "Panel/CompleteProgress/Fill", _completeProgress);
    binder.Bind(this, "Panel/CompleteProgress/TxtProgress", _completeProgressText);
    binder.Bind(this, "Panel/ItemGiftClaim", _itemGiftClaim);
    binder.Bind(this, "Panel/ClaimLayer", _claimLayer);
    binder.Bind(this, "Panel/List/TaskHolder", _taskHolder);
    if (binder.Bind(this, "Panel/ItemTask", _prfItemTask))
        _prfItemTask->SetActive(false);
}

void PopupTaskController::Start() {
    Popup::Start();
    // Short screens have no room for the counter block.
    if (engine::Platform* platform = engine::RunContext::Current().platform; platform && diamondTask) {
        const auto size = platform->GetScreenSize();
        // A 1080 x 1920 screen keeps the block, as 1920 is above 1.7 * 1080 = 1836. At 1200 x 1920
        // the limit is 2040 and the block is hidden.
        if (size.width > 0)
            diamondTask->SetActive(static_cast<float>(size.height) > 1.7f * static_cast<float>(size.width));
    }
}

const TaskSO& PopupTaskController::Catalogue() {
    // The flag records the attempt, not its success, so a failed load is not repeated and logged
    // again on later calls.
    if (!_catalogueLoaded) {
        _catalogue = TaskSO::Load();
        _catalogueLoaded = true;
    }
    return _catalogue;
}

// Returns null when the template or the holder was not bound; Init then goes on without that row.
ItemTaskController* PopupTaskController::MakeRow(int position) {
    if (!_prfItemTask || !_taskHolder)
        return nullptr;
    auto* row = _pool.SpawnAs<ItemTaskController>(_prfItemTask, _taskHolder, {0, 0});
    if (row)
        row->SetName("Task" + std::to_string(position + 1));
    return row;
}

void PopupTaskController::Init() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    // A pending bonus offer is dropped, and ShowCompleteProgress at the end of this method decides
    // afresh whether to start one.
    _bonusSequence.Kill();
    // Reads true once a table has been drawn, because the other branch sets it. The stored table
    // and flags then replace the popup's own copies.
    if (user->FirstInitTaskPerDay()) {
        _taskListValue = user->LoadItemTaskProgress();
        _taskDone = user->LoadItemTaskDone();
        // Rows are built only while there are none and are reused afterwards. _maxTaskShow limits
        // them even if the stored table is longer.
        if (_taskList.empty()) {
            for (size_t i = 0; i < _taskListValue.size() && static_cast<int>(i) < _maxTaskShow; ++i) {
                if (ItemTaskController* row = MakeRow(static_cast<int>(i))) {
                    _taskList.push_back(row);
                    row->Init(this, _taskListValue[i].first, _taskListValue[i].second);
                }
            }
        }
        for (size_t i = 0; i < _taskList.size() && i < _taskListValue.size(); ++i) {
            const auto& [id, progress] = _taskListValue[i];
            // A row built for another table (the stored one replaced since) starts over with its task.
            if (_taskList[i]->TaskId() != id)
                _taskList[i]->Init(this, id, progress);
            // Needed even right after Init, which shows a finished task as Claim; Refresh then
            // checks the claimed flag and can turn it to Done.
            _taskList[i]->Refresh(id, progress);
        }
    } else {
        user->SetFirstInitTaskPerDay(true);
        std::vector<int> left;
        // At least eight ids take part in the draw, even if the catalogue is shorter or empty.
        const int catalogueSize = std::max(static_cast<int>(Catalogue().itemTaskList.size()), 8);
        for (int id = 0; id < catalogueSize; ++id)
            left.push_back(id);
        engine::Random& random = engine::Random::Engine();
        _taskListValue.clear();
        _taskDone.clear();
        const std::vector<int> storedDone = user->LoadItemTaskDone();
        for (int i = 0; i < _maxTaskShow && !left.empty(); ++i) {
            const size_t pick = static_cast<size_t>(random.Range(0, static_cast<int>(left.size())));
            const int id = left[pick];
            // Removing the id keeps a task from being drawn twice. From the ids 0 to 7, index 3
            // takes task 3, and index 3 again takes task 4.
            left.erase(left.begin() + static_cast<long>(pick));
            _taskListValue.emplace_back(id, 0);
            _taskDone.push_back(
                static_cast<size_t>(i) < storedDone.size() ? storedDone[static_cast<size_t>(i)] : 0);
            // A row left from an earlier table is reused; a new one is made only where the list is
            // too short.
            if (static_cast<size_t>(i) >= _taskList.size()) {
                if (ItemTaskController* row = MakeRow(i))
                    _taskList.push_back(row);
            }
            if (static_cast<size_t>(i) < _taskList.size())
                _taskList[static_cast<size_t>(i)]->Init(this, id, 0);
        }
        // Stored at once, so that the next Init can reload this same draw.
        user->SaveItemTaskProgress(_taskListValue, _taskDone);
    }
    if (_diamondText)
        _diamondText->SetText(std::to_string(static_cast<int>(user->Gem())));
    if (_claimLayer)
        _claimLayer->SetActive(false);
    ShowCompleteProgress();
}

void PopupTaskController::ShowCompleteProgress() {
    _completeCount = static_cast<int>(std::count(_taskDone.begin(), _taskDone.end(), 1));
    // With three of five tasks claimed the bar is 605 * 3 / 5 = 363 wide.
    SetWidth(_completeProgress,
             COMPLETE_WIDTH * static_cast<float>(_completeCount) / static_cast<float>(_maxTaskShow),
             COMPLETE_HEIGHT);
    if (_completeProgressText)
        _completeProgressText->SetText(std::to_string(_completeCount) + "/" + std::to_string(_maxTaskShow));
    UserData* user = UserData::Instance();
    // An active sequence blocks a second offer. The popup's own state is tested too, because
    // AdvanceTask also gets here through Init, and a closed popup must not start the offer.
    if (_completeCount < _maxTaskShow || !user || user->IsClaimedTaskFull() || _bonusSequence.IsActive() ||
        !ActiveSelf())
        return;
    if (Kurumi* blocker = Kurumi::Instance())
        blocker->BlockUI(true);
    // The gift shakes from 1.0 to 2.0 seconds, and the last callback comes at 2.3, where it lifts
    // the input block before it opens the gift popup.
    _bonusSequence = engine::Sequence::Create();
    _bonusSequence.AppendInterval(1.0f);
    _bonusSequence.AppendCallback([this] {
        if (_itemGiftClaim)
            engine::DOShakeRotation(_itemGiftClaim, 1.0f, 30.0f, 7, 30.0f, true).SetUpdate(true);
    });
    _bonusSequence.AppendInterval(1.3f);
    _bonusSequence.AppendCallback([] {
        if (Kurumi* blocker = Kurumi::Instance())
            blocker->BlockUI(false);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupClaimGift();
    });
    _bonusSequence.SetUpdate(true).SetTarget(this);
}

// AdvanceDailyTask does the work; Init then rereads the stored table into the rows, and is left
// out when nothing advanced.
bool PopupTaskController::AdvanceTask(int taskId) {
    const bool advanced = AdvanceDailyTask(taskId);
    if (advanced)
        Init();
    return advanced;
}

// An unknown id, a missing UserData or a flag already set returns false before the counter, the
// event and the save, so a task counts only once.
bool PopupTaskController::MarkClaimed(int taskId) {
    UserData* user = UserData::Instance();
    const auto it = std::find_if(_taskListValue.begin(), _taskListValue.end(),
                                 [taskId](const auto& entry) { return entry.first == taskId; });
    if (!user || it == _taskListValue.end())
        return false;
    const size_t position = static_cast<size_t>(it - _taskListValue.begin());
    // A stored flag list can be shorter than the table; after this, position is a valid index into
    // both.
    if (_taskDone.size() < _taskListValue.size())
        _taskDone.resize(_taskListValue.size(), 0);
    if (_taskDone[position] == 1)
        return false;
    _taskDone[position] = 1;
    user->SetUnClaimTaskLeft(std::max(0, user->UnClaimTaskLeft() - 1));
    if (Home* home = Home::Existing())
        home->ShowHideNotiTask();
    // Numbered by row, unlike the event in OnClickClaim, which uses the task id: task 6 in the
    // second row sends ev_complete_task_7 and ev_complete_2_task.
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_complete_" + std::to_string(position + 1) + "_task");
    user->SaveItemTaskProgress(_taskListValue, _taskDone);
    return true;
}
