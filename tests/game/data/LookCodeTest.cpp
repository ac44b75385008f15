// Look codes: every outfit comes back from its code, and every slip a person
// or a damaged file makes is refused for the right reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "game/data/Configs.h"
#include "game/data/LookCode.h"
#include "game/data/UserData.h"

namespace {

using R = LookCode::Refusal;
// A symbol's position here is its five-bit value: '0' is 0, 'A' is 10, 'G' is 16 and 'Z' is 31.
// The order therefore matters as much as the set, and I, L, O and U are left out.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
// Two characters per item type: a two-digit number, or two spaces where nothing is worn.
const size_t kOutfitChars = static_cast<size_t>(Configs::ITEM_TYPE_COUNT) * 2;

std::string Nothing() {
    return std::string(kOutfitChars, ' ');
}

// Keeps the leading zero, so 7 gives "07". Holds for 0 to 99, which is all two digits can carry.
std::string Two(int n) {
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

// Symbols 0..44 are checked by CRC-16/CCITT (initial 0xFFFF), written as 16 bits and 4 zero bits.
std::string WithChecksum(std::string code) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < 45; ++i) {
        // The CRC takes the symbol's value, 0 to 31, as one byte, not its ASCII character.
        crc ^= static_cast<uint16_t>(kAlphabet.find(code[i]) << 8);
        for (int b = 0; b < 8; ++b)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    // 16 bits and 4 zero bits make 20, exactly four symbols. A CRC of 0xFFFF becomes 0xFFFF0 and
    // is written "ZZZG".
    const uint32_t bits = uint32_t{crc} << 4;
    // Drops a checksum already there, so a complete code and a bare 45-symbol body both work as
    // input.
    code.resize(45);
    for (int s = 3; s >= 0; --s)
        code.push_back(kAlphabet[(bits >> (5 * s)) & 31]);
    return code;
}

R RefusalOf(std::string_view text) {
    R why = R::Empty;
    std::optional<std::string> outfit = LookCode::Decode(text, &why);
    // EXPECT and not ASSERT, because gtest's fatal checks need a function that returns void.
    EXPECT_FALSE(outfit) << "'" << text << "' was read as '" << outfit.value_or("") << "'";
    return why;
}

TEST(LookCode, EveryItemOfEveryTypeComesBackFromItsCode) {
    // An ASSERT inside the lambda ends just this one round trip; the loops below go on to the next
    // outfit.
    auto roundTrip = [](const std::string& outfit) {
        const std::string code = LookCode::Encode(outfit);
        ASSERT_EQ(code.size(), LookCode::LENGTH) << outfit;
        EXPECT_EQ(code.find_first_not_of(kAlphabet), std::string::npos) << code;
        R why{};
        EXPECT_EQ(LookCode::Decode(code, &why), outfit) << code;
    };
    roundTrip(Nothing());
    for (int n = 0; n <= 99; ++n) {
        std::string all;
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
            std::string one = Nothing();
            // Puts the number at one type's place with all others empty, so a mistake in a single
            // position is not hidden by its neighbours.
            one.replace(static_cast<size_t>(t) * 2, 2, Two(n));
            roundTrip(one);
            all += Two(n);
        }
        roundTrip(all);
    }
    // Mixed outfits, where carries between item types happen.
    for (int seed = 0; seed < 200; ++seed) {
        std::string outfit;
        uint32_t x = 2654435761u * static_cast<uint32_t>(seed + 1);
        for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
            x = x * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly, so they are shifted out. The
            // remainder is 0 to 100: 100 stands for nothing worn, the rest for item numbers.
            const int v = static_cast<int>((x >> 8) % 101);
            outfit += v == 100 ? "  " : Two(v);
        }
        roundTrip(outfit);
    }
}

TEST(LookCode, ACodeOfAStoredOutfitDressesTheSameSkinLinks) {
    // What the gallery stores, from the doll's links; a short stored string counts the rest as nothing.
    const std::string stored = UserData::ConvertListToStringSkinData(
        {"Skin/Skin02", "", "RightEye/RightEye14", "LeftIris/LeftIris00"});
    std::optional<std::string> back = LookCode::Decode(LookCode::Encode(stored), nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->substr(0, stored.size()), stored);
    EXPECT_EQ(back->substr(stored.size()), std::string(kOutfitChars - stored.size(), ' '));
    // Damage in a stored string is not passed on as an item.
    EXPECT_EQ(LookCode::Decode(LookCode::Encode("0x" + Nothing().substr(2)), nullptr), Nothing());
}

