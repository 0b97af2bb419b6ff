#pragma once
// The game's one global random source, seedable so that a deal can be reproduced.
#include <cstdint>
#include <random>

namespace engine::random {

/// Seeds the global generator.
void Seed(uint64_t seed);
/// Integer in [min, max), each value equally likely; returns min when max <= min.
int Range(int min, int max);
/// Float in [min, max], both ends included.
float Range(float min, float max);
/// Float in [0, 1].
float Value();
/// The generator itself, for standard distributions.
std::mt19937_64& Generator();

}  // namespace engine::random
