#pragma once
// fennik::RandomExtension — in-place shuffles with a caller's generator, and percentage draws
// (a weighted pick among outcomes) from the engine's global generator.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace fennik {

class RandomExtension {
public:
    RandomExtension() = delete;

    // Uniform integer in [0, n) from a caller's generator: an object with next(n), a callable
    // taking n, or a standard random bit generator (drawn without bias by rejection).
    template <class G>
    static int Next(G& generator, int n) {
        if constexpr (requires { { generator.next(n) } -> std::convertible_to<int>; }) {
            return int(generator.next(n));
        } else if constexpr (std::invocable<G&, int>) {
            return int(generator(n));
        } else {
            static_assert(std::uniform_random_bit_generator<G>, "generator needs next(n), operator()(n) or be a URBG");
            static_assert(uint64_t(G::max() - G::min()) >= 0xFFFFFFFFull, "generator must give at least 32 bits");
            if (n <= 1) return 0;
            const uint64_t range = uint64_t(G::max() - G::min());
            const uint64_t span = uint64_t(n);
            // Largest multiple of span that the draws cover, so every result is equally likely.
            const uint64_t limit = range == UINT64_MAX ? UINT64_MAX - UINT64_MAX % span : (range + 1) - (range + 1) % span;
            uint64_t r;
            do r = uint64_t(generator() - G::min()); while (r >= limit);
            return int(r % span);
        }
    }

    // Shuffles in place, every order equally likely: for k = n .. 2 swap k - 1 with next(k).
    template <class G, class T>
    static void Shuffle(G& generator, std::span<T> items) {
        for (size_t k = items.size(); k >= 2; --k) {
            const int j = Next(generator, int(k));
            if (j < 0 || size_t(j) >= k) {
                // A generator that breaks its range must not reach outside the list.
                engine::log::Err("fennik", "RandomExtension::Shuffle: generator gave {} outside 0..{}; stopped", j,
                                 k - 1);
                return;
            }
            using std::swap;
            swap(items[k - 1], items[size_t(j)]);
        }
    }
    template <class G, class T>
    static void Shuffle(G& generator, std::vector<T>& list) {
        Shuffle(generator, std::span<T>(list));
    }
    template <class G, class T, size_t N>
    static void Shuffle(G& generator, T (&array)[N]) {
        Shuffle(generator, std::span<T>(array, N));
    }

    // True with percent per cent; 100 or more is always true and 0 or less always false,
    // without a draw.
    static bool RandomPercentage(float percent);
    // A weighted pick. One weight p: 0 with chance p per cent, else 1. Several weights: the
    // outcome 1 .. n with chance weight / sum, a draw on a boundary going to the earlier one;
    // 0 when nothing matches (negative or NaN weights, or no weights).
    static int RandomPercentage(std::span<const float> percentages);
    static int RandomPercentage(std::initializer_list<float> percentages) {
        return RandomPercentage(std::span<const float>(percentages.begin(), percentages.size()));
    }
};

}  // namespace fennik
