#pragma once
// Internals of the tween library: the state every tween shares, value and keyframe tweens, and
// the sequence timeline. Game code uses Tween.h; this header is what its templates build on.
//
// Time model. A tween's position is the time since its delay ended, over all its loops; one loop
// lasts `duration`. Moving to a position renders every loop crossed on the way, in order, so a
// sequence runs each callback it passes exactly once per pass, also when one frame covers several
// loops. Loop times are mirrored in odd loops of a yoyo. Times within kTimeEpsilon of a mark
// count as reaching it, so frame times that add up to a duration in float arithmetic finish it.
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenId.h"

namespace eng {

class TweenRunner;

enum class LoopType : unsigned char {
    Restart,      // each loop starts again from the start
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop continues from where the last ended (value tweens; sequences restart)
};

namespace detail {

constexpr double kTimeEpsilon = 1e-5;

class SequenceCore;

// Grows whenever code outside the tween system may have run (a callback, a setter, a caller of
// the runner): a tween found alive at the current epoch is still alive, which spares the
// handle lookups on the per-frame path without ever missing a death.
inline uint64_t g_userCodeEpoch = 1;
inline void UserCodeRan() {
    ++g_userCodeEpoch;
}

// What most tweens never set, kept apart so the per-frame data stays small.
struct TweenExtras {
    TweenId id;
    std::function<float(float)> customEase;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;
};
using Callback = std::function<void()> TweenExtras::*;

class TweenCore : public Object {
public:
    ~TweenCore() override = default;

    // ---- settings ----
    Ref<Object> owner;
    Ref<Object> link;  // a second object the tween dies with (SetLink)
    bool hasLink = false;
    bool ignoreTimeScale = false;
    bool paused = false;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    float timeScale = 1;
    float overshoot = kDefaultOvershoot;
    float period = 0;
    double delay = 0;
    double duration = 0;  // one loop
    long long loops = 1;  // -1: endless

    // ---- state ----
    double elapsed = 0;   // top level: time advanced so far, delay included
    double position = 0;  // time since the delay ended, all loops
    long long completedLoops = 0;
    long long renderedLoop = 0;
    bool started = false;   // Startup ran (start values captured, OnStart raised)
    bool rendered = false;  // drawn at least once
    bool completed = false;
    bool killed = false;
    bool nested = false;  // lives in a sequence, which owns and drives it
    bool pendingComplete = false;
    int running = 0;  // inside its own top-level move (callbacks may ask to complete it)
    mutable uint64_t aliveEpoch = 0;
    long long bornFrame = -1;
    size_t runnerIndex = 0;
    TweenRunner* runner = nullptr;
    TweenCore* parent = nullptr;  // the sequence this one is in, which owns it
    std::unique_ptr<TweenExtras> extras;

    TweenExtras& Extras() {
        if (!extras) extras = std::make_unique<TweenExtras>();
        return *extras;
    }
    bool HasId(const TweenId& id) const { return extras && extras->id == id; }

    // The owner (and the link, and the sequence around it) still live and are not being destroyed.
    bool Alive() const {
        if (aliveEpoch == g_userCodeEpoch) return true;
        Object* o = owner.Get();
        if (!o || o->IsDestroyRequested()) return false;
        if (hasLink) {
            Object* l = link.Get();
            if (!l || l->IsDestroyRequested()) return false;
        }
        if (parent && !parent->Alive()) return false;
        aliveEpoch = g_userCodeEpoch;
        return true;
    }
    // The same, asked from outside the tween system.
    bool AliveNow() const {
        UserCodeRan();
        return Alive();
    }
    bool Dead() const { return killed || !Alive(); }
    bool Endless() const { return loops < 0; }
    long long LoopCount() const { return loops < 0 ? (long long)1 << 60 : loops; }
    // All loops together; infinite when endless.
    double FullDuration() const;
    // Eased progress of t in [0, 1] with this tween's ease.
    float EaseAt(float t) const {
        if (extras && extras->customEase) {
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            float v = extras->customEase(t);
            UserCodeRan();
            return v;
        }
        return EaseValue(ease, t, overshoot, period);
    }

