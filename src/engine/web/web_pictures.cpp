// Pictures the page decoded itself (web/tiletrio.html): the splash's opaque background is
// decoded by the browser off the main thread while the module still downloads, and its pixels
// wait in the page for the game, which takes them instead of decoding the file again.
#include <emscripten.h>

#include "engine/picture_read.h"
#include "engine/web/web_platform.h"

namespace engine::web {
namespace {

// The decoded size of the page's copy of the file, or 0 x 0 when the page has none.
EM_JS(void, DecodedSize, (const char* file, int* width, int* height), {
    var copy = (Module.tiletrioDecoded || {})[UTF8ToString(file)];
    HEAP32[width >> 2] = copy ? copy.width : 0;
    HEAP32[height >> 2] = copy ? copy.height : 0;
});

// Copies the page's copy (RGBA, rows from the top) into the game's memory and lets it go.
EM_JS(void, TakeDecoded, (const char* file, unsigned char* pixels), {
    var name = UTF8ToString(file);
    HEAPU8.set(Module.tiletrioDecoded[name].pixels, pixels);
    delete Module.tiletrioDecoded[name];
    Module.tiletrioDecodedTaken = (Module.tiletrioDecodedTaken || 0) + 1;  // for the browser test's report
});

}  // namespace

SDL_Surface* TakeDecodedPicture(const std::string& file) {
    int width = 0, height = 0;
    DecodedSize(file.c_str(), &width, &height);
    if (width <= 0 || height <= 0 || (long long)width * height > kMaxPicturePixels) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (s->pitch != width * 4) {  // never for RGBA32, whose rows are whole words
        SDL_FreeSurface(s);
        return nullptr;
    }
    TakeDecoded(file.c_str(), static_cast<unsigned char*>(s->pixels));
    return s;
}

}  // namespace engine::web
