#pragma once
// Pictures made pixel by pixel and saved as PNG where a test's resources will find them.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace test_support {

inline void WritePng(const std::filesystem::path& path, int w, int h,
                     const std::function<SDL_Color(int, int)>& pixel) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr) << SDL_GetError();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = pixel(x, y);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}

}  // namespace test_support
