/*
 * Turns asset paths into shared handles. A loader looks in its own map first, then has FindFile
 * pick a file, opens it, and caches the outcome, placeholders included, so a repeated request
 * costs one map lookup. Failures go into two ledgers, missing_ by requested path and damaged_ by
 * full file path, which keep each log line to one appearance and keep refused files from being
 * decoded again. Sounds and music also depend on an open mixer: without one they come back silent
 * and uncached. Clear empties maps and ledgers together.
 */
#include "engine/resources.h"

#include <algorithm>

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

// The largest text asset (a level map, a layout) is far below this.
constexpr size_t kMaxTextBytes = 32u << 20;

bool FileExists(const std::string& path) {
    // stat follows links, so a link to a regular file counts. A folder or FIFO does not, which
    // leaves it for ReportMissing to name.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// What stands in for a damaged file of a kind, for its log line.
std::string_view StandIn(std::string_view kind) {
    if (kind == "picture") return "it draws nothing";
    if (kind == "font") return "its text is not drawn";
    if (kind == "sound" || kind == "music") return "it stays silent";
    return "it is left unused";
}

// Starts SDL_ttf when the first font needs it. A failed start is not remembered, so the next call
// tries again and logs again.
bool EnsureTtfInit() {
    if (TTF_WasInit()) return true;
    if (TTF_Init() != 0) {
        log::Err("Resources", "font system failed to start: {}", TTF_GetError());
        return false;
    }
    return true;
}

}  // namespace

// --- Font, SoundClip, MusicTrack

Font::Font(_TTF_Font* font, std::string name, int pointSize) : font_(font), name_(std::move(name)), pointSize_(pointSize) {}
Font::~Font() {
    // A handle may outlive TTF_Quit, and a font must not be closed once SDL_ttf has shut down,
    // hence the second test.
    if (font_ && TTF_WasInit()) TTF_CloseFont(font_);
}

SoundClip::SoundClip(Mix_Chunk* chunk, std::string name) : chunk_(chunk), name_(std::move(name)) {}
// Mix_FreeChunk halts the channels still playing the chunk, so whoever plays a clip has to keep
// its handle until the sound ends.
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
    // An empty variable counts as unset. Trailing slashes are then cut, "assets//" to "assets",
    // but a lone "/" survives as the root folder.
    assetDir_ = (env && *env) ? env : TILETRIO_ASSET_DIR;
    while (assetDir_.size() > 1 && assetDir_.back() == '/') assetDir_.pop_back();
}

ResourceCache::~ResourceCache() = default;

// The maps are keyed by the requested path, not the folder, so without clearing first the same key
// would go on returning the old folder's content.
void ResourceCache::SetAssetDir(std::string dir) {
    Clear();
    assetDir_ = std::move(dir);
    while (assetDir_.size() > 1 && assetDir_.back() == '/') assetDir_.pop_back();
}

// With the folder "assets", "Sprite/a.png" gives "assets/Sprite/a.png", while "/tmp/a.png" comes
// back as it is.
std::string ResourceCache::FullPath(std::string_view pathWithExtension) const {
    if (!pathWithExtension.empty() && pathWithExtension.front() == '/') return std::string(pathWithExtension);
    std::string full = assetDir_;
    full += '/';
    full += pathWithExtension;
    return full;
}

// Extensions are tried in the caller's order and the bare path last: for a picture
// "Sprite/fruits/7" that means 7.png, 7.jpg, 7.jpeg, then 7 itself. The last step is what lets a
// caller pass a path that already has its extension.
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

// Expects that FindFile has just failed with the same extensions. The path is entered in missing_
// before anything is logged, whatever the kind, so a second request for it says nothing.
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
        // Whatever exists here cannot be a regular file, since FindFile would have returned it.
        if (::stat(candidate.c_str(), &st) != 0) continue;
        // "texture" becomes "picture" because StandIn knows only that word; otherwise the line
        // would end in "it is left unused".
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

// Stays true until Clear, even if the file appears later, and is also true when a folder or FIFO
// sat in the file's place.
bool ResourceCache::WasMissing(std::string_view path) const { return missing_.find(path) != missing_.end(); }

