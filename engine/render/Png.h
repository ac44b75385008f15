// PNG encoding and decoding with libspng (8-bit RGBA in and out).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace engine {

// The longest side a decoded PNG may have (64 MiB of RGBA at most).
constexpr uint32_t kMaxPngSide = 4096;

// The most halvings a decode may take a picture down.
constexpr int kMaxPngLevel = 2;
// Decodes any PNG colour type to RGBA8, `level` halvings down (each side ReducedSide of the header's,
// every stored pixel the alpha-weighted average of the block it covers). nullopt on malformed data, a
// side over kMaxPngSide or a level outside 0..kMaxPngLevel (logged with `what`).
std::optional<PixelBuffer> DecodePng(const uint8_t* data, size_t size, const std::string& what,
                                     int level = 0);
// The size a PNG's header declares, from its first kPngHeadBytes bytes; false when they are not a
// PNG header or a side is 0 or over kMaxPngSide.
constexpr size_t kPngHeadBytes = 24;
bool ReadPngSize(const uint8_t* data, size_t size, int* width, int* height);
std::vector<uint8_t> EncodePng(const PixelBuffer& pixels);
// A tEXt note: keyword 1..79 Latin-1 bytes, text Latin-1 (see PngText.h to read one back).
struct PngNote {
    std::string keyword;
    std::string text;
};
// Encodes as 24-bit truecolour, dropping alpha, at zlib level `compressionLevel` (0..9) with the
// cheap Sub filter: fast enough to write a full-screen photo while the game runs. Notes go in tEXt
// chunks before the image data. Empty on failure.
std::vector<uint8_t> EncodePngRgb(const PixelBuffer& pixels, int compressionLevel = 1,
                                  const std::vector<PngNote>& notes = {});
// Encodes and writes atomically (temp file + rename). False on failure (logged).
bool WritePng(const std::string& path, const PixelBuffer& pixels);

}  // namespace engine
