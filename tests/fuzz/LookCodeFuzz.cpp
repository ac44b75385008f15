// Look codes as players paste them and as photos from anywhere carry them:
// reading never yields anything but a whole outfit of item numbers, and an
// outfit read back gives the same outfit from its own code.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "game/data/Configs.h"
#include "game/data/LookCode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    LookCode::Refusal refusal{};
    const std::optional<std::string> outfit = LookCode::Decode(text, &refusal);
    if (!outfit)
        return 0;
    FUZZ_CHECK(outfit->size() == static_cast<size_t>(Configs::ITEM_TYPE_COUNT) * 2);
    for (size_t i = 0; i < outfit->size(); i += 2) {
        const char a = (*outfit)[i], b = (*outfit)[i + 1];
        FUZZ_CHECK((a == ' ' && b == ' ') || (a >= '0' && a <= '9' && b >= '0' && b <= '9'));
    }
    FUZZ_CHECK(LookCode::Decode(LookCode::Encode(*outfit), nullptr) == outfit);
    return 0;
}
