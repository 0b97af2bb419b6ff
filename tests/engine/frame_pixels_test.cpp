// Drawing by hand on a frame held in memory (headless: the screenshot path) gives exactly the
// bytes SDL's software renderer gives for the same drawing: blended fills, unscaled blended
// copies, and opaque pictures stretched past the frame's edge. Each case draws once through SDL and once through DrawQuad
// on the same starting pixels (noise, alpha included) and compares every byte.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/drawable.h"
#include "engine/frame_pixels.h"
#include "engine/resources.h"

namespace engine {
namespace {

constexpr int kW = 640, kH = 480;

SDL_Surface* NoiseSurface(int w, int h, unsigned seed, bool opaque) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        for (int x = 0; x < w * 4; ++x) row[x] = uint8_t(rng());
        if (opaque)
            for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
    return s;
}

std::vector<uint8_t> Bytes(const SDL_Surface* s) {
    const auto* p = static_cast<const uint8_t*>(s->pixels);
    return {p, p + size_t(s->pitch) * size_t(s->h)};
}

// The first differing pixel, for the failure message.
std::string FirstDifference(const std::vector<uint8_t>& want, const std::vector<uint8_t>& got, int pitch) {
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            const size_t px = i / 4 * 4;
            auto rgba = [&](const std::vector<uint8_t>& b) {
                return std::to_string(b[px]) + "," + std::to_string(b[px + 1]) + "," + std::to_string(b[px + 2]) + "," +
                       std::to_string(b[px + 3]);
            };
            return "pixel (" + std::to_string(i % size_t(pitch) / 4) + ", " + std::to_string(i / size_t(pitch)) +
                   "): SDL " + rgba(want) + ", by hand " + rgba(got);
        }
    return "";
}

struct FrameCase {
    const char* name;
    int pictureW = 0, pictureH = 0;  // 0: a plain colour
    SDL_FRect dst;
    SDL_Color color;
    std::optional<SDL_Rect> clip;
    bool opaque = true;
    const char* scaleQuality = "nearest";
    bool pixelsOnlyInTheCopy = false;  // a large picture read from a file keeps them there alone
    bool copied = false;               // drawn from a copy at the drawn size
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class FramePixelsTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FramePixelsTest, DrawsTheBytesSdlDraws) {
    const FrameCase& c = GetParam();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, c.scaleQuality);
    SDL_Surface* frame = NoiseSurface(kW, kH, 7, false);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(frame);
    ASSERT_TRUE(sdl) << SDL_GetError();
    std::unique_ptr<Texture> picture;
    SDL_Texture* texture = nullptr;
    if (c.pictureW > 0) {
        SDL_Surface* pixels = NoiseSurface(c.pictureW, c.pictureH, 11, c.opaque);
        if (!c.opaque) {
            // Runs of clear and of opaque pixels among the noise, and one pixel not quite opaque.
            for (int y = 0; y < c.pictureH; ++y) {
                auto* row = static_cast<uint8_t*>(pixels->pixels) + size_t(y) * size_t(pixels->pitch);
                for (int x = 0; x < c.pictureW; ++x)
                    if (y % 4 < 2 && x % 11 < 7) row[x * 4 + 3] = y % 4 == 0 ? 0 : 255;
            }
            static_cast<uint8_t*>(pixels->pixels)[3] = 254;
        }
        picture = std::make_unique<Texture>(pixels, "noise");
        if (c.pixelsOnlyInTheCopy) picture->SetSourceFile("noise.png");  // never read: the copy holds them
        texture = picture->ForRenderer(sdl);
        ASSERT_TRUE(texture);
        EXPECT_EQ(picture->IsOpaque(), c.opaque);
    }
    const std::vector<uint8_t> start = Bytes(frame);
    auto clip = [&] { SDL_RenderSetClipRect(sdl, c.clip ? &*c.clip : nullptr); };

    // SDL's own drawing.
    clip();
    if (texture) {
        SDL_SetTextureColorMod(texture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(texture, c.color.a);
        SDL_RenderCopyF(sdl, texture, nullptr, &c.dst);
    } else {
        SDL_SetRenderDrawBlendMode(sdl, c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, c.color.r, c.color.g, c.color.b, c.color.a);
        SDL_RenderFillRectF(sdl, &c.dst);
    }
    SDL_RenderFlush(sdl);
    const std::vector<uint8_t> want = Bytes(frame);
    ASSERT_NE(want, start) << "the case draws something";

    // The same through DrawQuad onto the frame held in memory.
    std::memcpy(frame->pixels, start.data(), start.size());
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    DrawContext ctx;
    ctx.sdl = sdl;
    ctx.vertices = &vertices;
    ctx.indices = &indices;
    ctx.software = true;
    ctx.frame = frame;
    // Local y up, screen y down; the local rectangle is centred on the node.
    ctx.toScreen.d = -1;
    ctx.toScreen.tx = c.dst.x + c.dst.w / 2;
    ctx.toScreen.ty = c.dst.y + c.dst.h / 2;
    clip();
    const size_t copiesBefore = Texture::ScaledBytes();
    DrawQuad(ctx, texture, Rect{-c.dst.w / 2, -c.dst.h / 2, c.dst.w, c.dst.h}, Rect{0, 0, 1, 1}, c.color, picture.get());
    SDL_RenderFlush(sdl);
    if (c.copied) {
        EXPECT_GT(Texture::ScaledBytes(), copiesBefore) << "drawn from a copy at its size";
    }
    const std::vector<uint8_t> got = Bytes(frame);
    EXPECT_TRUE(got == want) << FirstDifference(want, got, frame->pitch);

    picture.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(frame);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
}

