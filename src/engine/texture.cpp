#include "engine/texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/frame_pixels.h"
#include "engine/log.h"
#include "engine/picture_read.h"
#include "engine/resources.h"

namespace engine {
namespace {

SDL_Surface* MakeEmptySurface() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
    if (s) SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    return s;
}

// The renderer's copy of an RGBA32 surface. A software renderer gets the same copy SDL would
// make (RGBA32 is one of its own layouts), but one whose pixels can be read back in place, so
// that the frame's own drawing (frame_pixels.h) can copy it by hand.
SDL_Texture* MakeTexture(SDL_Renderer* renderer, SDL_Surface* surface) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) == 0 ||
        surface->format->format != SDL_PIXELFORMAT_RGBA32)
        return SDL_CreateTextureFromSurface(renderer, surface);
    SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
    if (t && SDL_UpdateTexture(t, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(t);
        t = nullptr;
    }
    return t;
}

// A renderer's copy of an RGBA32 surface stretched smoothly to w x h. A software renderer's is
// stretched straight into the copy's own pixels; any other's through a picture in memory.
SDL_Texture* MakeScaledTexture(SDL_Renderer* renderer, SDL_Surface* from, int w, int h) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
        from->format->format == SDL_PIXELFORMAT_RGBA32) {
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (!t) return nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        bool ok = SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0;
        if (ok) {
            SDL_Surface* into = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_RGBA32);
            ok = into && SDL_SoftStretchLinear(from, nullptr, into, nullptr) == 0;
            if (into) SDL_FreeSurface(into);
            SDL_UnlockTexture(t);
        }
        if (!ok) {
            SDL_DestroyTexture(t);
            return nullptr;
        }
        return t;
    }
    SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* made = nullptr;
    if (tmp && SDL_SoftStretchLinear(from, nullptr, tmp, nullptr) == 0) made = MakeTexture(renderer, tmp);
    if (tmp) SDL_FreeSurface(tmp);
    return made;
}

// Whether the copies a renderer makes now are stretched smoothly (SDL's scale-quality hint, read
// as SDL reads it when it makes a texture).
bool StretchesSmoothly(SDL_Renderer*) {
    const char* q = SDL_GetHint(SDL_HINT_RENDER_SCALE_QUALITY);
    if (!q) return false;
    const std::string_view v(q);
    return v == "1" || v == "2" || v == "linear" || v == "best";
}

// True when every pixel of an RGBA32 surface has alpha 255.
bool IsEveryPixelOpaque(SDL_Surface* s) {
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch);
        uint8_t all = 255;
        for (int x = 0; x < s->w; ++x) all &= row[size_t(x) * 4 + 3];
        if (all != 255) return false;
    }
    return true;
}

