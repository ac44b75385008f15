// PNG decoding of asset pages and loose images (the files of an installed
// game can be replaced). A decoded image is exactly width * height RGBA
// pixels and survives an encode/decode round trip unchanged.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/render/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::optional<engine::PixelBuffer> pixels = engine::DecodePng(data, size, "fuzz input");
    if (!pixels)
        return 0;
    FUZZ_CHECK(pixels->width > 0 && pixels->height > 0);
    FUZZ_CHECK(pixels->rgba.size() == static_cast<size_t>(pixels->width) * pixels->height * 4);
    // Large images would make every run slow without reaching new code.
    if (pixels->rgba.size() > (size_t{1} << 20))
        return 0;
    std::vector<uint8_t> encoded = engine::EncodePng(*pixels);
    FUZZ_CHECK(!encoded.empty());
    std::optional<engine::PixelBuffer> again =
        engine::DecodePng(encoded.data(), encoded.size(), "round trip");
    FUZZ_CHECK(again && again->width == pixels->width && again->height == pixels->height);
    FUZZ_CHECK(again->rgba == pixels->rgba);
    return 0;
}
