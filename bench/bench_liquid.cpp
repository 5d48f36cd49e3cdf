// The liquid's per-step costs.
//
// BM_SpringStep: one step of the surface springs over 12 to 1,000 columns (the game's glass is 12
// at its default subdivisions, about 80 at a smooth one). Target at 40, 80, 160 and 640: within
// 2x of BM_FloatArrayStencil, the same update as a bare float-array stencil, from the same run.
// BM_VertexStripStep is the step as it was, over the mesh's vertices, for comparison.
// BM_SurfaceFixedStep: the component's whole fixed step at those sizes, the mesh hand-over included.
//
// BM_GlassPhysicsStep: the physics world's fixed step for a glass with 20 floating cubes (sync,
// buoyancy, Box2D, trigger overlaps, pose write-back, events). Its counter box2d_us is Box2D's own
// b2World::Step inside it, timed by Box2D's profile, so `ratio` is our step over the bare Box2D
// step of the very same world and state. Target: ratio at most 1.5.
// BM_GlassFrame: a whole engine frame with one fixed step (the springs too).
// BM_BareBox2DWorld: a separate b2World with the same glass and cubes and no buoyancy (the cubes
// rest on the floor, kept awake), for reference.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "game/liquid/RippleSurface.h"
#include "game/liquid/SpringSurface.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using RippleSurfaceKit::RippleSurface;

constexpr float kDt = 0.02f;

// A body width giving `columns` columns at 3 per unit.
float WidthFor(int columns) {
    return float(columns - 2) / 3.0f;
}

// Fills a chain with a wave that an undamped step keeps moving, so every step does the full work.
RippleSurfaceKit::SpringSettings Undamped() {
    RippleSurfaceKit::SpringSettings s;
    s.damping = 0;
    return s;
}
float Wave(int i) {
    return 0.5f + 0.05f * std::sin(0.7f * float(i));
}

