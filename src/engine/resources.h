#pragma once
// Resources loaded by path without extension, relative to the asset folder:
// "Sprite/fruits/7" is assets/Sprite/fruits/7.png. Everything is cached by path; a missing
// resource is logged once and replaced by an empty placeholder (a 1x1 transparent texture, a
// clip that plays nothing), so a bad path never crashes the game. A damaged file (one its
// decoder refuses, or whose checksums do not match) is logged once too, in one line naming the
// file and what is wrong, and never read again; its placeholder stands in.
//
// The asset folder is the compile definition TILETRIO_ASSET_DIR, overridden by the environment
// variable TILETRIO_ASSETS. Textures load into memory without a renderer; the GPU copy is made
// lazily for the renderer that first draws them, so loading works headless and before a window.
#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;
struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

/// A picture: pixels in memory plus a per-renderer GPU copy made on first use.
class Texture {
    struct LazyTag {};

public:
    Texture(LazyTag, std::string file, std::string name, int width, int height);
    /// Takes ownership of surface (nullptr: an empty 1x1 transparent picture).
    explicit Texture(SDL_Surface* surface, std::string name = {}, bool placeholder = false);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Width in pixels.
    int Width() const { return width_; }
    /// Height in pixels.
    int Height() const { return height_; }
    /// The path it was loaded from (or a label for generated pictures).
    const std::string& Name() const { return name_; }
    /// True for the stand-in of a missing file.
    bool IsPlaceholder() const { return placeholder_; }
    /// A picture read from a PNG file when it is first drawn: its size comes from the file's
    /// header now, its pixels later. nullptr when the header cannot be read (read it whole then).
    static std::shared_ptr<Texture> FromPngFile(const std::string& file, std::string name);
    /// The pixels (RGBA32), read from the file on first use. A large picture read from a file lets
    /// its GPU copy hold its pixels alone: they are read again only if another renderer needs them.
    /// nullptr when the file can no longer be read.
    SDL_Surface* Surface() const;
    /// Names the file the picture was read from, so that its pixels may leave memory once the
    /// GPU copy holds them.
    void SetSourceFile(std::string file) { file_ = std::move(file); }
    /// Pictures larger than this (bytes of pixels) keep their pixels only in the GPU copy.
    static constexpr size_t kKeepPixelsMaxBytes = size_t(1) << 20;
    /// The GPU copy for a renderer, created on first call; nullptr when it cannot be made.
    SDL_Texture* ForRenderer(SDL_Renderer* renderer) const;
    /// True for a one-pixel picture: it shows one colour however it is stretched, so it is drawn
    /// as a filled rectangle of SolidColor (times the tint), never as a copy of the picture.
    bool IsSolid() const { return solid_; }
    /// The colour of a one-pixel picture (transparent for any other).
    SDL_Color SolidColor() const { return solidColor_; }
    /// A rectangle of the picture's pixels (x, y from its top left, w, h) that is fully opaque:
    /// what is drawn under it cannot show through. Found when the pixels are first read; empty
    /// (w = 0) for a picture with no such part, a small one, or one not read yet.
    SDL_Rect OpaqueCore() const { return opaqueCore_; }

    /// A GPU copy scaled to exactly w x h pixels, for software renderers, which copy an unscaled
    /// picture many times faster than a scaled one. A few sizes are kept per picture, and all
    /// copies together stay within kScaledBudgetBytes (the least recently used go first); a copy
    /// larger than kScaledMaxBytes is never made (nullptr: the caller copies scaled).
    SDL_Texture* ScaledForRenderer(SDL_Renderer* renderer, int w, int h) const;
    /// Bytes held by every scaled copy of every picture now (4 bytes a pixel).
    static size_t ScaledBytes();
    static constexpr size_t kScaledMaxBytes = size_t(1) << 20;     // 512 x 512
    static constexpr size_t kScaledBudgetBytes = size_t(8) << 20;