// Pictures of more than 512 x 512 pixels once stretched are never pre-scaled, so they reach the
// stretched copy, unless they are drawn smaller than they are and stretched smoothly: then their
// copy at the drawn size is SDL's, blended where SDL blends it. Smaller ones drawn at another
// size are pre-scaled (not compared here), at their own size they are blended unscaled.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramePixelsTest,
    ::testing::Values(
        FrameCase{"DimOverTheWholeFrame", 0, 0, {0, 0, kW, kH}, {0, 0, 0, 153}},
        FrameCase{"TintedFillAtOddPlaceAndWidth", 0, 0, {13.7f, 21.2f, 301.9f, 77.5f}, {255, 199, 51, 115}},
        FrameCase{"FillPastEveryEdge", 0, 0, {-40, -30, kW + 90.f, kH + 70.f}, {30, 60, 90, 1}},
        FrameCase{"AlmostOpaqueFillOfOnePixelColumn", 0, 0, {600, 10, 0.4f, 50}, {9, 99, 199, 254}},
        FrameCase{"FillInsideAClip", 0, 0, {0, 0, kW, kH}, {0, 0, 0, 128}, SDL_Rect{37, 41, 205, 99}},
        FrameCase{"BackgroundCoveringTheFrame", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {255, 255, 255, 255}},
        FrameCase{"BackgroundShrunkPastTheLeft", 900, 700, {-200.5f, 10.25f, 700.3f, 460.9f}, {255, 255, 255, 255}},
        FrameCase{"PicturePastTheBottomRight", 300, 200, {400, 300, 777, 555}, {255, 255, 255, 255}},
        FrameCase{"BackgroundInsideAClip", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {255, 255, 255, 255},
                  SDL_Rect{100, 50, 300, 200}},
        FrameCase{"TintedBackground", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {200, 255, 255, 255}},
        FrameCase{"FadingBackground", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {255, 255, 255, 128}},
        FrameCase{"BackgroundNotQuiteOpaque", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {255, 255, 255, 255},
                  std::nullopt, false},
        FrameCase{"BackgroundStretchedSmoothly", 540, 960, {-80, -120, kW + 160.f, kH + 240.f}, {255, 255, 255, 255},
                  std::nullopt, true, "linear"},
        FrameCase{"BackgroundShrunkSmoothlyPastTheLeft", 900, 700, {-200.5f, 10.25f, 700.3f, 460.9f},
                  {255, 255, 255, 255}, std::nullopt, true, "linear", false, true},
        FrameCase{"PictureShrunkSmoothlyInsideTheFrame", 1000, 700, {20.7f, 10.2f, 600.6f, 455.5f},
                  {255, 255, 255, 255}, std::nullopt, false, "linear", false, true},
        FrameCase{"PictureShrunkSmoothlyFromItsCopysPixels", 1000, 700, {-20.7f, 10.2f, 600.6f, 455.5f},
                  {255, 255, 255, 255}, std::nullopt, false, "linear", true, true},
        FrameCase{"PictureBlendedAtItsOwnSize", 200, 222, {37, 23, 200, 222}, {255, 255, 255, 255}, std::nullopt, false},
        FrameCase{"OddWidthPicturePastTheLeftAndBottom", 203, 90, {-31, 430, 203, 90}, {255, 255, 255, 255},
                  std::nullopt, false},
        FrameCase{"PictureBlendedInsideAClip", 300, 200, {100, 100, 300, 200}, {255, 255, 255, 255},
                  SDL_Rect{150, 120, 101, 57}, false},
        FrameCase{"TintedPicture", 200, 222, {37, 23, 200, 222}, {200, 120, 255, 255}, std::nullopt, false},
        FrameCase{"FadingPicture", 200, 222, {37, 23, 200, 222}, {255, 255, 255, 100}, std::nullopt, false},
        FrameCase{"PictureStretchedInsideTheFrame", 300, 200, {10, 20, 620, 440}, {255, 255, 255, 255}}),
    [](const ::testing::TestParamInfo<FrameCase>& p) { return std::string(p.param.name); });

