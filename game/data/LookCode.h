// Look codes: a whole outfit (a doll data string) as a short code of letters
// and digits a player can copy, paste or read out to a friend.
//
// Form: 49 symbols of the base-32 alphabet "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
// (no I, L, O or U, so nothing reads as another symbol), 5 bits each:
//   symbol 0       the code's version (VERSION)
//   symbols 1..44  the 33 items as one number in mixed radix 101, item type 0
//                  the lowest digit: 0 for nothing worn, name number + 1 else
//   symbols 45..48 CRC-16/CCITT of symbols 0..44 (as bytes), 16 bits, then 4
//                  zero bits
// The checksum catches every single changed symbol and every swap of two
// neighbours. Reading is lenient only where a person slips: lower case, O for
// 0, I and L for 1, and spaces, line breaks and dashes between symbols.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class LookCode {
public:
    static constexpr int VERSION = 1;
    static constexpr size_t LENGTH = 49;
    // Text longer than this is refused before it is looked at (a pasted page, a hostile file).
    static constexpr size_t MAX_INPUT_BYTES = 256;

    // Why a text is not a look code this game reads.
    enum class Refusal { Empty, BadCharacter, Truncated, TooLong, Damaged, OtherVersion };

    // The code of a doll data string. Types the string is too short for count as nothing worn; an entry
    // that is not two digits (damage) is written as nothing worn, logged.
    static std::string Encode(std::string_view dollData);
    // The doll data string (66 characters) of a code, or nullopt with *refusal.
    static std::optional<std::string> Decode(std::string_view text, Refusal* refusal);
    // The text key of a refusal's message for the player.
    static const char* MessageKey(Refusal refusal);
};
