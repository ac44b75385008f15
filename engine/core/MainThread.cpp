/*
 * Passes closures from any thread to the thread that calls Drain, in posting order, through one
 * locked queue.
 */
#include "engine/core/MainThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex gMutex;
std::vector<std::function<void()>> gQueue;
}  // namespace

void MainThread::Post(std::function<void()> task) {
    std::lock_guard lock(gMutex);
    gQueue.push_back(std::move(task));
}

int MainThread::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(gMutex);
        // Tasks run from the swapped-out batch with the lock released, so a task can call Post
        // without deadlocking.
        batch.swap(gQueue);
    }
    for (auto& task : batch)
        task();
    return static_cast<int>(batch.size());
}

void MainThread::Clear() {
    std::lock_guard lock(gMutex);
    gQueue.clear();
}

}  // namespace engine