// The four-at-a-time blend and the one-at-a-time tail agree with SDL's arithmetic for every
// alpha and every channel value.
TEST(FramePixels, BlendOfEveryAlphaOverEveryValueIsSdlArithmetic) {
    std::vector<uint8_t> row(256 * 4);
    for (unsigned a = 0; a < 256; ++a) {
        for (unsigned v = 0; v < 256; ++v) std::memset(&row[v * 4], int(v), 4);
        const SDL_Color color{200, 17, 255, uint8_t(a)};
        BlendColorOverPixels(row.data(), 255, color);  // 63 groups of four and a tail of three
        BlendColorOverPixels(row.data() + 255 * 4, 1, color);
        const uint8_t channel[4] = {color.r, color.g, color.b, 255};
        for (unsigned v = 0; v < 256; ++v)
            for (int k = 0; k < 4; ++k) {
                const unsigned want = (255 - a) * v / 255 + channel[k] * a / 255;
                ASSERT_EQ(row[v * 4 + size_t(k)], want) << "alpha " << a << ", value " << v << ", channel " << k;
            }
    }
}

// The scene fade: the old scene's pixels blended over the whole frame at its opacity give the
// bytes SDL gives for a copy with that alpha modifier from a picture of the frame's layout, and
// (but for the first, unfaded frame, within three steps) from one of the render target's layout
// (RGBA8888) the fade drew into before.
TEST(FramePixels, TheSceneFadeBlendsTheBytesSdlBlends) {
    // 641 wide: groups of four and a tail on every row; the picture's alpha is noise too.
    constexpr int w = 641, h = 97;
    SDL_Surface* picture = NoiseSurface(w, h, 5, false);
    for (Uint32 layout : {Uint32(SDL_PIXELFORMAT_RGBA32), Uint32(SDL_PIXELFORMAT_RGBA8888)}) {
        for (int alpha : {0, 1, 77, 128, 254, 255}) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(layout)) + ", alpha " + std::to_string(alpha));
            SDL_Surface* want = NoiseSurface(w, h, 9, false);
            SDL_Surface* got = NoiseSurface(w, h, 9, false);
            SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(want);
            ASSERT_TRUE(sdl) << SDL_GetError();
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(picture, layout, 0);
            SDL_Texture* t = SDL_CreateTextureFromSurface(sdl, converted);
            ASSERT_TRUE(t) << SDL_GetError();
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureAlphaMod(t, Uint8(alpha));
            SDL_RenderCopy(sdl, t, nullptr, nullptr);
            SDL_RenderFlush(sdl);
            BlendFadedOver(picture, got, Uint8(alpha));
            if (layout == SDL_PIXELFORMAT_RGBA32 || alpha < 255) {
                EXPECT_EQ(FirstDifference(Bytes(want), Bytes(got), want->pitch), "");
            } else {
                // Unfaded, SDL blends another layout by other arithmetic, up to three steps off.
                const std::vector<uint8_t> a = Bytes(want), b = Bytes(got);
                for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 3) << "byte " << i;
            }
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(sdl);
            SDL_FreeSurface(converted);
            SDL_FreeSurface(want);
            SDL_FreeSurface(got);
        }
    }
    // A picture of another size is not blended.
    SDL_Surface* frame = NoiseSurface(w + 1, h, 9, false);
    const std::vector<uint8_t> before = Bytes(frame);
    BlendFadedOver(picture, frame, 128);
    EXPECT_EQ(Bytes(frame), before);
    SDL_FreeSurface(frame);
    SDL_FreeSurface(picture);
}

}  // namespace
}  // namespace engine
