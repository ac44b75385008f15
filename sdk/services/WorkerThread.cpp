/*
 * Callers queue tasks under one mutex; a single thread pops and runs them in order, signalling
 * _idle when the queue runs dry.
 */
#include "sdk/services/WorkerThread.h"

namespace NimbrelSDK {

// Run may start at once, so _thread is declared last, after everything it uses.
WorkerThread::WorkerThread() : _thread([this] { Run(); }) {}

WorkerThread::~WorkerThread() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void WorkerThread::Post(std::function<void()> task) {
    {
        std::lock_guard lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _wake.notify_one();
}

void WorkerThread::WaitIdle() {
    std::unique_lock lock(_mutex);
    // _busy covers the task already popped, which an empty queue would miss.
    _idle.wait(lock, [this] { return _tasks.empty() && !_busy; });
}

void WorkerThread::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_tasks.empty(); });
        if (_tasks.empty())
            break;  // stopping with nothing left
        auto task = std::move(_tasks.front());
        _tasks.pop_front();
        _busy = true;
        // Unlocked so that a task may itself call Post.
        lock.unlock();
        task();
        lock.lock();
        _busy = false;
        if (_tasks.empty())
            _idle.notify_all();
    }
    _idle.notify_all();
}

}  // namespace NimbrelSDK
