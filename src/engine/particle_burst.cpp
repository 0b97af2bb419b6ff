/*
 * Simulates and draws a short-lived set of quads. Play fills particles_, Step moves and ages them
 * and drops the expired, and Draw turns the survivors into vertices without changing them.
 * Enabling the component can start a burst, and Update passes Step either its own dt or the
 * unscaled clock. AddLook hashes particle state that Draw reads, so a new input to Draw needs
 * adding there too.
 */
#include "engine/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/app_time.h"
#include "engine/random.h"
#include "engine/sorting_layers.h"

namespace engine {

void ParticleBurst::SetTexture(std::string_view path) {
    if (path.empty()) texture_.reset();
    else texture_ = Resources().LoadTexture(path);
}

void ParticleBurst::SetSortingLayer(std::string_view name) { layer_ = SortingLayerIndex(name); }

float ParticleBurst::Draw01() {
    if (!ownRandom_) return random::Value();
    // The largest draws round to exactly 1, so the upper end can be reached.
    return float(double((*ownRandom_)()) / double(std::mt19937_64::max()));
}

float ParticleBurst::DrawRange(float lo, float hi) {
    if (!ownRandom_) return random::Range(lo, hi);
    // With lo -180, hi 180 and a draw of 0.75 this gives -180 + 360 * 0.75 = 90.
    return lo + (hi - lo) * Draw01();
}

void ParticleBurst::Play() {
    particles_.clear();
    const int n = std::max(0, count);
    particles_.reserve(size_t(n));
    constexpr float kDeg = std::numbers::pi_v<float> / 180.f;
    for (int i = 0; i < n; ++i) {
        Particle p;
        // The order of the draws in this loop is part of a seeded burst's result: swapping two of
        // them changes every particle.
        const float angle = (direction + DrawRange(-spread * 0.5f, spread * 0.5f)) * kDeg;
        const float speed = DrawRange(speedMin, speedMax);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // The floor keeps lifetime above zero, since Draw divides by it.
        p.lifetime = std::max(0.01f, DrawRange(lifetimeMin, lifetimeMax));
        p.startSize = DrawRange(startSizeMin, startSizeMax);
        // Without spin neither this draw nor the next is made, so turning spin on shifts the
        // random numbers that follow.
        p.angularSpeed = angularSpeedMax > 0 ? DrawRange(-angularSpeedMax, angularSpeedMax) : 0;
        p.rotation = angularSpeedMax > 0 ? DrawRange(0.f, 360.f) : 0;
        p.color = Lerp(colorA, colorB, Draw01());
        particles_.push_back(p);
    }
}

void ParticleBurst::Step(float dt) {
    if (dt <= 0) return;
    for (Particle& p : particles_) {
        p.age += dt;
        // Velocity changes before position, so gravity acts within the same step: from rest, -6
        // over 0.1 s gives -0.6 and a move of -0.06.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularSpeed * dt;
    }
    // Dead particles go; the vector keeps its capacity for the next burst.
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
}

void ParticleBurst::OnEnable() {
    if (playOnEnable) Play();
}

void ParticleBurst::Update(float dt) { Step(useUnscaledTime ? app_time::UnscaledDeltaTime() : dt); }

void ParticleBurst::Draw(const DrawContext& ctx) const {
    if (particles_.empty()) return;
    SDL_Texture* tex = texture_ ? texture_->ForRenderer(ctx.sdl) : nullptr;
    // A texture that is set but unavailable for this renderer draws nothing; with none set, null
    // goes on to FlushGeometry.
    if (texture_ && !tex) return;
    auto& v = *ctx.vertices;
    auto& idx = *ctx.indices;
    constexpr float kDeg = std::numbers::pi_v<float> / 180.f;
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
        // Halfway through life with endSizeFactor 0.3 the factor is 0.65, so a startSize of 0.4
        // gives a half side of 0.13.
        const float half = 0.5f * p.startSize * Lerp(1.f, endSizeFactor, t);
        const SDL_Color col = ToSdlColor(p.color, 1.f - t);
        if (col.a == 0 || half <= 0) continue;
        const float cs = std::cos(p.rotation * kDeg), sn = std::sin(p.rotation * kDeg);
        const Vec2 local[4] = {{-half, half}, {half, half}, {half, -half}, {-half, -half}};
        static constexpr SDL_FPoint uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        // Indices count from the start of the shared buffer: with 8 vertices present the quad uses
        // 8, 9, 10 and 8, 10, 11.
        const int base = int(v.size());
        for (int k = 0; k < 4; ++k) {
            const Vec2 q{p.position.x + local[k].x * cs - local[k].y * sn, p.position.y + local[k].x * sn + local[k].y * cs};
            const Vec2 s = Apply(ctx.toScreen, q);
            v.push_back(SDL_Vertex{{s.x, s.y}, col, uvs[k]});
        }
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    FlushGeometry(ctx, tex);
}

void ParticleBurst::AddLook(LookHash& hash) const {
    // Everything Draw reads: a burst held still (a paused game) may change any of them alone.
    hash.Add(texture_.get());
    hash.Add(endSizeFactor);
    hash.Add(particles_.size());
    for (const Particle& p : particles_) {
        hash.Add(p.position);
        hash.Add(p.age);
        hash.Add(p.lifetime);
        hash.Add(p.startSize);
        hash.Add(p.rotation);
        hash.Add(p.color);
    }
}

}  // namespace engine
