#pragma once
// The book of every live picture, kept by the resource cache: a renderer going away frees the
// copies made for it through it, and the pictures' scaled copies share one budget of bytes, the
// least recently used going first.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace engine {

class Texture;

class TextureBook {
public:
    TextureBook() = default;
    TextureBook(const TextureBook&) = delete;
    TextureBook& operator=(const TextureBook&) = delete;

    /// A picture is made, or goes.
    void Add(const Texture* texture) { live_.insert(texture); }
    void Remove(const Texture* texture) { live_.erase(texture); }
    /// Frees every copy made for a renderer (before the renderer is destroyed).
    void ReleaseAllFor(SDL_Renderer* renderer);

    /// Bytes held by every scaled copy now.
    size_t ScaledBytes() const { return scaledBytes_; }
    /// Makes room for a scaled copy of bytes within budget, dropping the least recently used.
    void MakeRoom(size_t bytes, size_t budget);
    /// A scaled copy of bytes was made, or dropped.
    void Scaled(size_t bytes) { scaledBytes_ += bytes; }
    void Unscaled(size_t bytes) { scaledBytes_ -= bytes; }
    /// The next moment of the use clock, for "least recently used".
    uint64_t Use() { return ++useClock_; }

private:
    std::unordered_set<const Texture*> live_;
    size_t scaledBytes_ = 0;
    uint64_t useClock_ = 0;
};

}  // namespace engine