void EnsureImageInit() {
    static bool done = false;
    if (done) return;
    done = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

std::function<void(const std::string&)>& ReadObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

void NotifyRead(const std::string& file) {
    if (ReadObserver()) ReadObserver()(file);
}

// Pictures smaller than this each way are too small to hide much behind them.
constexpr int kMinOpaqueCoreSide = 32;

// The opaque middle of a picture: from its centre, the run of opaque pixels along the middle
// row and column, shrunk evenly toward the centre until every pixel inside is opaque (a panel's
// rounded corners and soft shadow stay outside). Pictures too small to hide much are skipped.
SDL_Rect FindOpaqueCore(SDL_Surface* s) {
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32 || s->w < kMinOpaqueCoreSide || s->h < kMinOpaqueCoreSide) return {};
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return {};
    auto alpha = [s](int x, int y) { return static_cast<const uint8_t*>(s->pixels)[size_t(y) * size_t(s->pitch) + size_t(x) * 4 + 3]; };
    const int cx = s->w / 2, cy = s->h / 2;
    SDL_Rect core{};
    if (alpha(cx, cy) == 255) {
        int x0 = cx, x1 = cx + 1, y0 = cy, y1 = cy + 1;
        while (x0 > 0 && alpha(x0 - 1, cy) == 255) --x0;
        while (x1 < s->w && alpha(x1, cy) == 255) ++x1;
        while (y0 > 0 && alpha(cx, y0 - 1) == 255) --y0;
        while (y1 < s->h && alpha(cx, y1) == 255) ++y1;
        auto allOpaque = [&] {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    if (alpha(x, y) != 255) return false;
            return true;
        };
        const int stepX = std::max(1, (x1 - x0) / 32), stepY = std::max(1, (y1 - y0) / 32);
        while (x1 - x0 >= kMinOpaqueCoreSide && y1 - y0 >= kMinOpaqueCoreSide && !allOpaque()) {
            x0 = std::min(cx, x0 + stepX);
            x1 = std::max(cx + 1, x1 - stepX);
            y0 = std::min(cy, y0 + stepY);
            y1 = std::max(cy + 1, y1 - stepY);
        }
        if (x1 - x0 >= kMinOpaqueCoreSide && y1 - y0 >= kMinOpaqueCoreSide) core = {x0, y0, x1 - x0, y1 - y0};
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return core;
}

// The bounding rectangle of an RGBA32 picture's pixels that are not fully clear; the whole
// picture for one it cannot read, empty for one clear throughout.
SDL_Rect FindVisibleRect(SDL_Surface* s) {
    if (!s) return {};
    const SDL_Rect whole{0, 0, s->w, s->h};
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s)) return whole;
    auto row = [s](int y) { return static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch); };
    int y0 = 0, y1 = s->h, x0 = s->w, x1 = 0;
    auto rowSeen = [&](int y) {
        const uint8_t* r = row(y);
        for (int x = 0; x < s->w; ++x)
            if (r[size_t(x) * 4 + 3]) return true;
        return false;
    };
    while (y0 < y1 && !rowSeen(y0)) ++y0;
    if (y0 == y1) return {};
    while (y1 > y0 && !rowSeen(y1 - 1)) --y1;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* r = row(y);
        int x = 0;
        while (x < x0 && !r[size_t(x) * 4 + 3]) ++x;
        x0 = std::min(x0, x);
        x = s->w;
        while (x > x1 && !r[size_t(x - 1) * 4 + 3]) --x;
        x1 = std::max(x1, x);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The book of live pictures, kept by the resource cache (which outlives every picture).
TextureBook& Book() { return Resources().Book(); }

}  // namespace

Texture::Texture(SDL_Surface* surface, std::string name, bool placeholder)
    : name_(std::move(name)), placeholder_(placeholder) {
    if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    surface_ = surface ? surface : MakeEmptySurface();
    if (surface_) {
        width_ = surface_->w;
        height_ = surface_->h;
        if (width_ == 1 && height_ == 1 && SDL_LockSurface(surface_) == 0) {
            Uint32 px = 0;
            std::memcpy(&px, surface_->pixels, sizeof px);
            SDL_GetRGBA(px, surface_->format, &solidColor_.r, &solidColor_.g, &solidColor_.b, &solidColor_.a);
            SDL_UnlockSurface(surface_);
            solid_ = true;
        }
        LearnOpacity();
    }
    Book().Add(this);
}

Texture::Texture(LazyTag, std::string file, std::string name, int width, int height)
    : name_(std::move(name)), file_(std::move(file)), width_(width), height_(height) {
    visible_ = SDL_Rect{0, 0, width, height};
    Book().Add(this);
}

std::shared_ptr<Texture> Texture::FromPngFile(const std::string& file, std::string name) {
    // The signature, then the IHDR chunk: length, type, width, height (big-endian).
    unsigned char head[24];
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return nullptr;
    const size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return nullptr;
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) | head[at + 3];
    };
    const uint32_t w = be32(16), h = be32(20);
    // One-pixel pictures are read now (their colour is needed at once); absurd sizes never lazily.
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || (w == 1 && h == 1)) return nullptr;
    return std::make_shared<Texture>(LazyTag{}, file, std::move(name), int(w), int(h));
}

SDL_Surface* Texture::Surface() const {
    EnsurePixels();
    return surface_;
}

// A picture's pixels read on a worker thread. An SDL thread, so that SDL frees what it keeps for
// the thread (its error text) when the thread ends.
struct Texture::AheadRead {
    std::string file;
    SDL_Surface* surface = nullptr;  // the worker's, then whoever waited for it
    std::string error;
    SDL_Thread* thread = nullptr;

