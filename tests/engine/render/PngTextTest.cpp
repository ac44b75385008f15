// Reading a note back out of PNG bytes that may come from anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/Png.h"
#include "engine/render/PngText.h"

namespace {

using S = engine::PngTextFound::Status;

// Six pixels at four bytes each give the 24 bytes of rgba. The picture is the same in each call,
// so only the notes differ.
std::vector<uint8_t> Photo(const std::vector<engine::PngNote>& notes = {}) {
    engine::PixelBuffer pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.rgba.assign(3 * 2 * 4, 90);
    return engine::EncodePngRgb(pixels, 1, notes);
}

// PNG stores numbers highest byte first, so 3 becomes 00 00 00 03. The counter is signed so that
// it can fall below zero and end the loop.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// `png` with a chunk of the given type and body put in after IHDR, its CRC made right unless told.
std::vector<uint8_t> WithChunk(std::vector<uint8_t> png, const std::string& type, const std::string& body,
                               bool goodCrc = true) {
    std::vector<uint8_t> chunk;
    Be32(chunk, static_cast<uint32_t>(body.size()));
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), body.begin(), body.end());
    // A PNG chunk's CRC covers its type and body but not its length, hence the four skipped bytes.
    const uint32_t crc = engine::PngCrc32(chunk.data() + 4, chunk.size() - 4);
    Be32(chunk, goodCrc ? crc : crc ^ 1u);
    // The 8 bytes are the signature; the 25 are length 4, type 4, body 13 and CRC 4.
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());  // after the 13-byte IHDR chunk
    return png;
}

TEST(PngText, FindsTheNoteUnderItsKeyAndRefusesWhatCannotBeTrusted) {
    // Built by count, because a plain "\0" literal would join on as an empty string.
    const std::string nul(1, '\0');
    std::vector<uint8_t> overlong = Photo();
    overlong[8 + 25 + 3] = 0xFF;  // the chunk after IHDR claims more bytes than there are
    std::vector<uint8_t> noIhdr = WithChunk(Photo(), "tEXt", "Look" + nul + "x");
    // The note itself is still well formed, so only the missing IHDR can cause the refusal.
    noIhdr.erase(noIhdr.begin() + 8, noIhdr.begin() + 8 + 25);
    std::vector<uint8_t> cut = Photo();
    // IEND has no body, so the whole chunk is 12 bytes: length, type and CRC.
    cut.resize(cut.size() - 12);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        S status;
        std::string text;
    };
    // An iTXt body is key, zero, compression flag, method, language, zero, translated key, zero,
    // text. The uncompressed case has flag 0, language "en" and an empty translated key before
    // "XYZ"; the compressed one differs by flag 1.
    const Case cases[] = {
        {"written by the encoder", Photo({{"Other", "no"}, {"Look", "ABC123"}}), S::Found, "ABC123"},
        {"an uncompressed iTXt",
         WithChunk(Photo(), "iTXt", "Look" + nul + nul + nul + "en" + nul + nul + "XYZ"), S::Found, "XYZ"},
        {"a compressed iTXt", WithChunk(Photo(), "iTXt", "Look" + nul + "\x01" + nul + nul + nul + "xx"),
         S::Damaged, ""},
        {"an iTXt cut inside its fields", WithChunk(Photo(), "iTXt", "Look" + nul + nul + nul + "en"),
         S::Damaged, ""},
        {"a bad CRC", WithChunk(Photo(), "tEXt", "Look" + nul + "ABC", false), S::Damaged, ""},
        {"longer than allowed", WithChunk(Photo(), "tEXt", "Look" + nul + std::string(65, 'A')), S::Damaged,
         ""},
        {"a key that only starts the same", WithChunk(Photo(), "tEXt", "LookCode" + nul + "A"), S::Missing,
         ""},
        {"no note", Photo(), S::Missing, ""},
        {"a chunk longer than the file", overlong, S::NotPng, ""},
        {"no IHDR first", noIhdr, S::NotPng, ""},
        {"cut before IEND", cut, S::NotPng, ""},
        {"no signature", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, S::NotPng, ""},
        {"empty", {}, S::NotPng, ""},
    };
    for (const Case& c : cases) {
        // The limit of 64 is one less than the 65 letters of the "longer than allowed" case.
        const engine::PngTextFound found = engine::FindPngText(c.bytes.data(), c.bytes.size(), "Look", 64);
        EXPECT_EQ(found.status, c.status) << c.what;
        EXPECT_EQ(found.text, c.text) << c.what;
    }
}

}  // namespace
