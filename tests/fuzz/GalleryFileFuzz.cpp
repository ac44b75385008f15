// The gallery file as read back from the save store, where a damaged or
// edited file may hold anything that parses as JSON.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/storage/StorageFiles.h"
#include "game/data/GalleryData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string reason;
    auto object =
        engine::ParseStoredJson(std::string_view(reinterpret_cast<const char*>(data), size), &reason);
    if (!object)
        return 0;
    auto gallery = GalleryData::FromJson(*object, &reason);
    if (!gallery) {
        FUZZ_CHECK(!reason.empty());
        return 0;
    }
    // A gallery that reads writes back as one that reads the same.
    auto again = GalleryData::FromJson(nlohmann::json::parse(gallery->ToJson().dump(
                                           -1, ' ', false, nlohmann::json::error_handler_t::replace)),
                                       &reason);
    FUZZ_CHECK(again && again->GetDataCount() == gallery->GetDataCount());
    for (int i = 0; i < gallery->GetDataCount(); ++i) {
        const DollGalleryData* a = gallery->GetDollByIndex(i);
        const DollGalleryData* b = again->GetDollByIndex(i);
        FUZZ_CHECK(a->DollFilterColor == b->DollFilterColor);
        FUZZ_CHECK(a->DollFilterAlpha >= 0.0f && a->DollFilterAlpha <= 1.0f);
        FUZZ_CHECK(a->DollFilterAlpha == b->DollFilterAlpha);
    }
    return 0;
}
