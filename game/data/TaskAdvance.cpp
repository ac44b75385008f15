/*
 * Moves a task forward by a read, change and store of the whole table through UserData. ChangeTask
 * does the shared work, and the two public functions pass it the rule that decides whether the
 * task may still rise. The count of unclaimed tasks is a separate stored value, raised at the
 * moment a task becomes complete.
 */
#include "game/data/TaskAdvance.h"

#include <string>
#include <vector>

#include "engine/storage/Prefs.h"
#include "game/data/UserData.h"

namespace {

// Saving the table rewrites the done flags too, so the stored ones are read back first; otherwise
// claimed tasks would turn unclaimed.
std::vector<int> LoadDoneFlags(size_t count) {
    std::vector<int> done;
    engine::Prefs& store = UserData::Store();
    for (size_t i = 0; i < count; ++i)
        done.push_back(store.GetInt("item_task_done_" + std::to_string(i), 0));
    return done;
}

// Applies `change` to the task's progress; stores the table when it answers true.
template <typename Change>
bool ChangeTask(int taskId, Change change) {
    UserData* user = UserData::Instance();
    if (!user)
        return false;
    TaskProgress tasks = user->LoadItemTaskProgress();
    for (auto& [id, progress] : tasks) {
        if (id != taskId)
            continue;
        // tasks is a local copy, so a refused change leaves the store untouched.
        if (!change(progress))
            return false;
        user->SaveItemTaskProgress(tasks, LoadDoneFlags(tasks.size()));
        return true;
    }
    return false;
}

}  // namespace

bool AdvanceDailyTask(int taskId) {
    bool counted = ChangeTask(taskId, [](int& progress) {
        if (progress != 0)
            return false;
        progress = 1;
        return true;
    });
    if (counted)
        UserData::Instance()->SetUnClaimTaskLeft(UserData::Instance()->UnClaimTaskLeft() + 1);
    return counted;
}

bool AdvanceTapTask(bool* completed) {
    *completed = false;
    return ChangeTask(TaskId::TAP_DOLL, [completed](int& progress) {
        // Progress 4 rises to 5 and completes; a further tap finds 5 and is refused, so the
        // unclaimed count rises once.
        if (progress > TAP_TASK_TARGET - 1)
            return false;
        ++progress;
        if (progress == TAP_TASK_TARGET) {
            *completed = true;
            UserData::Instance()->SetUnClaimTaskLeft(UserData::Instance()->UnClaimTaskLeft() + 1);
        }
        return true;
    });
}
