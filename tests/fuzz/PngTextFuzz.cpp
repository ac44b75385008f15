// Photos dropped on the game come from anywhere: finding the look note in
// their bytes never reads outside them and never hands back more than asked.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/render/PngText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const engine::PngTextFound found = engine::FindPngText(data, size, "LookCode", 256);
    FUZZ_CHECK(found.status == engine::PngTextFound::Status::Found || found.text.empty());
    FUZZ_CHECK(found.text.size() <= 256);
    return 0;
}
