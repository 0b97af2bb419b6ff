#include "engine/frame_pixels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

void BlendColorOverPixels(uint8_t* pixels, int count, SDL_Color color) {
    const unsigned a = color.a, inva = 255 - a;
    auto mul = [](unsigned x, unsigned y) { return (x * y) / 255; };
    const uint8_t add[4] = {uint8_t(mul(color.r, a)), uint8_t(mul(color.g, a)), uint8_t(mul(color.b, a)), uint8_t(a)};
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes. For n = v * inva (at most 255 * 255),
    // (n + 1 + (n >> 8)) >> 8 is exactly n / 255, and the sum with the colour never passes 255
    // (at most inva + a), so the bytes are the scalar loop's below.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), keep = _mm_set1_epi16(short(inva));
    const __m128i plus = _mm_set1_epi32(int(uint32_t(add[0]) | uint32_t(add[1]) << 8 | uint32_t(add[2]) << 16 |
                                            uint32_t(add[3]) << 24));
    auto div255 = [&](__m128i n) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, one), _mm_srli_epi16(n, 8)), 8); };
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + size_t(i) * 4);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), keep));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), keep));
        _mm_storeu_si128(p, _mm_add_epi8(_mm_packus_epi16(lo, hi), plus));
    }
#endif
    for (uint8_t* p = pixels + size_t(i) * 4; i < count; ++i, p += 4)
        for (int c = 0; c < 4; ++c) p[c] = uint8_t(mul(inva, p[c]) + add[c]);
}

void CopyStretchedNearest(const uint8_t* src, int srcW, int srcH, int srcPitch, SDL_Surface* frame, SDL_Rect to,
                          SDL_Rect clip) {
    if (srcW <= 0 || srcH <= 0 || to.w <= 0 || to.h <= 0) return;
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    SDL_Rect shown{};
    if (!SDL_IntersectRect(&clip, &whole, &clip) || !SDL_IntersectRect(&to, &clip, &shown)) return;
    const uint32_t incX = (uint32_t(srcW) << 16) / uint32_t(to.w), incY = (uint32_t(srcH) << 16) / uint32_t(to.h);
    const uint32_t x0 = incX / 2 + uint32_t(shown.x - to.x) * incX;
    for (int i = shown.y - to.y, y = shown.y; y < shown.y + shown.h; ++i, ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(src + size_t((incY / 2 + uint32_t(i) * incY) >> 16) * size_t(srcPitch));
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + size_t(y) * size_t(frame->pitch)) + shown.x;
        uint32_t pos = x0;
        for (int j = 0; j < shown.w; ++j, pos += incX) row[j] = from[pos >> 16];
    }
}

}  // namespace engine