    void Wait() {
        if (thread) SDL_WaitThread(thread, nullptr);
        thread = nullptr;
    }
};

Texture::~Texture() {
    if (ahead_) {
        // Never drawn: the worker's pixels are waited for and let go.
        ahead_->Wait();
        if (ahead_->surface) SDL_FreeSurface(ahead_->surface);
    }
    DropGpu();
    if (surface_) SDL_FreeSurface(surface_);
    Book().Remove(this);
}

void Texture::DropGpu() const {
    if (gpu_) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    for (Scaled& s : scaled_) DropScaled(s);
    gpuOwner_ = nullptr;
}

void Texture::DropScaled(Scaled& slot) const {
    if (slot.texture) {
        SDL_DestroyTexture(slot.texture);
        Book().Unscaled(size_t(slot.w) * size_t(slot.h) * 4);
    }
    slot = Scaled{};
}

size_t Texture::ScaledBytes() { return Book().ScaledBytes(); }

std::shared_ptr<Texture> Texture::FromFile(const std::string& file, std::string name, std::string& error) {
    EnsureImageInit();
    NotifyRead(file);
    SDL_Surface* s = ReadPictureRgba(file, error);
    if (!s) return nullptr;
    auto made = std::make_shared<Texture>(s, std::move(name));
    made->SetSourceFile(file);
    return made;
}

void Texture::LearnOpacity() const {
    // One pass for a picture opaque throughout (most backgrounds); the opaque middle otherwise.
    opaque_ = IsEveryPixelOpaque(surface_);
    const SDL_Rect whole{0, 0, width_, height_};
    const bool large = width_ >= kMinOpaqueCoreSide && height_ >= kMinOpaqueCoreSide;
    opaqueCore_ = !opaque_ ? FindOpaqueCore(surface_) : large ? whole : SDL_Rect{};
    visible_ = opaque_ ? whole : FindVisibleRect(surface_);
}

bool Texture::EnsurePixels() const {
    if (surface_) return true;
    if (file_.empty() || unreadable_) return false;
    SDL_Surface* s = nullptr;
    std::string error;
    if (ahead_) {
        ahead_->Wait();  // read ahead: at most the rest of the worker's read is waited for
        s = ahead_->surface;
        error = std::move(ahead_->error);
        ahead_.reset();
    } else {
        EnsureImageInit();
        NotifyRead(file_);
        s = ReadPictureRgba(file_, error);
    }
    if (!s || s->w != width_ || s->h != height_) {
        Resources().ReportDamaged("picture", file_, s ? "its size changed" : error);
        if (s) SDL_FreeSurface(s);
        unreadable_ = true;  // the picture draws nothing
        return false;
    }
    surface_ = s;
    LearnOpacity();
    return true;
}

void Texture::ReadAhead() const {
#ifndef __EMSCRIPTEN__
    if (surface_ || file_.empty() || unreadable_ || ahead_) return;
    EnsureImageInit();
    auto ahead = std::make_unique<AheadRead>();
    ahead->file = file_;
    ahead->thread = SDL_CreateThread(
        [](void* data) {
            auto* a = static_cast<AheadRead*>(data);
            a->surface = ReadPictureRgba(a->file, a->error);
            return 0;
        },
        "read ahead", ahead.get());
    if (!ahead->thread) return;  // no thread to be had: the first use reads the file itself
    ahead_ = std::move(ahead);
    NotifyRead(file_);
#endif
}

void Texture::SetReadObserver(std::function<void(const std::string& file)> observer) {
    ReadObserver() = std::move(observer);
}

