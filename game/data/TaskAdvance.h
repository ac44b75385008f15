// Daily-task progress advanced in place by the actions themselves: the day's
// task table is read, the task's entry changed and the table stored again,
// with its done flags kept.
#pragma once

// Task ids of the catalogue that actions outside the task popup count.
namespace TaskId {
constexpr int TAKE_PHOTO = 0;
constexpr int SAVE_PHOTO = 1;
constexpr int UNLOCK_ITEM = 2;
constexpr int FINISH_BATTLE = 3;
constexpr int TAP_DOLL = 4;
constexpr int WIN_BATTLE = 5;
constexpr int SAVE_AVATAR = 7;
}  // namespace TaskId

// When today's table holds the task with progress 0: progress 1, one more unclaimed task, stored.
// True when it counted.
bool AdvanceDailyTask(int taskId);
// The doll-tap task counts to TAP_TASK_TARGET: while its progress is at most TAP_TASK_TARGET - 1 it
// rises by one, and reaching the target adds an unclaimed task. True when the table holds the task
// and it rose; *completed tells whether this tap reached the target.
constexpr int TAP_TASK_TARGET = 5;
bool AdvanceTapTask(bool* completed);
