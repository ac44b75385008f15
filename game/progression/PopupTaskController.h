// The five daily tasks. Its task table (task id -> progress, the day's five
// of eight) and the claimed flags are what the rest of the game advances.
#pragma once

#include <vector>

#include "game/data/UserData.h"
#include "game/shell/Popup.h"

class PopupTaskController : public Popup {
public:
    static constexpr int TASK_WATCH_AD = 6;

    PopupTaskController() : Popup("PopupTask") {}
    const char* TypeName() const override { return "PopupTaskController"; }

    // Reads the day's table and claimed flags from the profile.
    void Init();

    const TaskProgress& TaskListValue() const { return _taskListValue; }
    const std::vector<int>& TaskDone() const { return _taskDone; }
    // When the day's table holds `taskId` at progress 0: progress 1, one more
    // unclaimed task, table saved. True when it advanced.
    bool AdvanceTask(int taskId);

private:
    TaskProgress _taskListValue;
    std::vector<int> _taskDone;
};
