#include <algorithm>
#include "engine/resources.h"

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "engine/asset_integrity.h"
#include "engine/file_read.h"
#include "engine/log.h"
#include "engine/picture_read.h"

#ifndef TILETRIO_ASSET_DIR
#define TILETRIO_ASSET_DIR "assets"
#endif

namespace engine {
namespace {

// Every live texture, so that a renderer going away can free the GPU copies made for it. An
// intrusive list with a trivially destructible head: textures may outlive any static object.
struct TextureLink {
    const Texture* texture;
    TextureLink* prev;
    TextureLink* next;
};
TextureLink* gTextures = nullptr;

// The scaled copies of every picture: their bytes, and a use clock for the oldest-first rule.
size_t gScaledBytes = 0;
uint64_t gScaledClock = 0;

// The largest text asset (a level map, a layout) is far below this.
constexpr size_t kMaxTextBytes = 32u << 20;

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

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

// What stands in for a damaged file of a kind, for its log line.
std::string_view StandIn(std::string_view kind) {
    if (kind == "picture") return "it draws nothing";
    if (kind == "font") return "its text is not drawn";
    if (kind == "sound" || kind == "music") return "it stays silent";
    return "it is left unused";
}

bool EnsureTtfInit() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        log::Err("Resources", "font system failed to start: {}", TTF_GetError());
        return false;
    }
    return true;
}

}  // namespace

namespace {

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

}  // namespace

// --- Texture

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
    auto* link = new TextureLink{this, nullptr, gTextures};
    if (gTextures) gTextures->prev = link;
    gTextures = link;
}

Texture::Texture(LazyTag, std::string file, std::string name, int width, int height)
    : name_(std::move(name)), file_(std::move(file)), width_(width), height_(height) {
    auto* link = new TextureLink{this, nullptr, gTextures};
    if (gTextures) gTextures->prev = link;
    gTextures = link;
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
    for (TextureLink* l = gTextures; l; l = l->next) {
        if (l->texture != this) continue;
        if (l->prev) l->prev->next = l->next; else gTextures = l->next;
        if (l->next) l->next->prev = l->prev;
        delete l;
        break;
    }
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
        gScaledBytes -= size_t(slot.w) * size_t(slot.h) * 4;
    }
    slot = Scaled{};
}

bool Texture::DropOldestScaled() {
    const Texture* owner = nullptr;
    Scaled* oldest = nullptr;
    for (TextureLink* l = gTextures; l; l = l->next)
        for (Scaled& s : l->texture->scaled_)
            if (s.texture && (!oldest || s.lastUse < oldest->lastUse)) {
                oldest = &s;
                owner = l->texture;
            }
    if (!oldest) return false;
    owner->DropScaled(*oldest);
    return true;
}

size_t Texture::ScaledBytes() { return gScaledBytes; }

void Texture::LearnOpacity() const {
    // One pass for a picture opaque throughout (most backgrounds); the opaque middle otherwise.
    opaque_ = IsEveryPixelOpaque(surface_);
    const SDL_Rect whole{0, 0, width_, height_};
    const bool large = width_ >= kMinOpaqueCoreSide && height_ >= kMinOpaqueCoreSide;
    opaqueCore_ = !opaque_ ? FindOpaqueCore(surface_) : large ? whole : SDL_Rect{};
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
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return nullptr;
    if (w == width_ && h == height_) return ForRenderer(renderer);
    if (!ForRenderer(renderer)) return nullptr;
    for (Scaled& s : scaled_)
        if (s.texture && s.w == w && s.h == h) {
            s.lastUse = ++gScaledClock;
            return s.texture;
        }
    // Large pictures are copied scaled each time: a copy of a screen-sized picture would hold
    // megabytes for a few milliseconds saved.
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (bytes > kScaledMaxBytes) return nullptr;
    // A large picture whose pixels only its GPU copy holds is not read again for a copy.
    if (!surface_ && size_t(width_) * size_t(height_) * 4 > kKeepPixelsMaxBytes) return nullptr;
    if (!EnsurePixels()) return nullptr;
    Scaled& slot = scaled_[nextScaled_];
    nextScaled_ = (nextScaled_ + 1) % kScaledSlots;
    DropScaled(slot);
    while (gScaledBytes + bytes > kScaledBudgetBytes && DropOldestScaled()) {
    }
    SDL_Surface* tmp = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!tmp) return nullptr;
    SDL_Texture* made = nullptr;
    if (SDL_SoftStretchLinear(surface_, nullptr, tmp, nullptr) == 0) made = MakeTexture(renderer, tmp);
    SDL_FreeSurface(tmp);
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    slot = Scaled{w, h, made, ++gScaledClock};
    gScaledBytes += bytes;
    return made;
}

void Texture::ReleaseAllFor(SDL_Renderer* renderer) {
    for (TextureLink* l = gTextures; l; l = l->next)
        if (l->texture->gpuOwner_ == renderer) l->texture->DropGpu();
}

// --- Font, SoundClip, MusicTrack

