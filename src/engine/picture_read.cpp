/*
 * Loads a picture file into an SDL surface, trying in order a picture the page has decoded, libpng
 * for names ending in .png, and SDL_image. Both readers here apply the same pixel limit and report
 * failure as null with error set, releasing what they hold first. A surface from either is the
 * caller's to free.
 */
#include "engine/picture_read.h"

#include <SDL_image.h>

#include <cstring>

#if TILETRIO_LIBPNG
#include <png.h>
#endif
#ifdef __EMSCRIPTEN__
#include "engine/web/web_platform.h"
#endif

namespace engine {
namespace {

SDL_Surface* ReadWithSdlImage(const std::string& file, std::string& error) {
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) {
        error = IMG_GetError();
        return nullptr;
    }
    // Widening before the multiplication keeps the product from overflowing int. Exactly 4096 x
    // 4096 still passes.
    if ((long long)s->w * s->h > kMaxPicturePixels) {
        error = std::to_string(s->w) + " x " + std::to_string(s->h) + " pixels is too large";
        SDL_FreeSurface(s);
        return nullptr;
    }
    if (s->format->format != SDL_PIXELFORMAT_RGBA32) {
        // Conversion makes a new surface, so the source is freed whether or not it worked; a
        // failure leaves s null for the final return.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        s = converted;
        if (!s) error = SDL_GetError();
    }
    return s;
}

#if TILETRIO_LIBPNG
// libpng's word for a file that ends before its picture does.
std::string PngMessage(const png_image& image) {
    const std::string m = image.message;
    return m == "Read Error" ? "it ends before its picture does" : m;
}

bool HasPngName(const std::string& file) {
    // The length test keeps the pointer from starting before the text; case is ignored, so "A.PNG"
    // matches.
    return file.size() >= 4 && SDL_strcasecmp(file.c_str() + file.size() - 4, ".png") == 0;
}

SDL_Surface* ReadPng(const std::string& file, std::string& error) {
    png_image image;
    // libpng expects a zeroed struct with its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        error = PngMessage(image);
        png_image_free(&image);
        return nullptr;
    }
    if (image.width == 0 || image.height == 0 || (long long)image.width * image.height > kMaxPicturePixels) {
        error = std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels is too large";
        png_image_free(&image);
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, int(image.width), int(image.height), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        png_image_free(&image);
        return nullptr;
    }
    // The stride counts components, which equals the pitch in bytes because each RGBA component is
    // one byte here. Success also frees libpng's state, so only the failure branch cleans up.
    if (!png_image_finish_read(&image, nullptr, s->pixels, s->pitch, nullptr)) {
        error = PngMessage(image);
        png_image_free(&image);
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}
#endif

}  // namespace

SDL_Surface* ReadPictureRgba(const std::string& file, std::string& error) {
#ifdef __EMSCRIPTEN__
    // The page may have decoded it already, off the main thread, while the game downloaded.
    if (SDL_Surface* decoded = web::TakeDecodedPicture(file)) return decoded;
#endif
#if TILETRIO_LIBPNG
    // The name alone decides: a file libpng rejects gets no second try through SDL_image.
    if (HasPngName(file)) return ReadPng(file, error);
#endif
    return ReadWithSdlImage(file, error);
}

}  // namespace engine
