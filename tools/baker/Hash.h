// Content hashes for the bake cache: 64-bit FNV-1a over everything that
// decides an output, so a changed input or setting gives a new key.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace baker {

class Hasher {
public:
    Hasher& Add(std::string_view bytes) {
        for (unsigned char c : bytes) {
            _state ^= c;
            _state *= 0x100000001b3ull;
        }
        // A separator keeps ("ab", "c") and ("a", "bc") apart.
        _state ^= 0xff;
        _state *= 0x100000001b3ull;
        return *this;
    }
    Hasher& AddInt(int64_t value) { return Add(std::to_string(value)); }
    Hasher& AddFloat(double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", value);
        return Add(std::string_view(text));
    }

    uint64_t Value() const { return _state; }
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(_state));
        return text;
    }

private:
    uint64_t _state = 0xcbf29ce484222325ull;
};

}  // namespace baker
