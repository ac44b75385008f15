// The profile's time stamps ("MM/dd/yyyy HH:mm:ss", UTC) as read back from
// the preference store, where anything may have been written.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/data/GameClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<std::time_t> parsed = GameClock::ParseTimeStamp(text);
    if (!parsed)
        return 0;
    // Only exact, valid stamps are accepted, so writing one back gives the same text.
    FUZZ_CHECK(GameClock::FormatTimeStamp(*parsed) == text);
    FUZZ_CHECK(GameClock::ParseTimeStamp(GameClock::FormatTimeStamp(*parsed)) == parsed);
    return 0;
}
