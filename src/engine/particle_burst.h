#pragma once
// A burst of particles: on Play (or on enable when playOnEnable) it emits `count` particles from
// the node's origin with random directions, speeds, lifetimes, sizes and colours; they move in
// the node's local space under gravity, shrink from startSize to endSize and fade out over their
// lifetime. Random numbers come from engine::random so that a seeded run repeats exactly, or from
// the burst's own generator after SetSeed, so that a purely decorative burst leaves the game's
// shared random sequence (and with it every later deal or shuffle) as it was.
// Units are the node's local units: world units in the world, reference pixels under a canvas.
#include <cstdint>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "engine/drawable.h"
#include "engine/node.h"
#include "engine/resources.h"

namespace engine {

class ParticleBurst : public ComponentBase<ParticleBurst>, public Drawable {
public:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        float rotation = 0;      ///< degrees
        float angularSpeed = 0;  ///< degrees per second
        Color color;
    };

    int count = 30;
    float lifetimeMin = 0.6f, lifetimeMax = 1.2f;  ///< seconds
    float speedMin = 2.f, speedMax = 6.f;          ///< local units per second
    /// Emission cone: direction in degrees (0 = +x, 90 = up) and full spread in degrees.
    float direction = 90.f, spread = 360.f;
    float startSizeMin = 0.2f, startSizeMax = 0.4f;  ///< local units
    /// Size at the end of life as a factor of the start size.
    float endSizeFactor = 0.3f;
    /// Acceleration in local units per second squared (negative y falls).
    Vec2 gravity{0, -6.f};
    float angularSpeedMax = 0;  ///< degrees per second, random in [-max, max]
    /// Each particle takes a random colour between these two.
    Color colorA = Color::White();
    Color colorB = Color::White();
    bool playOnEnable = true;
    bool useUnscaledTime = false;

    void SetTexture(std::string_view path);
    void SetTexture(TextureHandle texture) { texture_ = std::move(texture); }

    void SetSortingLayer(std::string_view name);
    void SetSortingLayerIndex(int index) { layer_ = index; }
    int SortingLayer() const override { return layer_; }
    void SetSortingOrder(int order) { order_ = order; }
    int SortingOrder() const override { return order_; }

    /// Draws this burst's randomness from its own generator seeded with seed, not the shared one.
    void SetSeed(uint64_t seed) { ownRandom_.emplace(seed); }
    /// Emits a new burst (replacing the particles still alive).
    void Play();
    /// Removes every particle.
    void Stop() { particles_.clear(); }
    /// True while particles are alive.
    bool IsPlaying() const { return !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    /// Advances the particles by dt seconds.
    void Step(float dt);

    void OnEnable() override;
    void Update(float dt) override;
    void Draw(const DrawContext& ctx) const override;
    void AddLook(LookHash& hash) const override;

private:
    float Draw01();                    // [0, 1] from the own generator or the shared one
    float DrawRange(float lo, float hi);  // [lo, hi]

    TextureHandle texture_;
    std::optional<std::mt19937_64> ownRandom_;
    std::vector<Particle> particles_;
    int layer_ = 0;
    int order_ = 0;
};

}  // namespace engine
