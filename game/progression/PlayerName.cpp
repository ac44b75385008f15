/*
 * Turns typed text into a name that fits the rules by working on code points instead of bytes.
 * Clean decodes the UTF-8, drops the unwanted characters, trims, cuts to length and encodes what
 * is left. CleanPlayerName tries this on the typed text, then on the previous name, and falls back
 * to the default when both come out empty.
 */
#include "game/progression/PlayerName.h"

#include <cstdint>
#include <vector>

namespace {

// Decodes UTF-8; malformed bytes are dropped.
std::vector<char32_t> Decode(const std::string& text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the sequence length; 0 marks a byte that cannot
        // start one, such as a stray continuation byte.
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            ++i;
            continue;
        }
        // The mask keeps the payload bits of the first byte. For the bytes C3 A9 it leaves 3, and
        // the loop adds 0x29 to make 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool ok = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            ok = ok && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by length. It rejects overlong
        // forms: C0 AF would decode to 0x2F, which is below 0x80.
        const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Skips one byte and not the whole length, so a good character after a broken lead
            // survives: C3 followed by "A" still yields "A".
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<size_t>(length);
    }
    return out;
}

// Relies on Decode having rejected surrogates and values above 0x10FFFF; nothing is checked again
// here.
void Encode(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsRemoved(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||       // control characters
           c == 0x061C || c == 0x200E || c == 0x200F ||  // direction marks
           (c >= 0x202A && c <= 0x202E) ||               // embeddings and overrides
           (c >= 0x2066 && c <= 0x2069) ||               // isolates
           c == 0xFEFF;                                  // byte-order mark / zero-width no-break space
}

bool IsSpace(char32_t c) {
    // The range up to 0x200B takes in the zero-width space, so it is trimmed at the ends but kept
    // inside a name.
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string Clean(const std::string& text) {
    std::vector<char32_t> kept;
    for (char32_t c : Decode(text)) {
        // Removal comes before trimming, so a space hidden behind a direction mark at either end
        // is still found.
        if (!IsRemoved(c))
            kept.push_back(c);
    }
    size_t begin = 0, end = kept.size();
    while (begin < end && IsSpace(kept[begin]))
        ++begin;
    while (end > begin && IsSpace(kept[end - 1]))
        --end;
    // The limit counts code points, so 20 of them may take up to 80 bytes, and the cut cannot
    // split a UTF-8 sequence.
    if (end - begin > static_cast<size_t>(NAME_MAX_CHARS))
        end = begin + static_cast<size_t>(NAME_MAX_CHARS);
    // A cut may leave a space at the new end.
    while (end > begin && IsSpace(kept[end - 1]))
        --end;
    std::string out;
    for (size_t i = begin; i < end; ++i)
        Encode(kept[i], out);
    return out;
}

}  // namespace

std::string CleanPlayerName(const std::string& typed, const std::string& previous) {
    std::string name = Clean(typed);
    if (!name.empty())
        return name;
    name = Clean(previous);
    return name.empty() ? DEFAULT_PLAYER_NAME : name;
}
