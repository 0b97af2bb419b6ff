#include "engine/random.h"

namespace engine::random {
namespace {
std::mt19937_64& Gen() {
    static std::mt19937_64 gen(0x7117E7A10ULL);
    return gen;
}
}  // namespace

void Seed(uint64_t seed) { Gen().seed(seed); }

int Range(int min, int max) {
    if (max <= min) return min;
    // Unbiased by rejection; std distributions are not specified bit-for-bit across
    // library versions, and a deal must be reproducible everywhere.
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = Gen()(); while (r >= limit);
    return int(int64_t(min) + int64_t(r % span));
}

float Range(float min, float max) {
    // 24 random bits give every float step of [0, 1] including both ends.
    const double u = double(Gen()() >> 40) / double((1u << 24) - 1);
    return float(double(min) + (double(max) - double(min)) * u);
}

float Value() { return Range(0.0f, 1.0f); }

std::mt19937_64& Generator() { return Gen(); }

}  // namespace engine::random
