#pragma once
// A picture: its pixels in memory (or read from its file when first drawn), the copy a renderer
// draws, and a few copies scaled to the sizes it is drawn at. Textures load into memory without
// a renderer; the renderer's copy is made lazily for the renderer that first draws them, so
// loading works headless and before a window.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
    /// The rectangle of the picture's pixels that holds every pixel not fully clear: outside it
    /// the picture shows nothing. The whole picture until its pixels are read; empty (w = 0)
    /// for a picture clear throughout.
    SDL_Rect VisibleRect() const { return visible_; }

    /// A GPU copy scaled to exactly w x h pixels, for software renderers, which copy an unscaled
    /// picture many times faster than a scaled one. A few sizes are kept per picture, and all
    /// copies together stay within kScaledBudgetBytes (the least recently used go first); a copy
    /// larger than kScaledMaxBytes is made only of a picture drawn smaller than it is, up to half
    /// the budget (nullptr: the caller copies scaled).
    SDL_Texture* ScaledForRenderer(SDL_Renderer* renderer, int w, int h) const;
    /// Bytes held by every scaled copy of every picture now (4 bytes a pixel).
    static size_t ScaledBytes();
    /// A picture read whole from a file now (a JPEG, a PNG whose header cannot be read lazily);
    /// nullptr with the decoder's complaint in error when the file is damaged.
    static std::shared_ptr<Texture> FromFile(const std::string& file, std::string name, std::string& error);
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
    mutable SDL_Rect visible_{0, 0, 1, 1};
    static constexpr int kScaledSlots = 4;
    mutable Scaled scaled_[kScaledSlots];
    mutable int nextScaled_ = 0;
    void DropGpu() const;
    // Whether the pixels just read are opaque throughout, and their opaque middle.
    void LearnOpacity() const;
    // Reads the pixels again from the file when they were let go; false when they cannot be.
    bool EnsurePixels() const;
    void DropScaled(Scaled& slot) const;
    friend class TextureBook;
};
using TextureHandle = std::shared_ptr<const Texture>;

}  // namespace engine
