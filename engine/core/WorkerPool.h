// A few background threads running queued jobs (picture decoding). With no
// threads the jobs wait until RunPending runs them on the calling thread, so
// tests step the pool themselves and stay deterministic.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
public:
    explicit WorkerPool(int threads);
    // Jobs not started yet are dropped; running ones finish first.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(_threads.size()); }
    void Submit(std::function<void()> job);
    // Runs every queued job on the calling thread; how many ran.
    int RunPending();
    // Runs the oldest queued job on the calling thread; false when none is queued.
    bool RunOne();
    // Returns once no job is queued or running (helps with the queue meanwhile).
    void WaitIdle();

private:
    void Work();
    bool PopJob(std::function<void()>& job);

    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<std::function<void()>> _jobs;
    int _running = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace engine