SDL_Texture* Texture::ForRenderer(SDL_Renderer* renderer) const {
    if (!renderer) return nullptr;
    if (gpuOwner_ == renderer && gpu_) return gpu_;
    DropGpu();  // made for another renderer that is still alive
    if (!EnsurePixels()) return nullptr;
    gpu_ = MakeTexture(renderer, surface_);
    gpuOwner_ = renderer;
    if (!gpu_) {
        log::Err("Render", "cannot upload texture '{}': {}", name_, SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    // A large picture from a file is held once, by its GPU copy (a software renderer's copy is
    // in memory too): two copies of a full-screen background would be 16 MB.
    if (!file_.empty() && size_t(width_) * size_t(height_) * 4 > kKeepPixelsMaxBytes) {
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    return gpu_;
}

SDL_Texture* Texture::ScaledForRenderer(SDL_Renderer* renderer, int w, int h) const {
    if (!renderer || w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    if (w == width_ && h == height_) return ForRenderer(renderer);
    // Copies made for a renderer still alive but another go (as ForRenderer does).
    if (gpuOwner_ != renderer) {
        DropGpu();
        gpuOwner_ = renderer;
    }
    for (Scaled& s : scaled_)
        if (s.texture && s.w == w && s.h == h) {
            s.lastUse = Book().Use();
            return s.texture;
        }
    // Large copies are not kept: a copy of a screen-sized picture would hold megabytes for a few
    // milliseconds saved. Where the renderer stretches it smoothly, a picture drawn smaller than
    // it is is the exception (a background covering a window smaller than the phone screen it
    // was painted for): its copy takes less than the picture's own pixels, and without one SDL
    // stretches the whole picture at every draw however little of it is drawn, into a temporary
    // picture first where it reaches past the frame's edge. That copy is what SDL would draw.
    const bool smooth = StretchesSmoothly(renderer);
    const size_t bytes = size_t(w) * size_t(h) * 4;
    const bool shrunk = smooth && w <= width_ && h <= height_;
    if (bytes > (shrunk ? kScaledBudgetBytes / 2 : kScaledMaxBytes)) return nullptr;
    // The pixels to scale: in memory (a picture drawn only scaled never gets a copy at its own
    // size), or (a large picture whose pixels only its renderer's copy holds) that copy's own
    // where the renderer draws in memory and stretches smoothly; a file is not read again for a
    // copy once its pixels were let go.
    SDL_Surface* from = nullptr;
    std::optional<TexturePixels> gpuPixels;
    if (!surface_ && gpu_ && size_t(width_) * size_t(height_) * 4 > kKeepPixelsMaxBytes) {
        if (!smooth) return nullptr;
        gpuPixels.emplace(renderer, gpu_);
        if (!*gpuPixels || gpuPixels->Width() != width_ || gpuPixels->Height() != height_) return nullptr;
        from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(gpuPixels->Pixels()), width_, height_, 32,
                                                  gpuPixels->Pitch(), SDL_PIXELFORMAT_RGBA32);
        if (!from) return nullptr;
    } else if (EnsurePixels()) {
        from = surface_;
    } else {
        return nullptr;
    }
    Scaled& slot = scaled_[nextScaled_];
    nextScaled_ = (nextScaled_ + 1) % kScaledSlots;
    DropScaled(slot);
    Book().MakeRoom(bytes, kScaledBudgetBytes);
    SDL_Texture* made = MakeScaledTexture(renderer, from, w, h);
    if (from != surface_) SDL_FreeSurface(from);  // the wrapper only: the pixels are the copy's
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    slot = Scaled{w, h, made, Book().Use()};
    Book().Scaled(bytes);
    return made;
}

void Texture::ReleaseAllFor(SDL_Renderer* renderer) { Book().ReleaseAllFor(renderer); }

// --- the book of pictures

void TextureBook::ReleaseAllFor(SDL_Renderer* renderer) {
    for (const Texture* t : live_)
        if (t->gpuOwner_ == renderer) t->DropGpu();
}

void TextureBook::MakeRoom(size_t bytes, size_t budget) {
    while (scaledBytes_ + bytes > budget) {
        const Texture* owner = nullptr;
        Texture::Scaled* oldest = nullptr;
        for (const Texture* t : live_)
            for (Texture::Scaled& s : t->scaled_)
                if (s.texture && (!oldest || s.lastUse < oldest->lastUse)) {
                    oldest = &s;
                    owner = t;
                }
        if (!oldest) return;
        owner->DropScaled(*oldest);
    }
}

}  // namespace engine
