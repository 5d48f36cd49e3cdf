#pragma once
// A small particle effect: emits sprites over a duration (a rate and bursts), each with a
// lifetime, a start speed in a cone, gravity, and size and colour moving from start to end
// values over its life. Enough for bubbles rising in a glass and splashes over the liquid.
// Randomness comes from the looks stream, never the gameplay one.
#include <memory>
#include <vector>

#include "engine/render/RendererComponent.h"
#include "engine/render/Sprite.h"

namespace eng {

class ParticleSystem : public RendererComponent {
public:
    enum class StopBehavior { StopEmitting, StopEmittingAndClear };
    enum class Space { Local, World };
    enum class Shape { Point, Circle, Box, Edge };

    struct Burst {
        float time = 0;  // seconds into the cycle
        int count = 10;
    };
    struct Settings {
        float duration = 1;
        bool loop = true;
        bool playOnAwake = true;
        int maxParticles = 200;
        float rate = 10;  // per second
        std::vector<Burst> bursts;
        float lifetimeMin = 1, lifetimeMax = 1;
        float speedMin = 1, speedMax = 1;
        float directionDeg = 90;  // emission direction (90: up), in the node's space
        float spreadDeg = 0;      // full cone angle around it
        float sizeStartMin = 0.1f, sizeStartMax = 0.1f;
        float sizeEnd = -1;  // <0: keep the start size
        Color colorStart = Color::White();
        Color colorEnd = Color::White();
        Vec2 gravity{0, 0};  // units / s², in world space
        float drag = 0;      // fraction of speed lost per second
        Shape shape = Shape::Point;
        Vec2 shapeSize{0, 0};  // circle: radius in x; box and edge: width, height
        Space space = Space::World;
    };

    ParticleSystem() = default;
    explicit ParticleSystem(Settings s) : settings(std::move(s)) {}

    Settings settings;
    // The particle picture (null: a soft white dot).
    std::shared_ptr<Sprite> sprite;

    // Starts (or resumes) emitting; with children, every particle system below too.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Clear(bool withChildren = true);
    // Emits `count` particles now.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return playing_ && !stopped_; }
    // Emitting or with live particles; with children, true if any below is.
    bool IsAlive(bool withChildren = true) const;
    int ParticleCount() const { return int(particles_.size()); }
    // Seconds into the current cycle.
    float Time() const { return time_; }

    Rect WorldBounds() const override;
    void Draw(DrawList& list, const Camera& camera) override;

protected:
    void Start() override;
    void Update() override;

private:
    struct Particle {
        Vec2 position, velocity;
        float age = 0, lifetime = 1, size = 0.1f;
    };
    void Simulate(float dt);
    void SpawnOne();
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    float time_ = 0;
    float emitCarry_ = 0;
    size_t nextBurst_ = 0;
    bool playing_ = false;
    bool stopped_ = false;
    Rect bounds_;
};

}  // namespace eng
