#include "engine/frame_png.h"

#include <SDL_image.h>

#include "engine/file_write.h"
#include "engine/log.h"

namespace engine {

namespace {

// An SDL stream that appends to a byte string, so the PNG is made in memory and written to the
// disk by code that checks every write.
SDL_RWops* OpenAppendStream(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size()); };
    rw->seek = [](SDL_RWops* c, Sint64, int whence) -> Sint64 {
        // libpng only ever asks where the end is.
        if (whence != RW_SEEK_END && whence != RW_SEEK_CUR) return SDL_SetError("seek in a PNG being written");
        return Sint64(static_cast<std::string*>(c->hidden.unknown.data1)->size());
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(c->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    rw->close = [](SDL_RWops* c) -> int {
        SDL_FreeRW(c);
        return 0;
    };
    return rw;
}

}  // namespace

bool SaveFramePng(SDL_Renderer* target, SDL_Surface* frame, const std::string& path, std::string* errorOut) {
    std::string error;
    auto fail = [&](std::string why) {
        error = std::move(why);
        log::Err("Render", "cannot save '{}': {}", path, error);
        if (errorOut) *errorOut = error;
        return false;
    };
    if (!target) return fail("nothing is drawn");
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(target, &w, &h) != 0 || w <= 0 || h <= 0) return fail(SDL_GetError());
    // A frame drawn into memory is written as it is; a window's frame is read back first.
    const bool direct = frame && !SDL_GetRenderTarget(target) && frame->w == w && frame->h == h &&
                        frame->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_RenderFlush(target) == 0;
    SDL_Surface* s = direct ? frame : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return fail(SDL_GetError());
    std::string png;
    bool ok = direct || SDL_RenderReadPixels(target, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0;
    if (ok) {
        SDL_RWops* rw = OpenAppendStream(png);
        ok = rw && IMG_SavePNG_RW(s, rw, /*freedst=*/1) == 0;
    }
    if (!direct) SDL_FreeSurface(s);
    if (!ok) return fail(SDL_GetError());
    if (!WriteFileAtomically(path, png, error)) return fail(error);
    return true;
}

}  // namespace engine
