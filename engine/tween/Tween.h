#pragma once
// Tweens: values moved over time through setters, with eases, delays, loops, ids and callbacks;
// punches and shakes; and sequences that place tweens and callbacks on a timeline.
//
//   Tween::LocalMove(node, {0, 2}, 0.3f).SetEase(Ease::OutCubic).OnComplete([this] { Ready(); });
//   Tween::To(image, &Image::GetColor, &Image::SetColor, Color::White(), 0.2f);  // any property
//   Tween::ToAlpha(image, &Image::GetColor, &Image::SetColor, 0.0f, 0.25f);      // a fade
//   Tween::FromTo(this, 0.001f, 0.82f, 2.0f, [this](float v) { SetLevel(v); });
//   Sequence::Create(this).AppendInterval(2.5f).AppendCallback([this] { Wiggle(); }).SetLoops(-1);
//
// Owners. Every tween is bound to an owner object: when the owner is gone (or being destroyed)
// the tween dies silently and none of its getters, setters or callbacks runs again, so they may
// use the owner freely. A tween whose callbacks also use another object is bound to that one too
// with SetLink. Deactivation follows the routines' rule: when the owner's node becomes inactive
// its tweens are killed (OnKill runs, OnComplete does not), and no tween starts on an inactive
// owner; reactivation restarts nothing. Disabling a component stops neither. The makers return
// small handles (Tween, Sequence) that read as inactive once the tween
// has finished or died; keep them across frames as values, like a Ref.
//
// Timing. Tweens advance once per frame with the scaled frame time (SetIgnoreTimeScale for the
// unscaled one). A tween created while a frame runs starts with the next frame's advance. A delay
// passes once before the first loop. After the last loop OnComplete runs and then OnKill, and the
// tween is gone; Kill runs OnKill only; Kill(true) and Complete jump to the end first, running
// every callback on the way. Tweens that are killed because their owner died raise nothing.
//
// Defaults: the runner's default ease (out-quad) for tweens, punches and shakes (where the ease
// shapes every swing), linear for sequences.
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenId.h"
#include "engine/tween/TweenRunner.h"

namespace eng {

class Tween;
class Sequence;

enum class RotateMode {
    Exact,     // to the angle given, turning through every degree between
    Shortest,  // to the same direction the short way round (at most 180 degrees)
};

namespace detail {

// Calls a getter given either as a callable taking no argument or as one taking the owner
// (a member function pointer such as &Image::GetColor).
template <class O, class G>
auto CallGetter(O* owner, G& getter) {
    if constexpr (std::is_invocable_v<G&, O*>)
        return std::invoke(getter, owner);
    else
        return getter();
}
template <class O, class G>
using ValueOf = std::remove_cvref_t<decltype(CallGetter(std::declval<O*>(), std::declval<G&>()))>;

template <class V, class O, class G>
std::function<V()> BindGetter(O* owner, G getter) {
    return [owner, getter]() mutable -> V { return V(CallGetter(owner, getter)); };
}
template <class V, class O, class S>
std::function<void(V)> BindSetter(O* owner, S setter) {
    return [owner, setter](V v) mutable {
        if constexpr (std::is_invocable_v<S&, O*, V>) {
            std::invoke(setter, owner, v);
        } else {
            (void)owner;  // a setter that knows its target already
            setter(v);
        }
    };
}

// Punch: multipliers of the punch vector at each keyframe (0, 1, -elasticity * decay, ..., 0).
std::vector<float> PunchFactors(float duration, int vibrato, float elasticity);
// Shake: a direction per keyframe, turning about half a circle (give or take `randomness`
// degrees) each time, scaled by the fade; `oneAxis` starts along +x for a single value.
std::vector<Vec2> ShakeDirections(float duration, int vibrato, float randomness, bool fadeOut, bool oneAxis);

// What Tween and Sequence handles share; each setter returns the handle for chaining.
template <class Self>
class TweenApi {
public:
    // Alive: not finished, not killed, owner alive.
    bool IsActive() const { return Core() != nullptr; }
    // Active and not paused.
    bool IsPlaying() const;
    // Seconds of one loop, or of all loops (infinity when endless); the delay not included.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the delay ended, over all loops.
    float Elapsed() const;
    int CompletedLoops() const;
    Object* Owner() const;

