/*
 * Runs queued jobs on background threads or on whichever thread calls in to help. Submit, the
 * workers and RunOne share one deque under _mutex. A job is counted in _running under the same
 * lock that takes it off the queue, so WaitIdle cannot mistake a job just taken for an idle pool.
 * _wake announces a new job or shutdown, _idle a finished job.
 */
#include "engine/core/WorkerPool.h"

namespace engine {

WorkerPool::WorkerPool(int threads) {
    for (int i = 0; i < threads; ++i)
        _threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _jobs.clear();
    }
    _wake.notify_all();
    for (std::thread& t : _threads)
        t.join();
}

void WorkerPool::Submit(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

bool WorkerPool::PopJob(std::function<void()>& job) {
    std::lock_guard<std::mutex> lock(_mutex);
    if (_jobs.empty())
        return false;
    job = std::move(_jobs.front());
    _jobs.pop_front();
    ++_running;
    return true;
}

bool WorkerPool::RunOne() {
    std::function<void()> job;
    if (!PopJob(job))
        return false;
    // The lock is not held here, so a job may itself call Submit.
    job();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        --_running;
    }
    _idle.notify_all();
    return true;
}

int WorkerPool::RunPending() {
    int ran = 0;
    while (RunOne())
        ++ran;
    return ran;
}

void WorkerPool::WaitIdle() {
    // With no threads, nothing else would empty the queue and the wait below would not end.
    RunPending();
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this] { return _jobs.empty() && _running == 0; });
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            if (_stopping)
                return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
            ++_running;
        }
        job();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            --_running;
        }
        _idle.notify_all();
    }
}

}  // namespace engine
