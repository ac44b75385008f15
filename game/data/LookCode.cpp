/*
 * Packs an outfit string into one large number, writes that number as symbols with a checksum, and
 * reverses the process. Encode feeds the item types to MultiplyAdd from last to first, so that
 * DivideSmall in Decode gives them back from first to last. Both directions run Crc16 over symbol
 * values rather than letters, so lower case and look-alike letters do not disturb the checksum.
 * Decode reports only the first refusal it meets.
 */
#include "game/data/LookCode.h"

#include <array>
#include <cstdint>

#include "engine/core/Log.h"
#include "game/data/Configs.h"

namespace {

constexpr const char* kTag = "LookCode";
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr int kRadix = 101;  // nothing worn, or name numbers 0..99
constexpr size_t kItemSymbols = 44;
constexpr size_t kCheckedSymbols = 1 + kItemSymbols;
constexpr int kItemBits = static_cast<int>(kItemSymbols) * 5;

// 256 bits, least significant limb first: room for 101^33 (< 2^220).
using Number = std::array<uint32_t, 8>;

// Works from the lowest limb up, passing the high half of each product on as carry. The 64-bit sum
// cannot overflow, since (2^32 - 1)^2 + (2^32 - 1) is below 2^64. A carry out of the last limb
// would be lost, but 33 digits in radix 101 stay far below that.
void MultiplyAdd(Number& n, uint32_t factor, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& limb : n) {
        const uint64_t v = uint64_t{limb} * factor + carry;
        limb = static_cast<uint32_t>(v);
        carry = v >> 32;
    }
}

// Divides in place; returns the remainder.
uint32_t DivideSmall(Number& n, uint32_t divisor) {
    uint64_t rest = 0;
    // Long division has to start at the highest limb. The remainder stays below the divisor, so
    // each partial quotient fits in 32 bits.
    for (size_t i = n.size(); i-- > 0;) {
        const uint64_t v = (rest << 32) | n[i];
        n[i] = static_cast<uint32_t>(v / divisor);
        rest = v % divisor;
    }
    return static_cast<uint32_t>(rest);
}

int Bit(const Number& n, int index) {
    return static_cast<int>((n[static_cast<size_t>(index / 32)] >> (index % 32)) & 1u);
}

void SetBit(Number& n, int index) {
    n[static_cast<size_t>(index / 32)] |= 1u << (index % 32);
}

bool IsZero(const Number& n) {
    for (uint32_t limb : n) {
        if (limb)
            return false;
    }
    return true;
}

// Takes the highest bit first. The start value and the polynomial are part of the code format:
// changing either would make Decode refuse codes already given out.
uint16_t Crc16(const uint8_t* data, size_t size) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc = static_cast<uint16_t>(crc ^ (uint16_t{data[i]} << 8));
        for (int b = 0; b < 8; ++b)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// The symbol's value, -1 for a character that is no symbol, -2 for one that is skipped.
int SymbolValue(char c) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '-')
        return -2;
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O')
        c = '0';
    if (c == 'I' || c == 'L')
        c = '1';
    // The position in the alphabet is the value. U is neither in the alphabet nor mapped above, so
    // it gives -1.
    const size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int ItemDigit(std::string_view pair) {
    if (pair == "  ")
        return 0;
    // Adding 1 keeps 0 free for nothing worn: "00" becomes 1 and "99" becomes 100, the largest
    // digit radix 101 can hold.
    if (pair.size() == 2 && pair[0] >= '0' && pair[0] <= '9' && pair[1] >= '0' && pair[1] <= '9')
        return (pair[0] - '0') * 10 + (pair[1] - '0') + 1;
    LOG_WARN(kTag, "outfit entry '%.*s' is no item number; the code says nothing worn",
             static_cast<int>(pair.size()), pair.data());
    return 0;
}

}  // namespace

