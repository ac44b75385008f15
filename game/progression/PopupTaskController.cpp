#include "game/progression/PopupTaskController.h"

void PopupTaskController::Init() {
    UserData* user = UserData::Instance();
    if (!user)
        return;
    _taskListValue = user->LoadItemTaskProgress();
    _taskDone = user->LoadItemTaskDone();
}

bool PopupTaskController::AdvanceTask(int taskId) {
    UserData* user = UserData::Instance();
    if (!user)
        return false;
    // The table may have turned over with a new day since the popup last read it.
    Init();
    for (auto& [id, progress] : _taskListValue) {
        if (id != taskId)
            continue;
        if (progress != 0)
            return false;
        progress = 1;
        user->SetUnClaimTaskLeft(user->UnClaimTaskLeft() + 1);
        user->SaveItemTaskProgress(_taskListValue, _taskDone);
        return true;
    }
    return false;
}
