// The five daily tasks. Its task table (task id -> progress, the day's five
// of eight) and the claimed flags are what the rest of the game advances
// (TaskAdvance); the popup reads them again whenever it is initialised.
// A finished task is claimed for 50 diamonds that fly into the popup's
// counter; all five claimed offer the day's bonus gift once.
//
// Prefab: Panel/DiamondTask (child TxtDiamond), Panel/CompleteProgress
// (children Fill, TxtProgress), Panel/ItemGiftClaim, Panel/ClaimLayer,
// Panel/List/TaskHolder holding Task1..Task5 made from the inactive template
// Panel/ItemTask (ItemTaskController: TxtTaskName, Progress/Fill,
// TxtProgress, DiamondPos, States/BtnGo, States/BtnClaim, States/Done).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "game/data/UserData.h"
#include "game/shell/Popup.h"

namespace engine {
class Text;
}

struct ItemTaskData {
    int taskId = 0;
    std::string taskName;
    int taskMaxProgress = 1;
};

// The task catalogue (Json/TaskData), by task id.
struct TaskSO {
    static constexpr const char* PATH = "Json/TaskData";
    std::vector<ItemTaskData> itemTaskList;
    static TaskSO Load();
};

enum class ItemTaskState : int { Go = 0, Claim = 1, Done = 2 };

class PopupTaskController;

class ItemTaskController : public engine::Node {
public:
    static constexpr float PROGRESS_WIDTH = 397.0f;
    static constexpr float PROGRESS_HEIGHT = 46.0f;
    // Text keys of the task names: this prefix and the task id.
    static constexpr const char* TASK_NAME_KEY = "task_name_";

    explicit ItemTaskController(std::string name = "ItemTask") : Node(std::move(name)) {}
    const char* TypeName() const override { return "ItemTaskController"; }

    void Init(PopupTaskController* popup, int taskId, int progress);
    // Shows `progress`; the row keeps its own task id.
    void Refresh(int taskId, int progress);
    void ShowState(ItemTaskState state);
    void OnClickGo();
    void OnClickClaim();

    int TaskId() const { return _taskId; }
    int Progress() const { return _progress; }
    ItemTaskState State() const { return _state; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowProgress();

    std::array<engine::Node*, 3> _stateButton{};
    engine::Text* _taskName = nullptr;
    engine::Node* _taskProgress = nullptr;
    engine::Text* _taskProgressText = nullptr;
    engine::Node* _diamondPos = nullptr;
    PopupTaskController* _popup = nullptr;
    ItemTaskState _state = ItemTaskState::Go;
    int _taskId = -1;
    int _progress = 0;
    int _progressMax = -1;
};

class PopupTaskController : public Popup {
public:
    static constexpr int TASK_WATCH_AD = 6;
    static constexpr int REWARD_DIAMONDS = 50;
    static constexpr float COMPLETE_WIDTH = 605.0f;
    static constexpr float COMPLETE_HEIGHT = 46.0f;

    PopupTaskController() : Popup("PopupTask") {}
    const char* TypeName() const override { return "PopupTaskController"; }

    // Builds or refreshes the day's table and rows.
    void Init();
    // Recounts the claimed tasks and offers the bonus gift once all five are.
    void ShowCompleteProgress();

    const TaskProgress& TaskListValue() const { return _taskListValue; }
    const std::vector<int>& TaskDone() const { return _taskDone; }
    int CompleteCount() const { return _completeCount; }
    const std::vector<ItemTaskController*>& Rows() const { return _taskList; }
    const TaskSO& Catalogue();
    engine::Text* DiamondText() const { return _diamondText; }
    // When the day's table holds `taskId` at progress 0: progress 1, one more
    // unclaimed task, table saved. True when it advanced.
    bool AdvanceTask(int taskId);
    // A row's claim: flag stored, badge and counter refreshed. False when it was claimed already.
    bool MarkClaimed(int taskId);

    void Bind(engine::PrefabBinder& binder) override;
    void Start() override;

private:
    ItemTaskController* MakeRow(int position);

    TaskProgress _taskListValue;
    std::vector<int> _taskDone;
    std::vector<ItemTaskController*> _taskList;
    int _maxTaskShow = UserData::DEFAULT_TASK_COUNT;
    int _completeCount = 0;
    engine::Text* _diamondText = nullptr;
    engine::Node* _completeProgress = nullptr;
    engine::Text* _completeProgressText = nullptr;
    engine::Node* _claimLayer = nullptr;
    engine::Node* _itemGiftClaim = nullptr;
    engine::Node* diamondTask = nullptr;
    ItemTaskController* _prfItemTask = nullptr;
    engine::Node* _taskHolder = nullptr;
    engine::ObjectPool _pool;
    engine::Sequence _bonusSequence;
    TaskSO _catalogue;
    bool _catalogueLoaded = false;
};