std::string LookCode::Encode(std::string_view dollData) {
    Number number{};
    // With digit 5 for type 0, 8 for type 1 and nothing else worn, the number ends as 8 * 101 + 5
    // = 813; the first division in Decode then returns 5 and the second 8.
    for (int t = Configs::ITEM_TYPE_COUNT - 1; t >= 0; --t) {
        const size_t at = static_cast<size_t>(t) * 2;
        const int digit = at + 2 <= dollData.size() ? ItemDigit(dollData.substr(at, 2)) : 0;
        MultiplyAdd(number, kRadix, static_cast<uint32_t>(digit));
    }
    std::array<uint8_t, LENGTH> symbols{};
    symbols[0] = VERSION;
    for (size_t j = 0; j < kItemSymbols; ++j) {
        int value = 0;
        // The highest bits come first: symbol 1 takes bits 219 to 215 and symbol 44 takes bits 4
        // to 0. Decode uses the same index formula, so the two must change together.
        for (int b = 0; b < 5; ++b)
            value = value << 1 | Bit(number, kItemBits - 1 - static_cast<int>(j) * 5 - b);
        symbols[1 + j] = static_cast<uint8_t>(value);
    }
    const uint16_t crc = Crc16(symbols.data(), kCheckedSymbols);
    // The 16 bits are split 5 + 5 + 5 + 1, the last one in the top bit of its symbol. A checksum
    // of 0x8001 gives the values 16, 0, 0, 16.
    symbols[45] = static_cast<uint8_t>((crc >> 11) & 31);
    symbols[46] = static_cast<uint8_t>((crc >> 6) & 31);
    symbols[47] = static_cast<uint8_t>((crc >> 1) & 31);
    symbols[48] = static_cast<uint8_t>((crc & 1) << 4);
    std::string code;
    code.reserve(LENGTH);
    for (uint8_t s : symbols)
        code.push_back(kAlphabet[s]);
    return code;
}

std::optional<std::string> LookCode::Decode(std::string_view text, Refusal* refusal) {
    auto refuse = [&](Refusal why) -> std::optional<std::string> {
        // A caller that needs no reason may pass null.
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    if (text.size() > MAX_INPUT_BYTES)
        return refuse(Refusal::TooLong);
    std::string symbols;
    for (char c : text) {
        const int value = SymbolValue(c);
        if (value == -1)
            return refuse(Refusal::BadCharacter);
        // Skipped characters (-2) fail both tests and simply drop out, so the length checks below
        // count symbols only, while MAX_INPUT_BYTES counts the separators too.
        if (value >= 0)
            symbols.push_back(static_cast<char>(value));
    }
    if (symbols.empty())
        return refuse(Refusal::Empty);
    if (symbols.size() != LENGTH) {
        // With a wrong count the checksum cannot be located, so the first symbol picks the
        // message: a foreign version is reported ahead of a wrong length.
        if (symbols[0] != VERSION)
            return refuse(Refusal::OtherVersion);
        return refuse(symbols.size() < LENGTH ? Refusal::Truncated : Refusal::TooLong);
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(symbols.data());
    const uint16_t crc = Crc16(bytes, kCheckedSymbols);
    const uint32_t stored = uint32_t{bytes[45]} << 11 | uint32_t{bytes[46]} << 6 | uint32_t{bytes[47]} << 1 |
                            uint32_t{bytes[48]} >> 4;
    if ((bytes[48] & 15) != 0 || stored != crc)
        return refuse(Refusal::Damaged);
    // Tested after the checksum, so a mistyped first symbol in a full-length code is reported as
    // Damaged and not as another version.
    if (bytes[0] != VERSION)
        return refuse(Refusal::OtherVersion);
    Number number{};
    for (size_t j = 0; j < kItemSymbols; ++j) {
        for (int b = 0; b < 5; ++b) {
            if ((bytes[1 + j] >> (4 - b)) & 1)
                SetBit(number, kItemBits - 1 - static_cast<int>(j) * 5 - b);
        }
    }
    std::string dollData;
    dollData.reserve(static_cast<size_t>(Configs::ITEM_TYPE_COUNT) * 2);
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const uint32_t digit = DivideSmall(number, kRadix);
        if (digit == 0) {
            dollData += "  ";
        } else {
            // Undoes the + 1 of ItemDigit: 1 becomes "00" and 100 becomes "99".
            dollData.push_back(static_cast<char>('0' + (digit - 1) / 10));
            dollData.push_back(static_cast<char>('0' + (digit - 1) % 10));
        }
    }
    // A number past 101^33 names no outfit: only a forged checksum gets here.
    if (!IsZero(number))
        return refuse(Refusal::Damaged);
    return dollData;
}

const char* LookCode::MessageKey(Refusal refusal) {
    switch (refusal) {
        case Refusal::Empty:
            return "look_empty";
        case Refusal::BadCharacter:
            return "look_bad_character";
        case Refusal::Truncated:
            return "look_truncated";
        case Refusal::TooLong:
            return "look_too_long";
        case Refusal::Damaged:
            return "look_damaged";
        case Refusal::OtherVersion:
            return "look_other_version";
    }
    return "look_damaged";
}
