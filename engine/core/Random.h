// The engine's one random source: a seeded PCG32, so a run with the same
// seed repeats on every platform (std:: distributions differ between
// standard libraries, so the ranges are computed here).
#pragma once

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 0x853c49e6748fea9bULL) { Seed(seed); }

    void Seed(uint64_t seed) {
        _state = 0;
        _inc = (seed << 1u) | 1u;
        Next();
        _state += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = _state;
        _state = old * 6364136223846793005ULL + _inc;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
    }
    // [0, 1)
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive)
            return minInclusive;
        uint32_t span = static_cast<uint32_t>(maxExclusive - minInclusive);
        // Rejection sampling keeps the draw unbiased.
        uint32_t limit = UINT32_MAX - UINT32_MAX % span;
        uint32_t r;
        do {
            r = Next();
        } while (r >= limit);
        return minInclusive + static_cast<int>(r % span);
    }
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * (static_cast<float>(Next()) / 4294967295.0f);
    }

    // The App's generator; tests that need their own create one.
    static Random& Engine();

private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

}  // namespace engine