    // The curve of the tween (of the whole timeline for a sequence).
    Self& SetEase(Ease ease, float overshoot = kDefaultOvershoot, float period = 0);
    // A curve of one's own: maps [0, 1] to eased progress (0 and 1 are kept exact).
    Self& SetEase(std::function<float(float)> curve);
    // Seconds to wait before the first loop; only before the tween starts.
    Self& SetDelay(float seconds);
    // Loop count (-1: endless) and kind; only before the tween starts.
    Self& SetLoops(int loops, LoopType type = LoopType::Restart);
    Self& SetId(TweenId id);
    // The end value is an offset from the value at the start (value tweens only).
    Self& SetRelative(bool relative = true);
    // Advance with unscaled time, unaffected by the clock's time scale.
    Self& SetIgnoreTimeScale(bool ignore = true);
    // This tween's own speed factor (0 or more).
    Self& SetTimeScale(float scale);
    // The tween also dies with `other` (when its callbacks use `other` as well as the owner).
    Self& SetLink(Object* other);

    Self& OnStart(std::function<void()> fn);         // once, when it first plays (after the delay)
    Self& OnUpdate(std::function<void()> fn);        // after every advance
    Self& OnStepComplete(std::function<void()> fn);  // at the end of every loop
    Self& OnComplete(std::function<void()> fn);      // at the end of the last loop
    Self& OnKill(std::function<void()> fn);          // when it ends, completed or killed

    // Stops the tween where it is (`complete`: at its end, callbacks run).
    void Kill(bool complete = false);
    // Jumps to the end, running the callbacks on the way; no effect on endless loops.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();

protected:
    TweenApi() = default;
    explicit TweenApi(detail::TweenCore* core) : core_(core) {}
    // The tween while it lives, else null.
    detail::TweenCore* Core() const;
    // Set-up that changes timing: refused once the tween started or was put in a sequence.
    detail::TweenCore* CoreBeforeStart(const char* what) const;
    Self& self() { return static_cast<Self&>(*this); }
    Ref<detail::TweenCore> core_;
    friend class eng::Tween;
    friend class eng::Sequence;
};

}  // namespace detail

class Tween : public detail::TweenApi<Tween> {
public:
    Tween() = default;
    Tween(const Sequence& sequence);  // a sequence is a tween, for Append and for keeping it

    // ---- any value: float, Vec2, Vec3 or Color ----
    // Moves a property from what `getter` reads when the tween starts to `end`. The getter and
    // setter are callables, or member functions of the owner (&Image::GetColor, &Image::SetColor).
    template <class O, class G, class S>
    static Tween To(O* owner, G getter, S setter, detail::ValueOf<O, G> end, float duration);
    // Moves from `from` to `to`, giving each value to `setter`.
    template <class O, class V, class S>
    static Tween FromTo(O* owner, V from, std::type_identity_t<V> to, float duration, S setter);
    // Moves only the alpha of a Color property (a fade), leaving its other channels to others.
    template <class O, class G, class S>
    static Tween ToAlpha(O* owner, G getter, S setter, float alpha, float duration);
    // Punches a float, Vec2 or Vec3 property: out by `punch`, swinging back past the start by up to
    // `elasticity` (0..1) of it, `vibrato` swings a second, fading, ending exactly at the start.
    template <class O, class G, class S>
    static Tween Punch(O* owner, G getter, S setter, detail::ValueOf<O, G> punch, float duration,
                       int vibrato = 10, float elasticity = 1);
    // Shakes a float, Vec2 or Vec3 property by up to `strength` (per axis; Vec3 depth stays),
    // `vibrato` moves a second, each turning half a circle give or take `randomness` degrees
    // (0..180), shrinking to nothing with `fadeOut`, ending exactly at the start.
    template <class O, class G, class S>
    static Tween Shake(O* owner, G getter, S setter, float duration, detail::ValueOf<O, G> strength,
                       int vibrato = 10, float randomness = 90, bool fadeOut = true);
    // Runs `fn` after `delay` seconds unless the owner died first.
    static Tween DelayedCall(Object* owner, float delay, std::function<void()> fn);

