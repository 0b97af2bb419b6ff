#include "engine/frame_pixels.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

void BlendColorOverPixels(uint8_t* pixels, int count, SDL_Color color) {
    const unsigned a = color.a, inva = 255 - a;
    auto mul = [](unsigned x, unsigned y) { return (x * y) / 255; };
    // The colour's share is the same for each pixel, so it is computed once: 200 at alpha 128 adds
    // 100, and over a channel of 50 the result is 127 * 50 / 255 + 100 = 124.
    const uint8_t add[4] = {uint8_t(mul(color.r, a)), uint8_t(mul(color.g, a)), uint8_t(mul(color.b, a)), uint8_t(a)};
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes. For n = v * inva (at most 255 * 255),
    // (n + 1 + (n >> 8)) >> 8 is exactly n / 255, and the sum with the colour never passes 255
    // (at most inva + a), so the bytes are the scalar loop's below.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), keep = _mm_set1_epi16(short(inva));
    // Packed lowest byte first, so that add[0] lands on the first byte of each pixel in memory.
    const __m128i plus = _mm_set1_epi32(int(uint32_t(add[0]) | uint32_t(add[1]) << 8 | uint32_t(add[2]) << 16 |
                                            uint32_t(add[3]) << 24));
    // The largest n, 65025, gives 65025 + 1 + 254 = 65280, which still fits an unsigned 16-bit
    // lane and shifts down to 255.
    auto div255 = [&](__m128i n) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, one), _mm_srli_epi16(n, 8)), 8); };
    for (; i + 4 <= count; i += 4) {
        auto* p = reinterpret_cast<__m128i*>(pixels + size_t(i) * 4);
        const __m128i v = _mm_loadu_si128(p);
        const __m128i lo = div255(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), keep));
        const __m128i hi = div255(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), keep));
        _mm_storeu_si128(p, _mm_add_epi8(_mm_packus_epi16(lo, hi), plus));
    }
#endif
    // Continues at the pixel where the vector loop stopped, or at the first one without SSE2.
    for (uint8_t* p = pixels + size_t(i) * 4; i < count; ++i, p += 4)
        for (int c = 0; c < 4; ++c) p[c] = uint8_t(mul(inva, p[c]) + add[c]);
}

TexturePixels::TexturePixels(SDL_Renderer* renderer, SDL_Texture* texture) {
    Uint32 format = 0;
    int access = 0;
    SDL_RendererInfo info{};
    // The null tests come first so that SDL is not asked about missing objects. The size may
    // already be filled in when a later test rejects the texture, so test the object itself, not
    // its width, to see whether it holds pixels.
    if (!renderer || !texture || SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0 ||
        SDL_QueryTexture(texture, &format, &access, &w_, &h_) != 0 || format != SDL_PIXELFORMAT_RGBA32 ||
        access != SDL_TEXTUREACCESS_STREAMING)
        return;
    // A software renderer locks a texture of its own layout in place: these are its pixels.
    void* p = nullptr;
    if (SDL_LockTexture(texture, nullptr, &p, &pitch_) != 0) return;
    // Set only after the lock succeeded, which is how the destructor knows whether there is
    // something to unlock.
    texture_ = texture;
    pixels_ = static_cast<const uint8_t*>(p);
}

TexturePixels::~TexturePixels() {
    if (texture_) SDL_UnlockTexture(texture_);
}

namespace {

// The part of the frame inside both the clip and the picture's rectangle; false when none.
bool Shown(const SDL_Surface* frame, SDL_Rect to, SDL_Rect clip, SDL_Rect& shown) {
    // clip is a copy, so narrowing it here does not reach the caller. A picture 30 wide at x = -10
    // yields shown.x = 0 and width 20, and callers skip shown.x - to.x = 10 source columns.
    const SDL_Rect whole{0, 0, frame->w, frame->h};
    return SDL_IntersectRect(&clip, &whole, &clip) && SDL_IntersectRect(&to, &clip, &shown);
}

uint32_t* FrameRow(SDL_Surface* frame, int y) {
    // The pitch counts bytes and may exceed the width times 4, so the row is found before the cast
    // to pixels.
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + size_t(y) * size_t(frame->pitch));
}

