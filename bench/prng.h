// The corpus generator's own random numbers: the same seed gives the same stream on every system and
// with every standard library, which std:: distributions do not promise.
#pragma once

#include <cstdint>

namespace zuv::bench {

// Spreads one 64-bit value into a well-mixed one; also seeds Random.
inline std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// One independent stream per (seed, purpose, index), so each file's bytes do not depend on the others.
inline std::uint64_t DeriveSeed(std::uint64_t seed, std::uint64_t purpose, std::uint64_t index) {
    std::uint64_t s = seed;
    std::uint64_t a = SplitMix64(s) ^ (purpose * 0xD1B54A32D192ED03ull);
    a = SplitMix64(a) ^ index;
    return SplitMix64(a);
}

// xoshiro256**: fast enough to make a gigabyte of bytes in about a second.
class Random {
public:
    explicit Random(std::uint64_t seed) {
        for (std::uint64_t& word : s_) word = SplitMix64(seed);
    }

    std::uint64_t Next() {
        const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = Rotl(s_[3], 45);
        return result;
    }
    // A whole number in [0, bound), bound > 0; the tiny bias of the remainder does not matter here.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }
    // A number in [0, 1) with 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

}  // namespace zuv::bench
