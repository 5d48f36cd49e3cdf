/*
 * Simulates short-lived particles on the CPU and submits them as one batch of textured quads.
 * Update runs emission, motion and expiry, then stores the world bounds that are reported until
 * the next step. The flags playing_ and stopped_ give three states: idle, emitting, and stopped
 * but waiting for the last particles to die. Local-space particles stay in node coordinates until
 * drawn; world-space ones are converted once, at spawn.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"

namespace eng {
namespace {
// A soft round dot, the picture of particles without a sprite (one per device).
Texture* SoftDot() {
    // Kept between calls and rebuilt when the current device is not the one it was made on; the
    // weak pointer does not keep an old device alive.
    static std::shared_ptr<Texture> dot;
    static std::weak_ptr<GfxDevice> made;
    auto device = CurrentDevice();
    if (!dot || made.lock() != device) {
        constexpr int n = 32;
        std::vector<uint8_t> px(n * n * 4);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = Clamp01(1 - d);
                // Smooths the fade at the rim and the middle. Half-way out a stays 0.5, giving
                // alpha 128; in the corners d is above 1 and alpha is 0.
                a = a * a * (3 - 2 * a);
                uint8_t* p = &px[size_t(y * n + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = uint8_t(std::lround(a * 255));
            }
        dot = Texture::Create(n, n, TextureFormat::RGBA8, px.data(), "ParticleDot");
        made = device;
    }
    return dot.get();
}

float Dt() {
    Engine* e = Engine::Current();
    return e ? e->GetClock().DeltaTime() : 0;
}
}  // namespace

void ParticleSystem::Start() {
    if (settings.playOnAwake) Play(false);
}

void ParticleSystem::Play(bool withChildren) {
    // A system that is already emitting keeps its place in the cycle. An idle or stopping one
    // begins a new cycle, and particles still alive stay.
    if (!playing_ || stopped_) {
        if (stopped_ || !playing_) {
            time_ = 0;
            nextBurst_ = 0;
            emitCarry_ = 0;
        }
        playing_ = true;
        stopped_ = false;
    }
    // The search spans the whole subtree, so each system found is told not to search again.
    if (withChildren)
        for (auto* p : node().GetComponentsInChildren<ParticleSystem>(true))
            if (p != this) p->Play(false);
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    // Only ends emission: Simulate goes on moving the live particles and clears playing_ once none
    // are left.
    if (playing_) stopped_ = true;
    if (behavior == StopBehavior::StopEmittingAndClear) {
        particles_.clear();
        playing_ = false;
        stopped_ = false;
        bounds_ = {};
    }
    if (withChildren)
        for (auto* p : node().GetComponentsInChildren<ParticleSystem>(true))
            if (p != this) p->Stop(false, behavior);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    bounds_ = {};
    if (withChildren)
        for (auto* p : node().GetComponentsInChildren<ParticleSystem>(true))
            if (p != this) p->Clear(false);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if ((playing_ && !stopped_) || !particles_.empty()) return true;
    if (withChildren)
        for (auto* p : node().GetComponentsInChildren<ParticleSystem>(true))
            if (p != this && p->IsAlive(false)) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::SpawnOne() {
    // A full system drops the new particle instead of replacing an old one.
    if (int(particles_.size()) >= std::max(settings.maxParticles, 0)) return;
    auto& rnd = Random::Looks();
    Particle p;
    switch (settings.shape) {
        case Shape::Point:
            break;
        case Shape::Circle: {
            // The square root spreads points evenly over the disc: a quarter of its area lies
            // within half the radius, and a random 0.25 gives just that half.
            float a = rnd.Range(0, 2 * kPi), r = settings.shapeSize.x * std::sqrt(rnd.Value01());
            p.position = {std::cos(a) * r, std::sin(a) * r};
            break;
        }
        case Shape::Box:
            p.position = {rnd.Range(-0.5f, 0.5f) * settings.shapeSize.x,
                          rnd.Range(-0.5f, 0.5f) * settings.shapeSize.y};
            break;
        case Shape::Edge:
            p.position = {rnd.Range(-0.5f, 0.5f) * settings.shapeSize.x, 0};
            break;
    }
    float dir = (settings.directionDeg + rnd.Range(-0.5f, 0.5f) * settings.spreadDeg) * kDeg2Rad;
    float speed = rnd.Range(settings.speedMin, settings.speedMax);
    p.velocity = {std::cos(dir) * speed, std::sin(dir) * speed};
    if (settings.space == Space::World) {
        Affine2 m = node().LocalToWorld();
        p.position = m.Apply(p.position);
        // Normalising after the transform keeps the node's rotation but not its scale, so the
        // speed stays as picked.
        p.velocity = m.ApplyVector(p.velocity.Normalized()).Normalized() * speed;
    }
    // Draw divides age by lifetime, so it must not be zero.
    p.lifetime = std::max(rnd.Range(settings.lifetimeMin, settings.lifetimeMax), 1e-3f);
    p.size = rnd.Range(settings.sizeStartMin, settings.sizeStartMax);
    particles_.push_back(p);
}

void ParticleSystem::Update() {
    Simulate(Dt());
}

void ParticleSystem::Simulate(float dt) {
    if (playing_ && !stopped_) {
        time_ += dt;
        // Fractions carry over between steps: at rate 10 and 0.04 s, each step adds 0.4, so the
        // third reaches 1.2, spawns one and keeps 0.2.
        emitCarry_ += std::max(settings.rate, 0.0f) * dt;
        while (emitCarry_ >= 1) {
            SpawnOne();
            emitCarry_ -= 1;
        }
        // Bursts must be listed by rising time, as the loop stops at the first one not yet due. It
        // runs before the wrap below, or bursts near the end of a cycle would be lost.
        while (nextBurst_ < settings.bursts.size() && settings.bursts[nextBurst_].time <= time_)
            Emit(settings.bursts[nextBurst_++].count);
        if (time_ >= settings.duration) {
            if (settings.loop && settings.duration > 0) {
                // Keeps the overshoot: 1.25 with a duration of 1 goes on from 0.25.
                time_ = std::fmod(time_, settings.duration);
                nextBurst_ = 0;
            } else {
                stopped_ = true;
            }
        }
    }
    Vec2 g = settings.gravity;
    // Gravity is set in world space, but local particles move along the node's axes.
    if (settings.space == Space::Local) g = node().WorldToLocal().ApplyVector(g);
    // Floored at 0 so strong drag or a long step halts particles instead of reversing them.
    float keep = std::max(0.0f, 1 - settings.drag * dt);
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = (p.velocity + g * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (stopped_ && particles_.empty()) {
        playing_ = false;
        stopped_ = false;
    }
    if (particles_.empty()) {
        bounds_ = {};
        return;
    }
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    float maxSize = 0;
    for (auto& p : particles_) {
        x0 = std::min(x0, p.position.x);
        x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y);
        y1 = std::max(y1, p.position.y);
        maxSize = std::max(maxSize, std::max(p.size, settings.sizeEnd));
    }
    // Quads reach half their size from the centre, so a margin of the largest full size covers
    // them.
    Rect r{x0 - maxSize, y0 - maxSize, x1 - x0 + 2 * maxSize, y1 - y0 + 2 * maxSize};
    if (settings.space == Space::Local) {
        Affine2 m = node().LocalToWorld();
        // The node may be rotated, so all four corners are needed to find the upright box around
        // them.
        Vec2 c[4] = {m.Apply({r.x, r.y}), m.Apply({r.x, r.yMax()}), m.Apply({r.xMax(), r.yMax()}),
                     m.Apply({r.xMax(), r.y})};
        x0 = x1 = c[0].x;
        y0 = y1 = c[0].y;
        for (auto& q : c) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        r = {x0, y0, x1 - x0, y1 - y0};
    }
    bounds_ = r;
}

Rect ParticleSystem::WorldBounds() const {
    return bounds_;
}

void ParticleSystem::Draw(DrawList& list, const Camera&) {
    if (particles_.empty()) return;
    Texture* tex = sprite ? sprite->GetTexture().get() : SoftDot();
    if (!tex || tex->IsReleased()) return;
    Rect uv = sprite ? sprite->UvRect() : Rect{0, 0, 1, 1};
    vertices_.clear();
    vertices_.reserve(particles_.size() * 4);
    for (auto& p : particles_) {
        float t = Clamp01(p.age / p.lifetime);
        float size = settings.sizeEnd >= 0 ? Lerp(p.size, settings.sizeEnd, t) : p.size;
        float h = size * 0.5f;
        uint32_t c = PackColor(Color::Lerp(settings.colorStart, settings.colorEnd, t));
        Vec2 q = p.position;
        vertices_.push_back({{q.x - h, q.y - h, 0}, {uv.x, uv.y}, c});
        vertices_.push_back({{q.x - h, q.y + h, 0}, {uv.x, uv.yMax()}, c});
        vertices_.push_back({{q.x + h, q.y + h, 0}, {uv.xMax(), uv.yMax()}, c});
        vertices_.push_back({{q.x + h, q.y - h, 0}, {uv.xMax(), uv.y}, c});
    }
    // World-space positions took the node's transform at spawn and must not get it twice.
    Affine2 local = settings.space == Space::Local ? node().LocalToWorld() : Affine2{};
    DrawItem item;
    item.material = DrawMaterial();
    item.properties = DrawProperties();
    item.texture = tex;
    item.vertices = vertices_.data();
    item.vertexCount = uint32_t(vertices_.size());
    item.transform = settings.space == Space::Local ? &local : nullptr;
    item.z = node().Position().z;
    item.label = node().Name().c_str();
    list.Add(item);
}

}  // namespace eng
