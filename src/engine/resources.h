#pragma once
// Resources loaded by path without extension, relative to the asset folder:
// "Sprite/fruits/7" is assets/Sprite/fruits/7.png. Everything is cached by path; a missing
// resource is logged once and replaced by an empty placeholder (a 1x1 transparent texture, a
// clip that plays nothing), so a bad path never crashes the game. A damaged file (one its
// decoder refuses, or whose checksums do not match) is logged once too, in one line naming the
// file and what is wrong, and never read again; its placeholder stands in.
//
// The asset folder is the compile definition TILETRIO_ASSET_DIR, overridden by the environment
// variable TILETRIO_ASSETS. Pictures are engine::Texture (texture.h).
#include <SDL.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/texture.h"
#include "engine/texture_book.h"

struct _TTF_Font;
struct Mix_Chunk;
struct _Mix_Music;

namespace engine {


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
    /// Every live picture and the budget of their scaled copies.
    TextureBook& Book() { return book_; }

private:
    // Says once that nothing of the path was found, or what stands in a file's place.
    void ReportMissing(std::string_view kind, std::string_view path, std::initializer_list<std::string_view> extensions,
                       std::string_view standIn = {});
    // Reports an Ogg file whose pages are damaged.
    void CheckOgg(const std::string& file, std::string_view kind);

    TextureBook book_;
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