    /// True when every pixel is fully opaque; known once the pixels were read.
    bool IsOpaque() const { return opaque_; }
    /// Frees every GPU copy made for a renderer; the renderer calls this before it is destroyed.
    static void ReleaseAllFor(SDL_Renderer* renderer);

    /// Starts reading a picture's pixels from its file on a worker thread, so that they are in
    /// memory when it is first drawn; its first use waits for them. Does nothing for a picture
    /// whose pixels are in memory or that is not read from a file (nor in the browser).
    void ReadAhead() const;
    /// Called on the main thread with the file each time a picture's pixels are read from one
    /// (a read ahead counts when it starts); empty: no observer. Tests of what a frame reads.
    static void SetReadObserver(std::function<void(const std::string& file)> observer);

private:
    struct AheadRead;
    mutable std::unique_ptr<AheadRead> ahead_;  // the pixels being read on a worker thread
    mutable SDL_Surface* surface_ = nullptr;
    std::string name_;
    std::string file_;
    int width_ = 1, height_ = 1;
    bool placeholder_ = false;
    mutable bool unreadable_ = false;
    mutable SDL_Renderer* gpuOwner_ = nullptr;
    mutable SDL_Texture* gpu_ = nullptr;
    struct Scaled {
        int w = 0, h = 0;
        SDL_Texture* texture = nullptr;
        uint64_t lastUse = 0;
    };
    bool solid_ = false;
    mutable bool opaque_ = false;
    SDL_Color solidColor_{0, 0, 0, 0};
    mutable SDL_Rect opaqueCore_{0, 0, 0, 0};
    static constexpr int kScaledSlots = 4;
    mutable Scaled scaled_[kScaledSlots];
    mutable int nextScaled_ = 0;
    void DropGpu() const;
    // Whether the pixels just read are opaque throughout, and their opaque middle.
    void LearnOpacity() const;
    // Reads the pixels again from the file when they were let go; false when they cannot be.
    bool EnsurePixels() const;
    void DropScaled(Scaled& slot) const;
    // Frees the least recently used scaled copy of any picture; false when there is none.
    static bool DropOldestScaled();
};
using TextureHandle = std::shared_ptr<const Texture>;

/// A TrueType font at one point size (about the pixel height of its em square).
class Font {
public:
    Font(_TTF_Font* font, std::string name, int pointSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    /// The SDL_ttf font; nullptr for the stand-in of a missing font.
    _TTF_Font* Get() const { return font_; }
    const std::string& Name() const { return name_; }
    int PointSize() const { return pointSize_; }

private:
    _TTF_Font* font_ = nullptr;
    std::string name_;
    int pointSize_ = 0;
};
using FontHandle = std::shared_ptr<const Font>;

/// A short sound effect. The chunk is nullptr when the file is missing or no audio device was
/// open when it loaded; playing it then is silent.
class SoundClip {
public:
    SoundClip(Mix_Chunk* chunk, std::string name);
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;
    Mix_Chunk* Get() const { return chunk_; }
    /// The path it was requested by.
    const std::string& Name() const { return name_; }

private:
    Mix_Chunk* chunk_ = nullptr;
    std::string name_;
};
using SoundClipHandle = std::shared_ptr<const SoundClip>;

/// A streamed music track; nullptr inside when missing.
class MusicTrack {
public:
    MusicTrack(_Mix_Music* music, std::string name);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;
    _Mix_Music* Get() const { return music_; }
    const std::string& Name() const { return name_; }

private:
    _Mix_Music* music_ = nullptr;
    std::string name_;
};
using MusicTrackHandle = std::shared_ptr<const MusicTrack>;

/// The resource cache. One per app, reached through Resources().
class ResourceCache {
public:
    ResourceCache();
    ~ResourceCache();

