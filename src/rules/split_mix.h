#pragma once
// SplitMix64: a tiny, fast generator that gives the same numbers on every platform (the
// standard distributions do not), for the tools that must reproduce their output from a seed:
// the level generator and the level bot.
#include <cstdint>

namespace rules {

struct SplitMix64 {
    uint64_t state;
    explicit SplitMix64(uint64_t seed) : state(seed) {}
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    /// Integer in [lo, hi); lo when hi <= lo.
    int Range(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint64_t(hi - lo)); }
    /// Number in [0, 1).
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Unit() < p; }
};

}  // namespace rules
