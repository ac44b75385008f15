// Text chunks of a PNG file: a short key-to-text note a picture carries
// (tEXt, or an uncompressed iTXt), readable by any PNG tool. The reader
// walks the chunks of bytes that may come from anywhere: it checks the
// signature and every length against what is there, checks the CRC of the
// chunk it returns, and never reads past the end or past IEND.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct PngTextFound {
    enum class Status {
        Found,    // text holds the note
        NotPng,   // no PNG signature, no IHDR first, or the chunks run past the data
        Missing,  // a sound PNG without a note under the key
        Damaged,  // the note is there but its CRC fails, it is compressed, or longer than allowed
    };
    Status status = Status::NotPng;
    std::string text;
};

// The first note under `keyword` (1..79 Latin-1 bytes), at most maxTextBytes long.
PngTextFound FindPngText(const uint8_t* data, size_t size, std::string_view keyword, size_t maxTextBytes);

// The CRC-32 of PNG chunks (and of zip and zlib).
uint32_t PngCrc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace engine