Font::Font(_TTF_Font* font, std::string name, int pointSize) : font_(font), name_(std::move(name)), pointSize_(pointSize) {}
Font::~Font() {
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

SoundClip::SoundClip(Mix_Chunk* chunk, std::string name) : chunk_(chunk), name_(std::move(name)) {}
SoundClip::~SoundClip() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

MusicTrack::MusicTrack(_Mix_Music* music, std::string name) : music_(music), name_(std::move(name)) {}
MusicTrack::~MusicTrack() {
    if (music_) Mix_FreeMusic(music_);
}

// --- ResourceCache

ResourceCache::ResourceCache() {
    const char* env = std::getenv("TILETRIO_ASSETS");
    assetDir_ = (env && *env) ? env : TILETRIO_ASSET_DIR;
    while (assetDir_.size() > 1 && assetDir_.back() == '/') assetDir_.pop_back();
}

ResourceCache::~ResourceCache() = default;

void ResourceCache::SetAssetDir(std::string dir) {
    Clear();
    assetDir_ = std::move(dir);
    while (assetDir_.size() > 1 && assetDir_.back() == '/') assetDir_.pop_back();
}

std::string ResourceCache::FullPath(std::string_view pathWithExtension) const {
    if (!pathWithExtension.empty() && pathWithExtension.front() == '/') return std::string(pathWithExtension);
    std::string full = assetDir_;
    full += '/';
    full += pathWithExtension;
    return full;
}

std::optional<std::string> ResourceCache::FindFile(std::string_view path,
                                                    std::initializer_list<std::string_view> extensions) const {
    if (path.empty()) return std::nullopt;
    std::string base = FullPath(path);
    for (std::string_view ext : extensions) {
        std::string candidate = base;
        candidate += ext;
        if (FileExists(candidate)) return candidate;
    }
    if (FileExists(base)) return base;
    return std::nullopt;
}

void ResourceCache::ReportMissing(std::string_view kind, std::string_view path,
                                  std::initializer_list<std::string_view> extensions, std::string_view standIn) {
    auto it = missing_.find(path);
    if (it != missing_.end()) return;
    missing_.emplace(std::string(path), true);
    // Something in the file's place that is no file (a folder, a FIFO) is a damage, said as one.
    const std::string base = FullPath(path);
    for (std::string_view ext : extensions) {
        const std::string candidate = base + std::string(ext);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) != 0) continue;
        ReportDamaged(kind == "texture" ? "picture" : kind, candidate,
                      S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file", standIn);
        return;
    }
    if (kind == "text")
        log::Err("Resources", "missing text '{}' (looked in {})", path, assetDir_);
    else
        log::Err("Resources", "missing {} '{}' (looked in {}); {}", kind, path, assetDir_,
                 standIn.empty() ? "using an empty stand-in" : standIn);
}

bool ResourceCache::WasMissing(std::string_view path) const { return missing_.find(path) != missing_.end(); }

void ResourceCache::ReportDamaged(std::string_view kind, const std::string& file, std::string_view what,
                                  std::string_view standIn) {
    if (!damaged_.emplace(file, true).second) return;
    log::Err("Resources", "damaged {} '{}': {}; {}", kind, file, what.empty() ? "unreadable" : what,
             standIn.empty() ? StandIn(kind) : standIn);
}

bool ResourceCache::IsDamaged(std::string_view file) const { return damaged_.find(file) != damaged_.end(); }

void ResourceCache::CheckOgg(const std::string& file, std::string_view kind) {
    if (IsDamaged(file) || file.size() < 4 || SDL_strcasecmp(file.c_str() + file.size() - 4, ".ogg") != 0) return;
    if (std::string wrong = CheckOggFile(file); !wrong.empty()) ReportDamaged(kind, file, wrong);
}

int ResourceCache::ReleaseUnusedTextures() {
    int released = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.use_count() == 1) {
            it = textures_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

TextureHandle ResourceCache::LoadTexture(std::string_view path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    TextureHandle result;
    const auto file = FindFile(path, {".png", ".jpg", ".jpeg"});
    if (file && !IsDamaged(*file)) {
        // Pictures are read when first drawn: a screen built but never shown (headless, or
        // before the splash is up) costs its files' headers only.
        if (auto lazy = Texture::FromPngFile(*file, std::string(path))) {
            textures_.emplace(std::string(path), lazy);
            return lazy;
        }
        EnsureImageInit();
        NotifyRead(*file);
        std::string error;
        if (SDL_Surface* s = ReadPictureRgba(*file, error)) {
            auto made = std::make_shared<Texture>(s, std::string(path));
            made->SetSourceFile(*file);
            result = std::move(made);
        } else {
            ReportDamaged("picture", *file, error);
        }
    }
    if (!result) {
        if (!file) ReportMissing("texture", path, {".png", ".jpg", ".jpeg"});
        result = std::make_shared<Texture>(nullptr, std::string(path), true);
    }
    textures_.emplace(std::string(path), result);
    return result;
}

void ResourceCache::ReadPicturesAhead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (FindFile(path, {".png", ".jpg", ".jpeg"})) LoadTexture(path)->ReadAhead();
}