    /// The asset folder (absolute, or relative to the working directory), without a trailing '/'.
    const std::string& AssetDir() const { return assetDir_; }
    /// Points the cache at another asset folder and forgets everything loaded.
    void SetAssetDir(std::string dir);
    /// Full file path of an asset path given with its extension; absolute paths are kept.
    std::string FullPath(std::string_view pathWithExtension) const;
    /// The first existing file for a path without extension among the given extensions
    /// (each with its dot; the bare path is tried first); nullopt when none exists.
    std::optional<std::string> FindFile(std::string_view path, std::initializer_list<std::string_view> extensions) const;

    /// A picture by path (".png", ".jpg"); a 1x1 transparent placeholder when missing.
    TextureHandle LoadTexture(std::string_view path);
    /// Loads the pictures of these paths that exist and starts reading their pixels on worker
    /// threads (Texture::ReadAhead): a window's first frame has them read while the window opens.
    /// A missing path is left for its first use to report.
    void ReadPicturesAhead(const std::vector<std::string>& paths);
    /// A font by path (".ttf", ".otf") and point size; when missing or damaged, the stand-in font
    /// (SetStandInFont), else a stand-in without glyphs.
    FontHandle LoadFont(std::string_view path, int pointSize);
    /// A text file by path (".json", ".txt", ".bytes", or exact); nullopt when missing.
    std::optional<std::string> LoadText(std::string_view path);
    /// A text file's bytes, shared and cached; nullptr when missing.
    std::shared_ptr<const std::string> LoadBytes(std::string_view path);
    /// A sound effect by path (".wav", ".ogg", ".mp3"); a silent clip when missing.
    SoundClipHandle LoadSound(std::string_view path);
    /// A music track by path (".ogg", ".mp3", ".wav"); a silent track when missing.
    MusicTrackHandle LoadMusic(std::string_view path);

    /// True when a resource of that path was asked for and not found (tests, diagnostics).
    bool WasMissing(std::string_view path) const;
    /// Says once, in one log line, that a file cannot be used as what it should be (kind:
    /// "picture", "font", "sound", "music", "text"), what is wrong with it and what stands in;
    /// the file is then not read again. Later reports of the same file say nothing.
    /// standIn says what takes the file's place (empty: the kind's placeholder).
    void ReportDamaged(std::string_view kind, const std::string& file, std::string_view what,
                       std::string_view standIn = {});
    /// A font (path without extension) that stands in for one that is damaged or missing, so
    /// that text stays readable; empty (the default): a stand-in without glyphs draws nothing.
    void SetStandInFont(std::string path) { standInFont_ = std::move(path); }
    /// True when the file was reported damaged.
    bool IsDamaged(std::string_view file) const;
    /// Forgets the pictures nothing but the cache holds (the last scene's, after a scene change),
    /// with their pixels and GPU copies; they are read again if asked for. Returns how many.
    int ReleaseUnusedTextures();
    /// Forgets every cached resource (handles held elsewhere stay valid). Call before the
    /// audio device and the renderer go away.
    void Clear();

private:
    // Says once that nothing of the path was found, or what stands in a file's place.
    void ReportMissing(std::string_view kind, std::string_view path, std::initializer_list<std::string_view> extensions,
                       std::string_view standIn = {});
    // Reports an Ogg file whose pages are damaged.
    void CheckOgg(const std::string& file, std::string_view kind);

    std::string assetDir_;
    std::string standInFont_;
    std::map<std::string, TextureHandle, std::less<>> textures_;
    std::map<std::string, FontHandle, std::less<>> fonts_;  // key "path@size"
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> texts_;
    std::map<std::string, SoundClipHandle, std::less<>> sounds_;
    std::map<std::string, MusicTrackHandle, std::less<>> music_;
    std::map<std::string, bool, std::less<>> missing_;
    std::map<std::string, bool, std::less<>> damaged_;  // by full file path
    std::map<std::string, bool, std::less<>> checked_;  // fonts whose tables were checked
};

/// The app's resource cache.
ResourceCache& Resources();

}  // namespace engine
