// Widget notifications: lists of std::function called in order. A listener
// may add or clear listeners while the event runs; the call works on a copy
// so that never invalidates the loop.
#pragma once

#include <functional>
#include <vector>

namespace engine {

template <typename... Args>
using UiEvent = std::vector<std::function<void(Args...)>>;

template <typename... Args, typename... Passed>
void InvokeAll(const UiEvent<Args...>& event, Passed&&... args) {
    if (event.empty())
        return;
    UiEvent<Args...> copy = event;
    for (auto& fn : copy) {
        if (fn)
            fn(args...);
    }
}

}  // namespace engine