    // Moves to `target`, rendering and (with `callbacks`) raising every callback crossed on the
    // way. `backward` marks a parent that plays backwards (only matters for zero-length tweens).
    // Returns false when the tween died on the way (killed, or its owner went).
    bool GotoPosition(double target, bool callbacks, bool backward = false);
    // Raises one of the tween's callbacks if it lives; false when it is dead afterwards.
    bool Fire(Callback which);
    // Raises a callback held elsewhere (a sequence step) on the same terms.
    bool FireSlot(std::function<void()>& slot);
    // Kills this tween and those inside it; OnKill runs where the owner lives and `callbacks`.
    virtual void MarkKilled(bool callbacks);
    virtual bool IsSequence() const { return false; }
    // The end value is taken as an offset from the start (value tweens).
    virtual bool SetRelative(bool /*relative*/) { return false; }

protected:
    // First time the tween plays: capture start values.
    virtual void Startup() {}
    // Draws loop `loop` moving from loop time `from` to `to` (already mirrored for yoyo; `reversed`
    // says the loop plays backwards). Sequences run their steps between the two; value tweens only
    // look at `to`. `includeStart` lets steps at `from` itself run (a loop's first pass).
    virtual bool Render(double from, double to, long long loop, bool reversed, bool includeStart,
                        bool callbacks) = 0;
    // Loop time jumps between the end and the start of a loop (restart loops).
    virtual void JumpLoop(bool /*toStart*/) {}
    void RaiseKill(bool callbacks);

private:
    bool Reversed(long long loop) const { return loopType == LoopType::Yoyo && (loop & 1); }
    bool GotoZeroLength(bool callbacks, bool backward);
};

// Arithmetic on the values tweens move.
inline float VAdd(float a, float b) {
    return a + b;
}
inline float VSub(float a, float b) {
    return a - b;
}
inline float VScale(float a, float s) {
    return a * s;
}
inline Vec2 VAdd(Vec2 a, Vec2 b) {
    return a + b;
}
inline Vec2 VSub(Vec2 a, Vec2 b) {
    return a - b;
}
inline Vec2 VScale(Vec2 a, float s) {
    return a * s;
}
inline Vec3 VAdd(Vec3 a, Vec3 b) {
    return a + b;
}
inline Vec3 VSub(Vec3 a, Vec3 b) {
    return a - b;
}
inline Vec3 VScale(Vec3 a, float s) {
    return a * s;
}
inline Color VAdd(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}
inline Color VSub(Color a, Color b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}
inline Color VScale(Color a, float s) {
    return {a.r * s, a.g * s, a.b * s, a.a * s};
}

template <class V>
concept TweenValue =
    std::same_as<V, float> || std::same_as<V, Vec2> || std::same_as<V, Vec3> || std::same_as<V, Color>;
template <class V>
concept ShakeValue = std::same_as<V, float> || std::same_as<V, Vec2> || std::same_as<V, Vec3>;

// From the value the getter reads (or a given start) to an end value.
template <TweenValue V>
class ValueTween final : public TweenCore {
public:
    // What every frame reads comes first, next to the shared state.
    std::function<void(V)> setter;
    V start{}, change{};
    V landing{};  // the value set at the end of a loop
    V end{};
    bool relative = false;
    bool shortestAngle = false;  // float angles in degrees: turn the short way, land on `end` as given
    std::function<V()> getter;   // read once, at the start

    bool SetRelative(bool r) override {
        relative = r;
        return true;
    }

protected:
    void Startup() override {
        if (getter) {
            start = getter();
            UserCodeRan();
        }
        if (relative) end = VAdd(start, end);
        landing = end;
        if constexpr (std::is_same_v<V, float>) {
            if (shortestAngle && !relative) end = start + std::remainder(end - start, 360.0f);
        }
        change = VSub(end, start);
    }
    bool Render(double, double to, long long loop, bool reversed, bool, bool) override {
        if (!Alive()) return false;
        float f = duration > 0 ? float(to / duration) : (reversed ? 0.0f : 1.0f);
        V v = f >= 1 ? landing : VAdd(start, VScale(change, EaseAt(f)));  // lands exactly on the end
        if (loopType == LoopType::Incremental && loop > 0) v = VAdd(v, VScale(change, float(loop)));
        setter(v);
        UserCodeRan();
        return true;
    }
};

// Through keyframe offsets from the start value, evenly spaced in time, back to the start
// (punch and shake). The ease shapes each segment.
template <ShakeValue V>
class KeyframeTween final : public TweenCore {
public:
    std::function<void(V)> setter;
    V start{};
    std::vector<V> offsets;  // offsets[0] and offsets.back() are zero
    std::function<V()> getter;

protected:
    void Startup() override {
        start = getter();
        UserCodeRan();
    }
    bool Render(double, double to, long long, bool reversed, bool, bool) override {
        if (!Alive()) return false;
        float f = duration > 0 ? float(to / duration) : (reversed ? 0.0f : 1.0f);
        size_t segments = offsets.size() - 1;
        if (f <= 0 || f >= 1 || segments == 0) {
            setter(start);  // both ends are the start value exactly
        } else {
            float x = f * float(segments);
            size_t i = std::min(size_t(x), segments - 1);
            float e = EaseAt(x - float(i));
            V a = offsets[i], b = offsets[i + 1];
            setter(VAdd(start, VAdd(a, VScale(VSub(b, a), e))));
        }
        UserCodeRan();
        return true;
    }
};

// A timeline of nested tweens and callbacks at fixed times.
class SequenceCore final : public TweenCore {
public:
    struct Step {
        double start = 0, end = 0;         // in loop time; end - start is the tween's full length
        std::unique_ptr<TweenCore> tween;  // or
        std::function<void()> callback;
    };
    std::vector<Step> steps;  // ordered by start; equal starts keep the order they were added in
    double lastStart = 0;     // where Join puts the next tween

    bool IsSequence() const override { return true; }
    void AddStep(double at, std::unique_ptr<TweenCore> tween, std::function<void()> callback);
    void ShiftSteps(double by);
    void MarkKilled(bool callbacks) override;

protected:
    bool Render(double from, double to, long long loop, bool reversed, bool includeStart,
                bool callbacks) override;
    void JumpLoop(bool toStart) override;

private:
    bool Forward(double from, double to, bool includeStart, bool callbacks);
    bool Backward(double from, double to, bool callbacks);
    double EasedTime(double t) const;
};

}  // namespace detail
}  // namespace eng
