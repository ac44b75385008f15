// Wall-clock milliseconds since the Unix epoch: the default clock of the local
// services, which tests replace with their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace NimbrelSDK {

inline int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace NimbrelSDK