void ResourceCache::ReportDamaged(std::string_view kind, const std::string& file, std::string_view what,
                                  std::string_view standIn) {
    // One emplace both tests and marks: it fails for a file already listed, so the first reason
    // given is the one logged.
    if (!damaged_.emplace(file, true).second) return;
    log::Err("Resources", "damaged {} '{}': {}; {}", kind, file, what.empty() ? "unreadable" : what,
             standIn.empty() ? StandIn(kind) : standIn);
}

bool ResourceCache::IsDamaged(std::string_view file) const { return damaged_.find(file) != damaged_.end(); }

// Returns nothing; callers learn the verdict by asking IsDamaged right after. The size test keeps
// the subtraction in range for names shorter than ".ogg", and the comparison ignores case, so
// "A.OGG" is checked too.
void ResourceCache::CheckOgg(const std::string& file, std::string_view kind) {
    if (IsDamaged(file) || file.size() < 4 || SDL_strcasecmp(file.c_str() + file.size() - 4, ".ogg") != 0) return;
    if (std::string wrong = CheckOggFile(file); !wrong.empty()) ReportDamaged(kind, file, wrong);
}

int ResourceCache::ReleaseUnusedTextures() {
    int released = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means the map's own handle is the last one. Placeholders go as well, but
        // missing_ and damaged_ keep their entries, so asking again does not log again.
        if (it->second.use_count() == 1) {
            it = textures_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

// Falls through three stages: a lazy picture, a full decode if that is refused, then a
// placeholder. A damaged file skips both reads and goes straight to the placeholder.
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
        std::string error;
        result = Texture::FromFile(*file, std::string(path), error);
        if (!result) ReportDamaged("picture", *file, error);
    }
    if (!result) {
        // With a file found, the damage has already been reported, so only a failed search is
        // reported here.
        if (!file) ReportMissing("texture", path, {".png", ".jpg", ".jpeg"});
        result = std::make_shared<Texture>(nullptr, std::string(path), true);
    }
    textures_.emplace(std::string(path), result);
    return result;
}

// FindFile goes first because LoadTexture would log a missing path and cache its placeholder.
void ResourceCache::ReadPicturesAhead(const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (FindFile(path, {".png", ".jpg", ".jpeg"})) LoadTexture(path)->ReadAhead();
}

FontHandle ResourceCache::LoadFont(std::string_view path, int pointSize) {
    if (pointSize <= 0) pointSize = 1;
    // Each size is an entry of its own: "Fonts/a" at 24 is "Fonts/a@24". Sizes of 0 and -5 both
    // become 1 and share "Fonts/a@1".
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
        // After a failed checksum this call is silent, because the file is already in damaged_; it
        // speaks only when TTF_OpenFont refuses the font.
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

// Copies the whole text on each call; LoadBytes shares the cached string instead.
std::optional<std::string> ResourceCache::LoadText(std::string_view path) {
    auto bytes = LoadBytes(path);
    if (!bytes) return std::nullopt;
    return *bytes;
}

SoundClipHandle ResourceCache::LoadSound(std::string_view path) {
    if (auto it = sounds_.find(path); it != sounds_.end()) return it->second;
    auto file = FindFile(path, {".wav", ".ogg", ".mp3"});
    // Tested before the audio device, so a missing file is reported even when no sound can play.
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
    // For a file CheckOgg has just reported this is silent, so an SDL_mixer error left from some
    // other call is not logged against it.
    if (!chunk) ReportDamaged("sound", *file, Mix_GetError());
    auto clip = std::make_shared<SoundClip>(chunk, std::string(path));
    sounds_.emplace(std::string(path), clip);
    return clip;
}

MusicTrackHandle ResourceCache::LoadMusic(std::string_view path) {
    if (auto it = music_.find(path); it != music_.end()) return it->second;
    // Ogg comes first here but WAV in LoadSound, so a path that has both yields different files
    // from the two loaders.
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
    // Never deleted, so no destructor frees the cached handles at exit; Clear has to do that while
    // SDL is still running.
    static ResourceCache& cache = *new ResourceCache;  // outlives every node holding a texture
    return cache;
}

}  // namespace engine
