// Worker threads (HTTP, disk) hand results back through this queue; the App
// drains it at the start of every frame so game code only runs on the main thread.
#pragma once

#include <functional>

namespace engine {

class MainThread {
public:
    // Thread-safe. The task runs on the main thread at the start of the next frame.
    static void Post(std::function<void()> task);
    // Runs every queued task (tasks posted while draining wait for the next call). Returns how many ran.
    static int Drain();
    // Drops queued tasks without running them (between test cases).
    static void Clear();
};

}  // namespace engine