void BM_SpringStep(benchmark::State& state) {
    int columns = int(state.range(0));
    RippleSurfaceKit::SpringSurface surface;
    surface.Reset(columns, 0, columns - 1, 0.5f);
    for (int i = 0; i < columns; ++i) surface.SetHeight(i, Wave(i));
    const RippleSurfaceKit::SpringSettings s = Undamped();
    for (auto _ : state) {
        bool moving = surface.Step(s, kDt);
        benchmark::DoNotOptimize(moving);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_SpringStep)->Arg(12)->Arg(40)->Arg(80)->Arg(160)->Arg(640)->Arg(1000);

// The floor for the spring step: the same update as a bare stencil over float arrays with a ghost
// height at each end, constants in registers, no sleep test. BM_SpringStep should stay within 2x.
void BM_FloatArrayStencil(benchmark::State& state) {
    int n = int(state.range(0));
    std::vector<float> a(static_cast<size_t>(n + 2)), b(static_cast<size_t>(n + 2));
    std::vector<float> vel(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) a[size_t(i) + 1] = Wave(i);
    const RippleSurfaceKit::SpringSettings s = Undamped();
    const float c = s.spread * s.subdivisionsPerUnit, k = s.stiffness, rest = s.positionOfRest;
    const float damp = 2 * s.damping * s.stiffnessSquareRoot, dt = kDt;
    for (auto _ : state) {
        float* __restrict y = a.data();
        float* __restrict out = b.data();
        float* __restrict v = vel.data();
        y[0] = y[1];
        y[n + 1] = y[n];
        for (int i = 0; i < n; ++i) {
            float yi = y[i + 1];
            float nv = v[i] + dt * (c * ((y[i] - yi) + (y[i + 2] - yi)) + k * (rest - yi) - damp * v[i]);
            v[i] = nv;
            out[i + 1] = yi + dt * nv;
        }
        a.swap(b);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FloatArrayStencil)->Arg(12)->Arg(40)->Arg(80)->Arg(160)->Arg(640)->Arg(1000);

// How the springs used to be stepped, in place over the mesh's 3-float vertices with the settings
// read through a reference and the ends and the sleep test inside the loop; kept for comparison.
bool StepVertexStrip(Vec3* v, float* vel, int first, int last, const RippleSurfaceKit::SpringSettings& s,
                     float dt) {
    const float coupling = s.spread * s.subdivisionsPerUnit;
    const float damp = 2 * s.damping * s.stiffnessSquareRoot;
    bool moving = false;
    float prevOld = v[2 * first].y;
    for (int i = first; i <= last; ++i) {
        float y = v[2 * i].y;
        float yPrev = i == first ? y : prevOld;
        float yNext = i == last ? y : v[2 * (i + 1)].y;
        float a =
            coupling * ((yPrev - y) + (yNext - y)) + s.stiffness * (s.positionOfRest - y) - damp * vel[i];
        float nv = vel[i] + dt * a;
        vel[i] = nv;
        prevOld = y;
        v[2 * i].y = y + dt * nv;
        moving |= nv > RippleSurfaceKit::kSleepVelocity || nv < -RippleSurfaceKit::kSleepVelocity;
    }
    return moving;
}

void BM_VertexStripStep(benchmark::State& state) {
    int columns = int(state.range(0));
    std::vector<Vec3> vertices(static_cast<size_t>(2 * columns));
    std::vector<float> velocities(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i) vertices[2 * size_t(i)].y = Wave(i);
    const RippleSurfaceKit::SpringSettings s = Undamped();
    for (auto _ : state) {
        bool moving = StepVertexStrip(vertices.data(), velocities.data(), 0, columns - 1, s, kDt);
        benchmark::DoNotOptimize(moving);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * columns);
}
BENCHMARK(BM_VertexStripStep)->Arg(40)->Arg(80)->Arg(160)->Arg(640);

void BM_SurfaceFixedStep(benchmark::State& state) {
    int columns = int(state.range(0));
    eng::Log::SetConsoleEnabled(false);
    eng::Engine engine;
    engine.GetClock().fixedDeltaTime = kDt;
    eng::Node* n = engine.CreateNode("liquid");
    auto* liquid = n->AddComponent<RippleSurface>();
    liquid->SetDamping(0);
    liquid->SetWaterSize({WidthFor(columns), 3.2f});
    if (liquid->SurfaceVerticesCount() != columns) state.SkipWithError("unexpected column count");
    liquid->AddSurfaceVelocity(columns / 2, -1);
    engine.Frame(kDt);
    for (auto _ : state) engine.Frame(kDt);  // one fixed step per frame; nothing else on the node
    state.counters["uploads"] = double(liquid->MeshUploadCount());
}
BENCHMARK(BM_SurfaceFixedStep)->Arg(12)->Arg(80)->Arg(1000);

// The glass: a 6 x 3 liquid (kinematic, box trigger, open edge walls, buoyancy) in a kinematic
// glass with two walls and a floor, and 20 cubes of 0.25 floating in one row.
struct Glass {
    eng::Engine engine;
    eng::PhysicsWorld& world = engine.GetSystem<eng::PhysicsWorld>();
    std::vector<eng::Rigidbody2D*> cubes;

    Glass() {
        eng::Log::SetConsoleEnabled(false);
        engine.GetClock().fixedDeltaTime = kDt;
        engine.BeginBatch();
        eng::Node* liquidNode = engine.CreateNode("liquid");
        liquidNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
        liquidNode->AddComponent<eng::BoxCollider2D>();
        liquidNode->AddComponent<eng::EdgeCollider2D>();
        auto* buoyancy = liquidNode->AddComponent<eng::BuoyancyEffector2D>();
        buoyancy->SetDensity(1.6f);
        buoyancy->SetLinearDrag(2.5f);
        buoyancy->SetAngularDrag(2);
        auto* liquid = liquidNode->AddComponent<RippleSurface>();
        liquid->waterSize = {6, 3};
        liquid->subdivisionsCountPerUnit = 13;  // 80 columns
        liquid->spread = 30;
        eng::Node* glass = engine.CreateNode("glass");
        glass->SetLocalPosition({0, -0.2f, 0});
        glass->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
        for (float side : {-1.0f, 1.0f}) {
            eng::Node* wall = glass->CreateChild("wall");
            wall->SetLocalPosition({side * 3.05f, 0.5f, 0});
            wall->AddComponent<eng::BoxCollider2D>(Vec2{0.1f, 3.4f});
        }
        eng::Node* floor = glass->CreateChild("floor");
        floor->SetLocalPosition({0, -1.35f, 0});
        floor->AddComponent<eng::BoxCollider2D>(Vec2{6.2f, 0.1f});
        for (int i = 0; i < 20; ++i) {
            eng::Node* cube = engine.CreateNode("cube");
            cube->SetLocalPosition({-2.85f + 0.3f * float(i), 1.8f + 0.1f * float(i % 3), 0});
            cube->SetLocalRotation(float(i * 17));
            auto* rb = cube->AddComponent<eng::Rigidbody2D>();
            cube->AddComponent<eng::BoxCollider2D>(Vec2{0.25f, 0.25f})->SetDensity(0.8f);
            cubes.push_back(rb);
        }
        engine.EndBatch();
        for (int i = 0; i < 300; ++i) engine.Frame(kDt);  // fallen in, splashed, floating
    }
    int Floating() const {
        int n = 0;
        for (auto* rb : cubes) n += rb->Position().y > 1.0f;
        return n;
    }
};

void GlassCounters(benchmark::State& state, Glass& g, double box2dSeconds, double wallSeconds) {
    double perStepUs = box2dSeconds * 1e6 / double(state.iterations());
    state.counters["box2d_us"] = perStepUs;
    state.counters["ratio"] = box2dSeconds > 0 ? wallSeconds / box2dSeconds : 0;
    state.counters["floating"] = g.Floating();
    state.counters["contacts"] = g.world.Box2DWorld().GetContactCount();
}

void BM_GlassPhysicsStep(benchmark::State& state) {
    Glass g;
    double box2d = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.world.FixedStep(kDt);
        box2d += double(g.world.Box2DWorld().GetProfile().step) * 1e-3;
    }
    GlassCounters(state, g, box2d,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_GlassPhysicsStep)->Unit(benchmark::kMicrosecond);

void BM_GlassFrame(benchmark::State& state) {
    Glass g;
    double box2d = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.engine.Frame(kDt);
        box2d += double(g.world.Box2DWorld().GetProfile().step) * 1e-3;
    }
    GlassCounters(state, g, box2d,
                  std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_GlassFrame)->Unit(benchmark::kMicrosecond);

// The same shapes in a world of Box2D alone, cubes where the glass above left them.
void BM_BareBox2DWorld(benchmark::State& state) {
    Glass g;
    b2World bare(b2Vec2(0, -9.81f));
    bare.SetAllowSleeping(false);
    auto addBox = [&](b2Body* body, Vec2 center, Vec2 size, float density, bool sensor) {
        b2PolygonShape shape;
        shape.SetAsBox(size.x / 2, size.y / 2, b2Vec2(center.x, center.y), 0);
        b2FixtureDef def;
        def.shape = &shape;
        def.density = density;
        def.friction = 0.4f;
        def.isSensor = sensor;
        body->CreateFixture(&def);
    };
    b2BodyDef kin;
    kin.type = b2_kinematicBody;
    b2Body* liquid = bare.CreateBody(&kin);
    addBox(liquid, {0, 0}, {6, 3}, 0, true);
    b2EdgeShape edge;
    Vec2 pts[4] = {{-3, 1.5f}, {-3, -1.5f}, {3, -1.5f}, {3, 1.5f}};
    for (int i = 0; i < 3; ++i) {
        edge.SetTwoSided(b2Vec2(pts[i].x, pts[i].y), b2Vec2(pts[i + 1].x, pts[i + 1].y));
        liquid->CreateFixture(&edge, 0);
    }
    kin.position.Set(0, -0.2f);
    b2Body* glass = bare.CreateBody(&kin);
    addBox(glass, {-3.05f, 0.5f}, {0.1f, 3.4f}, 0, false);
    addBox(glass, {3.05f, 0.5f}, {0.1f, 3.4f}, 0, false);
    addBox(glass, {0, -1.35f}, {6.2f, 0.1f}, 0, false);
    for (auto* rb : g.cubes) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(rb->Position().x, rb->Position().y);
        def.angle = rb->Rotation() * eng::kDeg2Rad;
        def.linearVelocity.Set(rb->Velocity().x, rb->Velocity().y);
        def.angularDamping = 0.05f;
        addBox(bare.CreateBody(&def), {0, 0}, {0.25f, 0.25f}, 0.8f, false);
    }
    for (int i = 0; i < 300; ++i) bare.Step(kDt, 8, 3);
    for (auto _ : state) bare.Step(kDt, 8, 3);
    state.counters["contacts"] = bare.GetContactCount();
}
BENCHMARK(BM_BareBox2DWorld)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