// One pixel of an unscaled blend, as SDL's blitter for same-layout 32-bit pixels does it.
uint32_t BlendPixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    // Both shortcuts change results, not just speed: with a = 0 the formula would turn a frame
    // value of 200 into 200 * 255 >> 8 = 199, and with a = 255 a source of 255 into 254.
    if (a == 0) return d;
    if (a == 255) return s;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        // Each product is shifted down before the sum: 200 at alpha 128 over 100 gives 100 + 49 =
        // 149. The alpha channel is weighted by 255 instead of by itself.
        const uint32_t v = ((sc * (shift == 24 ? 255 : a)) >> 8) + ((dc * (255 - a)) >> 8);
        out |= std::min(v, 255u) << shift;
    }
    return out;
}

// One pixel of a tinted blend, as SDL's generic blitter does it.
uint32_t BlendTintedPixel(uint32_t s, uint32_t d, SDL_Color tint) {
    // The tint's alpha scales the pixel's own: 200 under a tint of 128 gives a = 100 and keep =
    // 155.
    const unsigned a = ((s >> 24) * tint.a) / 255, keep = 255 - a;
    const unsigned mod[3] = {tint.r, tint.g, tint.b};
    uint32_t out = (a + keep * (d >> 24) / 255) << 24;
    for (int k = 0; k < 3; ++k) {
        // The order of truncated divisions decides the bytes: 200 tinted by 128 is 100, times a =
        // 100 is 39, and over a frame value of 50 at keep = 155 it becomes 39 + 30 = 69.
        unsigned c = (((s >> (8 * k)) & 255) * mod[k]) / 255;
        if (a < 255) c = c * a / 255;
        out |= (c + keep * ((d >> (8 * k)) & 255) / 255) << (8 * k);
    }
    return out;
}

}  // namespace

void CopyStretchedNearest(const TexturePixels& picture, SDL_Surface* frame, SDL_Rect to, SDL_Rect clip) {
    const int srcW = picture.Width(), srcH = picture.Height();
    SDL_Rect shown{};
    // The size tests protect the divisions below, and an empty picture is turned away before its
    // pixels are touched.
    if (!picture || srcW <= 0 || srcH <= 0 || to.w <= 0 || to.h <= 0 || !Shown(frame, to, clip, shown)) return;
    // Steps in 16.16 fixed point: 2 source columns over 4 target columns give a step of 32768,
    // starting at 16384, so the columns picked are 0, 0, 1, 1. The shift fits 32 bits only for
    // source sides below 65536.
    const uint32_t incX = (uint32_t(srcW) << 16) / uint32_t(to.w), incY = (uint32_t(srcH) << 16) / uint32_t(to.h);
    // Counts the columns cut off on the left, so clipping does not change which source pixel a
    // frame pixel shows.
    const uint32_t x0 = incX / 2 + uint32_t(shown.x - to.x) * incX;
    // i counts rows from the top of the stretched picture, y rows of the frame; they differ by
    // to.y and must advance together.
    for (int i = shown.y - to.y, y = shown.y; y < shown.y + shown.h; ++i, ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(picture.Pixels() + size_t((incY / 2 + uint32_t(i) * incY) >> 16) *
                                                                                     size_t(picture.Pitch()));
        uint32_t* row = FrameRow(frame, y) + shown.x;
        uint32_t pos = x0;
        for (int j = 0; j < shown.w; ++j, pos += incX) row[j] = from[pos >> 16];
    }
}

namespace {

// The untinted blend of BlendPictureOver over the part shown of the frame, the picture's top
// left at `at`.
void BlendUntinted(const uint8_t* pixels, int pitch, SDL_Surface* frame, SDL_Point at, SDL_Rect shown) {
    auto source = [&](int y) {
        return reinterpret_cast<const uint32_t*>(pixels + size_t(y - at.y) * size_t(pitch)) + (shown.x - at.x);
    };
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), alphaMask = _mm_set1_epi32(int(0xff000000u));
    // In 16-bit lanes: 255 for the alpha channel's multiplier, and 255 - a by exclusive or.
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0), all255 = _mm_set1_epi16(255);
    auto blendHalf = [&](__m128i s16, __m128i d16) {
        __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i sMul = _mm_or_si128(a, alphaLane), dMul = _mm_xor_si128(a, all255);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, sMul), 8), _mm_srli_epi16(_mm_mullo_epi16(d16, dMul), 8));
    };