    // ---- nodes (the node owns the tween); positions move in the plane and keep the depth ----
    static Tween Move(Node* node, Vec2 to, float duration);  // world position
    static Tween MoveX(Node* node, float x, float duration);
    static Tween MoveY(Node* node, float y, float duration);
    static Tween LocalMove(Node* node, Vec2 to, float duration);
    static Tween LocalMoveX(Node* node, float x, float duration);
    static Tween LocalMoveY(Node* node, float y, float duration);
    static Tween Rotate(Node* node, float degrees, float duration, RotateMode mode = RotateMode::Exact);
    static Tween LocalRotate(Node* node, float degrees, float duration, RotateMode mode = RotateMode::Exact);
    static Tween Scale(Node* node, Vec2 to, float duration);
    static Tween Scale(Node* node, float uniform, float duration);
    static Tween ScaleX(Node* node, float x, float duration);
    static Tween ScaleY(Node* node, float y, float duration);
    // Punches and shakes of the local position, rotation (degrees) and scale.
    static Tween PunchPosition(Node* node, Vec2 punch, float duration, int vibrato = 10,
                               float elasticity = 1);
    static Tween PunchRotation(Node* node, float degrees, float duration, int vibrato = 10,
                               float elasticity = 1);
    static Tween PunchScale(Node* node, Vec2 punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween PunchScale(Node* node, float punch, float duration, int vibrato = 10, float elasticity = 1);
    static Tween ShakePosition(Node* node, float duration, Vec2 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakePosition(Node* node, float duration, float strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeRotation(Node* node, float duration, float degrees, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(Node* node, float duration, Vec2 strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);
    static Tween ShakeScale(Node* node, float duration, float strength, int vibrato = 10,
                            float randomness = 90, bool fadeOut = true);

private:
    friend class Sequence;
    explicit Tween(detail::TweenCore* core) : TweenApi(core) {}
    // Registers a new tween with the current engine's runner; an empty handle when it cannot run.
    static Tween Adopt(std::unique_ptr<detail::TweenCore> core, Object* owner, float duration);
    template <class V>
    static Tween MakeValue(Object* owner, std::function<V()> getter, std::function<void(V)> setter, V end,
                           float duration);
    template <class V>
    static Tween MakeKeyframes(Object* owner, std::function<V()> getter, std::function<void(V)> setter,
                               std::vector<V> offsets, float duration);
};

// A timeline of tweens and callbacks, itself a tween (loops, ease, delay, id, callbacks). Build it
// in one go before it starts; the tweens put in it belong to it from then on (their own delays
// shift them on the timeline; they cannot be killed, paused or completed on their own, and an
// endless one plays once). Join places a tween at the start of the last step added (tween,
// callback, or the end of an interval).
class Sequence : public detail::TweenApi<Sequence> {
public:
    Sequence() = default;
    // An empty sequence bound to `owner`.
    static Sequence Create(Object* owner);

    Sequence& Append(const Tween& tween);              // at the end
    Sequence& Join(const Tween& tween);                // with the last step
    Sequence& Insert(float time, const Tween& tween);  // at `time`
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float time, std::function<void()> fn);
    Sequence& AppendInterval(float seconds);   // a wait at the end
    Sequence& PrependInterval(float seconds);  // a wait before everything

private:
    friend class Tween;
    explicit Sequence(detail::TweenCore* core) : TweenApi(core) {}
    detail::SequenceCore* Building(const char* what) const;
    bool Put(double at, const Tween& tween, const char* what);
};

// ---- templates ----

template <class V>
Tween Tween::MakeValue(Object* owner, std::function<V()> getter, std::function<void(V)> setter, V end,
                       float duration) {
    auto core = std::make_unique<detail::ValueTween<V>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->end = end;
    return Adopt(std::move(core), owner, duration);
}

template <class V>
Tween Tween::MakeKeyframes(Object* owner, std::function<V()> getter, std::function<void(V)> setter,
                           std::vector<V> offsets, float duration) {
    auto core = std::make_unique<detail::KeyframeTween<V>>();
    core->getter = std::move(getter);
    core->setter = std::move(setter);
    core->offsets = std::move(offsets);
    return Adopt(std::move(core), owner, duration);
}

template <class O, class G, class S>
Tween Tween::To(O* owner, G getter, S setter, detail::ValueOf<O, G> end, float duration) {
    static_assert(std::is_base_of_v<Object, O>, "a tween's owner is an eng::Object");
    using V = detail::ValueOf<O, G>;
    static_assert(detail::TweenValue<V>, "tweens move float, Vec2, Vec3 or Color values");
    return MakeValue<V>(owner, detail::BindGetter<V>(owner, std::move(getter)),
                        detail::BindSetter<V>(owner, std::move(setter)), end, duration);
}

template <class O, class V, class S>
Tween Tween::FromTo(O* owner, V from, std::type_identity_t<V> to, float duration, S setter) {
    static_assert(std::is_base_of_v<Object, O>, "a tween's owner is an eng::Object");
    static_assert(detail::TweenValue<V>, "tweens move float, Vec2, Vec3 or Color values");
    Tween t = MakeValue<V>(
        owner, [from] { return from; }, detail::BindSetter<V>(owner, std::move(setter)), to, duration);
    return t;
}

template <class O, class G, class S>
Tween Tween::ToAlpha(O* owner, G getter, S setter, float alpha, float duration) {
    static_assert(std::is_base_of_v<Object, O>, "a tween's owner is an eng::Object");
    static_assert(std::is_same_v<detail::ValueOf<O, G>, Color>, "ToAlpha needs a Color property");
    auto get = detail::BindGetter<Color>(owner, std::move(getter));
    auto set = detail::BindSetter<Color>(owner, std::move(setter));
    return MakeValue<float>(
        owner, [get] { return get().a; },
        [get, set](float a) {
            Color c = get();
            c.a = a;
            set(c);
        },
        alpha, duration);
}

template <class O, class G, class S>
Tween Tween::Punch(O* owner, G getter, S setter, detail::ValueOf<O, G> punch, float duration, int vibrato,
                   float elasticity) {
    static_assert(std::is_base_of_v<Object, O>, "a tween's owner is an eng::Object");
    using V = detail::ValueOf<O, G>;
    static_assert(detail::ShakeValue<V>, "punches move float, Vec2 or Vec3 values");
    std::vector<V> offsets;
    for (float k : detail::PunchFactors(duration, vibrato, elasticity))
        offsets.push_back(detail::VScale(punch, k));
    return MakeKeyframes<V>(owner, detail::BindGetter<V>(owner, std::move(getter)),
                            detail::BindSetter<V>(owner, std::move(setter)), std::move(offsets), duration);
}

template <class O, class G, class S>
Tween Tween::Shake(O* owner, G getter, S setter, float duration, detail::ValueOf<O, G> strength, int vibrato,
                   float randomness, bool fadeOut) {
    static_assert(std::is_base_of_v<Object, O>, "a tween's owner is an eng::Object");
    using V = detail::ValueOf<O, G>;
    static_assert(detail::ShakeValue<V>, "shakes move float, Vec2 or Vec3 values");
    std::vector<V> offsets;
    for (Vec2 d : detail::ShakeDirections(duration, vibrato, randomness, fadeOut, std::is_same_v<V, float>)) {
        if constexpr (std::is_same_v<V, float>)
            offsets.push_back(strength * d.x);
        else if constexpr (std::is_same_v<V, Vec2>)
            offsets.push_back({strength.x * d.x, strength.y * d.y});
        else
            offsets.push_back({strength.x * d.x, strength.y * d.y, 0.0f});
    }
    return MakeKeyframes<V>(owner, detail::BindGetter<V>(owner, std::move(getter)),
                            detail::BindSetter<V>(owner, std::move(setter)), std::move(offsets), duration);
}

}  // namespace eng