FontHandle ResourceCache::LoadFont(std::string_view path, int pointSize) {
    if (pointSize <= 0) pointSize = 1;
    std::string key = std::string(path) + "@" + std::to_string(pointSize);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    _TTF_Font* font = nullptr;
    const auto file = FindFile(path, {".ttf", ".otf"});
    const bool standIn = !standInFont_.empty() && path != standInFont_;
    const std::string drawnIn = standIn ? "its text is drawn in " + standInFont_ : std::string();
    // A damaged font is said once, not once for every size asked of it.
    if (file && !IsDamaged(*file) && EnsureTtfInit()) {
        // FreeType opens a font whose glyphs are damaged; its tables' checksums tell, once.
        if (!checked_.count(*file)) {
            if (std::string wrong = CheckFontFile(*file); !wrong.empty()) ReportDamaged("font", *file, wrong, drawnIn);
            checked_.emplace(*file, true);
        }
        font = IsDamaged(*file) ? nullptr : TTF_OpenFont(file->c_str(), pointSize);
        if (!font) ReportDamaged("font", *file, TTF_GetError(), drawnIn);
    }
    if (!file) ReportMissing("font", path, {".ttf", ".otf"}, drawnIn);
    if (!font && standIn) {
        // The text stays readable in the stand-in face.
        FontHandle other = LoadFont(standInFont_, pointSize);
        fonts_.emplace(std::move(key), other);
        return other;
    }
    auto result = std::make_shared<Font>(font, std::string(path), pointSize);
    fonts_.emplace(std::move(key), result);
    return result;
}

std::shared_ptr<const std::string> ResourceCache::LoadBytes(std::string_view path) {
    if (auto it = texts_.find(path); it != texts_.end()) return it->second;
    std::shared_ptr<const std::string> result;
    if (auto file = FindFile(path, {".json", ".txt", ".bytes"})) {
        std::string bytes;
        const FileReadResult read = ReadRegularFile(*file, kMaxTextBytes, bytes);
        if (read.Ok()) result = std::make_shared<const std::string>(std::move(bytes));
        else ReportDamaged("text", *file, read.error);
    } else {
        ReportMissing("text", path, {".json", ".txt", ".bytes"});
    }
    // Missing files are cached too, so asking again neither searches nor logs.
    texts_.emplace(std::string(path), result);
    return result;
}

std::optional<std::string> ResourceCache::LoadText(std::string_view path) {
    auto bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    return *bytes;
}

SoundClipHandle ResourceCache::LoadSound(std::string_view path) {
    if (auto it = sounds_.find(path); it != sounds_.end()) return it->second;
    auto file = FindFile(path, {".wav", ".ogg", ".mp3"});
    if (!file) {
        ReportMissing("sound", path, {".wav", ".ogg", ".mp3"});
        auto silent = std::make_shared<SoundClip>(nullptr, std::string(path));
        sounds_.emplace(std::string(path), silent);
        return silent;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&freq, &format, &channels) == 0) {
        // No audio device: the clip plays silently. It is not cached, so that it loads for real
        // once a device is open.
        return std::make_shared<SoundClip>(nullptr, std::string(path));
    }
    CheckOgg(*file, "sound");
    Mix_Chunk* chunk = IsDamaged(*file) ? nullptr : Mix_LoadWAV(file->c_str());
    if (!chunk) ReportDamaged("sound", *file, Mix_GetError());
    auto clip = std::make_shared<SoundClip>(chunk, std::string(path));
    sounds_.emplace(std::string(path), clip);
    return clip;
}

MusicTrackHandle ResourceCache::LoadMusic(std::string_view path) {
    if (auto it = music_.find(path); it != music_.end()) return it->second;
    auto file = FindFile(path, {".ogg", ".mp3", ".wav"});
    if (!file) {
        ReportMissing("music", path, {".ogg", ".mp3", ".wav"});
        auto silent = std::make_shared<MusicTrack>(nullptr, std::string(path));
        music_.emplace(std::string(path), silent);
        return silent;
    }
    if (Mix_QuerySpec(nullptr, nullptr, nullptr) == 0) return std::make_shared<MusicTrack>(nullptr, std::string(path));
    // A track streams: the damage would only be met while it plays.
    CheckOgg(*file, "music");
    _Mix_Music* m = IsDamaged(*file) ? nullptr : Mix_LoadMUS(file->c_str());
    if (!m) ReportDamaged("music", *file, Mix_GetError());
    auto track = std::make_shared<MusicTrack>(m, std::string(path));
    music_.emplace(std::string(path), track);
    return track;
}

void ResourceCache::Clear() {
    textures_.clear();
    fonts_.clear();
    texts_.clear();
    sounds_.clear();
    music_.clear();
    missing_.clear();
    damaged_.clear();
    checked_.clear();
}

ResourceCache& Resources() {
    static ResourceCache& cache = *new ResourceCache;  // outlives every node holding a texture
    return cache;
}

}  // namespace engine