#endif
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const uint32_t* src = source(y);
        uint32_t* dst = FrameRow(frame, y) + shown.x;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= shown.w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i alpha = _mm_and_si128(s, alphaMask);
            const __m128i opaque = _mm_cmpeq_epi32(alpha, alphaMask), clear = _mm_cmpeq_epi32(alpha, zero);
            const int opaqueBits = _mm_movemask_epi8(opaque), clearBits = _mm_movemask_epi8(clear);
            if (clearBits == 0xffff) continue;
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            if (opaqueBits == 0xffff) {
                _mm_storeu_si128(d, s);
                continue;
            }
            const __m128i dv = _mm_loadu_si128(d);
            const __m128i mixed = _mm_packus_epi16(blendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero)),
                                                   blendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero)));
            const __m128i either = _mm_or_si128(opaque, clear);
            const __m128i kept = _mm_or_si128(_mm_and_si128(opaque, s), _mm_and_si128(clear, dv));
            _mm_storeu_si128(d, _mm_or_si128(kept, _mm_andnot_si128(either, mixed)));
        }
#endif
        for (; x < shown.w; ++x) dst[x] = BlendPixel(src[x], dst[x]);
    }
}

}  // namespace

void BlendPictureOver(const TexturePixels& picture, SDL_Surface* frame, SDL_Point at, SDL_Rect clip, SDL_Color tint) {
    SDL_Rect shown{};
    if (!picture || !Shown(frame, SDL_Rect{at.x, at.y, picture.Width(), picture.Height()}, clip, shown)) return;
    if ((tint.r & tint.g & tint.b & tint.a) == 255) return BlendUntinted(picture.Pixels(), picture.Pitch(), frame, at, shown);
    for (int y = shown.y; y < shown.y + shown.h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(picture.Pixels() + size_t(y - at.y) * size_t(picture.Pitch())) +
                          (shown.x - at.x);
        uint32_t* dst = FrameRow(frame, y) + shown.x;
        for (int x = 0; x < shown.w; ++x) dst[x] = BlendTintedPixel(src[x], dst[x], tint);
    }
}

void BlendFadedOver(const SDL_Surface* picture, SDL_Surface* frame, Uint8 alpha) {
    if (!picture || !frame || picture->w != frame->w || picture->h != frame->h) return;
    // Unfaded, SDL copies with the blend of an untinted picture of the frame's layout.
    if (alpha == 255)
        return BlendUntinted(static_cast<const uint8_t*>(picture->pixels), picture->pitch, frame, {0, 0},
                             {0, 0, frame->w, frame->h});
    const SDL_Color tint{255, 255, 255, alpha};
#if defined(__SSE2__)
    // In 16-bit lanes, two pixels a half: a = div255(s.a * alpha) in every lane of its pixel,
    // then div255(s * a) for the colours (exact for a = 255 too: s * 255 / 255 is s), a for the
    // alpha channel, plus div255(d * (255 - a)). div255(n) = (n + 1 + (n >> 8)) >> 8 is n / 255
    // for every product of two bytes, and the sum never passes 255.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), all255 = _mm_set1_epi16(255);
    const __m128i fade = _mm_set1_epi16(short(alpha));
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    auto div255 = [&](__m128i n) { return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(n, one), _mm_srli_epi16(n, 8)), 8); };
    auto blendHalf = [&](__m128i s16, __m128i d16) {
        const __m128i sa = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i a = div255(_mm_mullo_epi16(sa, fade));
        const __m128i colours = div255(_mm_mullo_epi16(s16, a));
        const __m128i src = _mm_or_si128(_mm_andnot_si128(alphaLanes, colours), _mm_and_si128(alphaLanes, a));
        return _mm_add_epi16(src, div255(_mm_mullo_epi16(d16, _mm_sub_epi16(all255, a))));
    };
#endif
    for (int y = 0; y < frame->h; ++y) {
        const auto* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(picture->pixels) +
                                                            size_t(y) * size_t(picture->pitch));
        uint32_t* dst = FrameRow(frame, y);
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= frame->w; x += 4) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            auto* d = reinterpret_cast<__m128i*>(dst + x);
            const __m128i dv = _mm_loadu_si128(d);
            _mm_storeu_si128(d, _mm_packus_epi16(blendHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(dv, zero)),
                                                 blendHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(dv, zero))));
        }
#endif
        for (; x < frame->w; ++x) dst[x] = BlendTintedPixel(src[x], dst[x], tint);
    }
}

}  // namespace engine
