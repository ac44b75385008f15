/*
 * Finds a text note in a PNG by walking its chunks, without decoding the image. FindPngText steps
 * from chunk to chunk, hands each tEXt or iTXt body to NoteOf for the keyword match, and checks
 * the CRC only of the chunk that matches. The first match settles the result, even when it is
 * damaged. The CRC table is built on first use and then shared by later calls.
 */
#include "engine/render/PngText.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace engine {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;  // the format's own limit

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            // The entry is the CRC of the single byte n, so PngCrc32 can advance a byte at a time
            // instead of a bit at a time.
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// True when a tEXt or iTXt body is filed under keyword, with its note in *text, or *damaged when the
// note cannot be taken (compressed, malformed).
bool NoteOf(std::string_view type, const uint8_t* body, size_t length, std::string_view keyword,
            std::string* text, bool* damaged) {
    const auto* end = body + length;
    const auto* nul = std::find(body, end, uint8_t{0});
    // The keyword must match whole: a body "Title2\0..." is not filed under "Title", as its zero
    // sits at 6 and not 5.
    if (nul == end || static_cast<size_t>(nul - body) != keyword.size() ||
        std::memcmp(body, keyword.data(), keyword.size()) != 0)
        return false;
    const uint8_t* rest = nul + 1;
    if (type == "iTXt") {
        // compression flag, method, language tag\0, translated keyword\0, text
        if (end - rest < 2 || rest[0] != 0) {
            *damaged = true;
            return true;
        }
        rest += 2;
        for (int field = 0; field < 2; ++field) {
            const uint8_t* stop = std::find(rest, end, uint8_t{0});
            if (stop == end) {
                *damaged = true;
                return true;
            }
            rest = stop + 1;
        }
    }
    text->assign(reinterpret_cast<const char*>(rest), static_cast<size_t>(end - rest));
    return true;
}

}  // namespace

// The inversion on entry undoes the one on exit, so passing an earlier result as `crc` continues
// it over the next piece of data.
uint32_t PngCrc32(const uint8_t* data, size_t size, uint32_t crc) {
    const auto& table = CrcTable();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

PngTextFound FindPngText(const uint8_t* data, size_t size, std::string_view keyword, size_t maxTextBytes) {
    using S = PngTextFound::Status;
    PngTextFound out;
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return out;
    size_t at = sizeof kSignature;
    bool first = true;
    // Twelve bytes are the smallest chunk: length, type and CRC, four each. `at` never passes
    // `size`, so the subtraction cannot wrap.
    while (size - at >= 12) {
        const uint32_t length = Be32(data + at);
        const std::string_view type(reinterpret_cast<const char*>(data + at + 4), 4);
        // Subtracting on the right avoids a sum that could overflow. With 20 bytes left, a length
        // of 8 just fits and 9 is refused.
        if (length > kMaxChunkLength || length > size - at - 12)
            return out;  // a chunk running past the data: not a file to read on
        if (first && type != "IHDR")
            return out;
        first = false;
        const uint8_t* body = data + at + 8;
        if (type == "IEND") {
            out.status = S::Missing;
            return out;
        }
        if (type == "tEXt" || type == "iTXt") {
            std::string text;
            bool damaged = false;
            if (NoteOf(type, body, length, keyword, &text, &damaged)) {
                const uint32_t stored = Be32(body + length);
                // The CRC covers the type and the body but not the length field, hence the start
                // at +4 and the 4 extra bytes.
                if (damaged || PngCrc32(data + at + 4, length + 4) != stored || text.size() > maxTextBytes) {
                    out.status = S::Damaged;
                    return out;
                }
                out.status = S::Found;
                out.text = std::move(text);
                return out;
            }
        }
        at += 12 + length;
    }
    return out;  // ended without IEND: cut short
}

}  // namespace engine