TEST(LookCode, BadCodesAreRefusedForTheirReason) {
    std::string outfit;
    // Steps of 7 give neighbouring types different numbers: 00, 07, 14, and 05 for type 15.
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t)
        outfit += Two((t * 7) % 100);
    const std::string good = LookCode::Encode(outfit);
    std::string otherVersion = good;
    otherVersion[0] = kAlphabet[2];
    // The 44 Z's are 220 set bits. 33 types with 101 choices each make about 2^219.7 outfits, so
    // this value lies past the last one. WithChecksum replaces the final "0000".
    std::string beyondRange = std::string(1, kAlphabet[LookCode::VERSION]) + std::string(44, 'Z') + "0000";

    struct Case {
        const char* what;
        std::string text;
        R refusal;
    };
    // Where a text is wrong in two ways, the expected reason shows which check wins: 30 symbols of
    // another version are OtherVersion, not Truncated.
    const Case cases[] = {
        {"empty", "", R::Empty},
        {"only spaces and dashes", "  --\n ", R::Empty},
        {"a character outside the alphabet", good.substr(0, 20) + "#" + good.substr(21), R::BadCharacter},
        {"U is not a symbol", good.substr(0, 20) + "U" + good.substr(21), R::BadCharacter},
        {"non-ASCII", good.substr(0, 20) + "\xC3\xA9" + good.substr(22), R::BadCharacter},
        {"truncated by one", good.substr(0, LookCode::LENGTH - 1), R::Truncated},
        {"only the first half", good.substr(0, 24), R::Truncated},
        {"one symbol too many", good + "0", R::TooLong},
        {"twice over", good + good, R::TooLong},
        {"a pasted page", std::string(LookCode::MAX_INPUT_BYTES + 1, ' ') + good, R::TooLong},
        {"another version with its own checksum", WithChecksum(otherVersion), R::OtherVersion},
        {"another version and length", otherVersion.substr(0, 30), R::OtherVersion},
        {"a checksum over no outfit", WithChecksum(beyondRange), R::Damaged},
        {"padding bits set", good.substr(0, 48) + kAlphabet[kAlphabet.find(good[48]) | 1], R::Damaged},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RefusalOf(c.text), c.refusal) << c.what;

    // Position 0 is included: at full length, a changed version symbol without a matching checksum
    // counts as Damaged, not as OtherVersion.
    for (size_t at = 0; at < good.size(); ++at) {
        for (char symbol : kAlphabet) {
            if (symbol == good[at])
                continue;
            std::string changed = good;
            changed[at] = symbol;
            EXPECT_EQ(RefusalOf(changed), R::Damaged) << "symbol " << at << " as " << symbol;
        }
        // Swapping two equal neighbours would leave a good code, so those pairs are skipped.
        if (at + 1 < good.size() && good[at] != good[at + 1]) {
            std::string swapped = good;
            std::swap(swapped[at], swapped[at + 1]);
            EXPECT_EQ(RefusalOf(swapped), R::Damaged) << "symbols " << at << " and " << at + 1 << " swapped";
        }
    }
}

TEST(LookCode, ReadsTheSlipsOfSomeoneTypingItIn) {
    const std::string outfit = "0102  0399" + Nothing().substr(10);
    const std::string code = LookCode::Encode(outfit);
    std::string typed;
    for (size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (c == '0')
            c = 'o';
        else if (c == '1')
            c = (i % 2) ? 'I' : 'l';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        typed.push_back(c);
        // A break follows each seventh symbol, a newline after the 7th and a spaced dash after the
        // 14th, in turn. The last falls after symbol 49, so trailing white space is covered too.
        if (i % 7 == 6)
            typed += i % 14 == 13 ? " - " : "\n";
    }
    R why{};
    EXPECT_EQ(LookCode::Decode(typed, &why), outfit) << typed;
}

}  // namespace
