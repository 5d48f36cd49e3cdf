/*
 * Builds tweens and sequences and steers them through handles. A factory wraps a node property in
 * a getter and a setter, and the resulting core is handed to the current TweenRunner, which owns
 * it from then on. Handles look their core up anew on each call, so calls on a finished or killed
 * tween do nothing or answer with zero. Delay, loops, relative mode and sequence steps must be set
 * before the start, while ease, callbacks and time scale can change later. Placing a tween in a
 * sequence moves its core from the runner into the sequence.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace eng {
namespace detail {

// ---- handles ----

template <class Self>
TweenCore* TweenApi<Self>::Core() const {
    // The single gate for handle calls. killed is checked separately because a handle can still
    // find a core that has already been marked as killed.
    TweenCore* c = core_.Get();
    return c && !c->killed && c->AliveNow() ? c : nullptr;
}

// For settings that shape the timeline. A dead handle returns null quietly, while a late call is
// logged. elapsed is tested beside started, so a tween on which time has run is refused even if it
// is not marked as started. The text in what opens the log sentence, hence "A delay" or "Loops".
template <class Self>
TweenCore* TweenApi<Self>::CoreBeforeStart(const char* what) const {
    TweenCore* c = Core();
    if (!c) return nullptr;
    if (c->nested || c->started || c->elapsed > 0) {
        Log::Warning("TWEEN: {} must be set before the tween starts or joins a sequence; ignored.", what);
        return nullptr;
    }
    return c;
}

// Tells only that the tween is alive and not paused; it is also true before the first movement.
template <class Self>
bool TweenApi<Self>::IsPlaying() const {
    TweenCore* c = Core();
    return c && !c->paused;
}

template <class Self>
float TweenApi<Self>::Duration(bool includeLoops) const {
    TweenCore* c = Core();
    if (!c) return 0;
    return float(includeLoops ? c->FullDuration() : c->duration);
}

// Reports position, not the elapsed field that the start checks look at.
template <class Self>
float TweenApi<Self>::Elapsed() const {
    TweenCore* c = Core();
    return c ? float(c->position) : 0.0f;
}

template <class Self>
int TweenApi<Self>::CompletedLoops() const {
    TweenCore* c = Core();
    // The count is kept in a wider type, so it is capped at the largest int rather than wrapping
    // to a negative number.
    return c ? int(std::min<long long>(c->completedLoops, std::numeric_limits<int>::max())) : 0;
}

template <class Self>
Object* TweenApi<Self>::Owner() const {
    TweenCore* c = Core();
    return c ? c->owner.Get() : nullptr;
}

template <class Self>
Self& TweenApi<Self>::SetEase(Ease ease, float overshoot, float period) {
    if (TweenCore* c = Core()) {
        c->ease = ease;
        c->overshoot = std::isfinite(overshoot) ? overshoot : kDefaultOvershoot;
        c->period = std::isfinite(period) ? period : 0.0f;
        // A named ease replaces a custom curve set earlier. The pointer is tested instead of
        // calling Extras(), since a tween without extras has no curve to clear.
        if (c->extras) c->extras->customEase = nullptr;
    }
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetEase(std::function<float(float)> curve) {
    if (TweenCore* c = Core()) c->Extras().customEase = std::move(curve);
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetDelay(float seconds) {
    if (TweenCore* c = CoreBeforeStart("A delay")) {
        // The negated comparison catches NaN as well as negatives, and isfinite catches infinity.
        // A refused value resets the delay to 0 instead of keeping an earlier one.
        if (!(seconds >= 0) || !std::isfinite(seconds)) {
            Log::Warning("TWEEN: delay {} is not a length of time; no delay.", seconds);
            seconds = 0;
        }
        c->delay = seconds;
    }
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetLoops(int loops, LoopType type) {
    if (TweenCore* c = CoreBeforeStart("Loops")) {
        // Any negative count means endless and is stored as -1; 0 becomes 1, and 5 stays 5.
        c->loops = loops < 0 ? -1 : std::max(loops, 1);
        c->loopType = type;
        // Endless passes of no length would never use up any time. A sequence is exempt because
        // its duration can still be 0 here and grow with later steps.
        if (c->loops < 0 && c->duration <= 0 && !c->IsSequence()) {
            Log::Warning("TWEEN: an endless loop of no length plays once.");
            c->loops = 1;
        }
    }
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetId(TweenId id) {
    if (TweenCore* c = Core()) c->Extras().id = std::move(id);
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetRelative(bool relative) {
    if (TweenCore* c = CoreBeforeStart("Relative")) {
        if (!c->SetRelative(relative)) Log::Warning("TWEEN: only value tweens can be relative; ignored.");
    }
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetIgnoreTimeScale(bool ignore) {
    if (TweenCore* c = Core()) c->ignoreTimeScale = ignore;
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetTimeScale(float scale) {
    // A negative, NaN or infinite scale is stored as 0, not as the neutral 1.
    if (TweenCore* c = Core()) c->timeScale = (scale >= 0 && std::isfinite(scale)) ? scale : 0.0f;
    return self();
}

template <class Self>
Self& TweenApi<Self>::SetLink(Object* other) {
    if (TweenCore* c = Core()) {
        // hasLink remembers that a link was set, so a link that later reads as null can be told
        // from never having had one. Passing null removes the link.
        c->link = other;
        c->hasLink = other != nullptr;
    }
    return self();
}

// Each event holds one callback: setting it again, here and in the setters below, replaces the
// earlier one.
template <class Self>
Self& TweenApi<Self>::OnStart(std::function<void()> fn) {
    if (TweenCore* c = Core()) c->Extras().onStart = std::move(fn);
    return self();
}
template <class Self>
Self& TweenApi<Self>::OnUpdate(std::function<void()> fn) {
    if (TweenCore* c = Core()) c->Extras().onUpdate = std::move(fn);
    return self();
}
template <class Self>
Self& TweenApi<Self>::OnStepComplete(std::function<void()> fn) {
    if (TweenCore* c = Core()) c->Extras().onStepComplete = std::move(fn);
    return self();
}
template <class Self>
Self& TweenApi<Self>::OnComplete(std::function<void()> fn) {
    if (TweenCore* c = Core()) c->Extras().onComplete = std::move(fn);
    return self();
}
template <class Self>
Self& TweenApi<Self>::OnKill(std::function<void()> fn) {
    if (TweenCore* c = Core()) c->Extras().onKill = std::move(fn);
    return self();
}

template <class Self>
void TweenApi<Self>::Kill(bool complete) {
    // Goes through the core's own runner, not the current one, as the two can differ. Once the
    // core is marked killed, a repeated call finds nothing and does nothing.
    if (TweenCore* c = Core()) c->runner->KillCore(c, complete);
}

template <class Self>
void TweenApi<Self>::Complete() {
    if (TweenCore* c = Core()) c->runner->CompleteCore(c);
}

template <class Self>
void TweenApi<Self>::Pause() {
    if (TweenCore* c = Core()) {
        if (c->nested)
            Log::Warning("TWEEN: a tween inside a sequence pauses with its sequence; ignored.");
        else
            c->paused = true;
    }
}

template <class Self>
void TweenApi<Self>::Play() {
    // Unlike Pause, this is allowed inside a sequence, so a tween paused before it joined can
    // still be released.
    if (TweenCore* c = Core()) c->paused = false;
}

template <class Self>
void TweenApi<Self>::TogglePause() {
    if (TweenCore* c = Core()) {
        if (c->paused)
            Play();
        else
            Pause();
    }
}

// The member templates are defined in this source file, so other files can link only against the
// two instantiations made here. They must stay below the definitions, and another handle type
// would need its own line.
template class TweenApi<Tween>;
template class TweenApi<Sequence>;

// ---- punch and shake keyframes ----

namespace {
// The number of stretches between keyframes: vibrato per second times the duration. 0.5 s at 10
// gives 5; 0.1 s gives 1, raised to 2 so that there is one inner keyframe and n - 1 never divides
// by zero. The cap is applied before the cast because converting a float too large for int is
// undefined.
int Segments(float duration, int vibrato) {
    float d = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    float n = float(std::max(vibrato, 1)) * d;
    return std::max(2, int(std::min(n, 100000.0f)));
}
}  // namespace

// Returns n + 1 factors, with the first and last left at 0 so the value ends where it began. For
// 0.5 s, vibrato 10 and elasticity 1 they are 0, 1, -0.75, 0.5, -0.25, 0; elasticity 0.5 halves
// the negative ones.
std::vector<float> PunchFactors(float duration, int vibrato, float elasticity) {
    const int n = Segments(duration, vibrato);
    const float e = std::isfinite(elasticity) ? std::clamp(elasticity, 0.0f, 1.0f) : 1.0f;
    std::vector<float> k(size_t(n) + 1, 0.0f);
    for (int i = 1; i < n; ++i) {
        // Swings shrink evenly from the full punch; odd ones go out, even ones back past the start.
        float amplitude = 1.0f - float(i - 1) / float(n - 1);
        k[size_t(i)] = (i % 2 == 1) ? amplitude : -amplitude * e;
    }
    return k;
}

// Returns n + 1 offsets that are zero at both ends, for the caller to scale by its strength. With
// fadeOut and n = 5 the inner lengths are 1, 0.75, 0.5 and 0.25; otherwise they are all 1.
std::vector<Vec2> ShakeDirections(float duration, int vibrato, float randomness, bool fadeOut, bool oneAxis) {
    const int n = Segments(duration, vibrato);
    const float spread = std::isfinite(randomness) ? std::clamp(randomness, 0.0f, 180.0f) : 90.0f;
    RandomStream& rng = Random::Looks();
    std::vector<Vec2> dirs(size_t(n) + 1, Vec2{});
    // On one axis the first swing points fully along x, so the x part carries the whole strength;
    // otherwise it starts in a random direction.
    float angle = oneAxis ? 0.0f : rng.Range(0.0f, 360.0f);
    for (int i = 1; i < n; ++i) {
        // Each swing turns half a circle, give or take the spread, and so lands roughly opposite
        // the last. With a spread of 0 it goes back and forth along one line.
        if (i > 1) angle += 180.0f + rng.Range(-spread, spread);
        float size = fadeOut ? 1.0f - float(i - 1) / float(n - 1) : 1.0f;
        float r = angle * kDeg2Rad;
        dirs[size_t(i)] = Vec2{std::cos(r), std::sin(r)} * size;
    }
    return dirs;
}

}  // namespace detail

// ---- Tween ----

Tween::Tween(const Sequence& sequence) : TweenApi(sequence.core_.Get()) {}

// Without a runner the core is destroyed here and an empty handle returned, so chained setters do
// nothing. Duration and ease are set before the move, because core is null afterwards.
Tween Tween::Adopt(std::unique_ptr<detail::TweenCore> core, Object* owner, float duration) {
    TweenRunner* runner = TweenRunner::Current();
    if (!runner) {
        Log::Warning("TWEEN: no engine is running; the tween was not started.");
        return Tween();
    }
    if (!(duration >= 0) || !std::isfinite(duration)) {
        Log::Warning("TWEEN: duration {} is not a length of time; the tween ends at once.", duration);
        duration = 0;
    }
    core->duration = duration;
    core->ease = runner->DefaultEase();
    return Tween(runner->Adopt(std::move(core), owner));
}

Tween Tween::DelayedCall(Object* owner, float delay, std::function<void()> fn) {
    // An interval followed by a callback, returned as a plain Tween through the converting
    // constructor. A delay of 0 or less adds no interval, so the callback sits at time 0.
    return Sequence::Create(owner).AppendInterval(delay).AppendCallback(std::move(fn));
}

namespace {
// Node property tweens: the node is the owner, so the raw pointer inside is never used dead.
template <class V, class G, class S>
Tween NodeTween(Node* node, G get, S set, V end, float duration) {
    return Tween::To(node, std::move(get), std::move(set), end, duration);
}
}  // namespace

Tween Tween::Move(Node* node, Vec2 to, float duration) {
    return NodeTween(
        node, [node] { return node->Position().xy(); },
        [node](Vec2 v) {
            // z is read again at each write rather than captured, so a change of depth made during
            // the tween is kept.
            node->SetPosition({v, node->Position().z});
        },
        to, duration);
}
Tween Tween::MoveX(Node* node, float x, float duration) {
    return NodeTween(
        node, [node] { return node->Position().x; },
        [node](float v) {
            // Only x is replaced in a freshly read position, so MoveX and MoveY can run on one
            // node at the same time.
            Vec3 p = node->Position();
            p.x = v;
            node->SetPosition(p);
        },
        x, duration);
}
Tween Tween::MoveY(Node* node, float y, float duration) {
    return NodeTween(
        node, [node] { return node->Position().y; },
        [node](float v) {
            Vec3 p = node->Position();
            p.y = v;
            node->SetPosition(p);
        },
        y, duration);
}
Tween Tween::LocalMove(Node* node, Vec2 to, float duration) {
    return NodeTween(
        node, [node] { return node->LocalPosition().xy(); },
        [node](Vec2 v) {
            node->SetLocalPosition({v, node->LocalPosition().z});
        },
        to, duration);
}
Tween Tween::LocalMoveX(Node* node, float x, float duration) {
    return NodeTween(
        node, [node] { return node->LocalPosition().x; },
        [node](float v) {
            Vec3 p = node->LocalPosition();
            p.x = v;
            node->SetLocalPosition(p);
        },
        x, duration);
}
Tween Tween::LocalMoveY(Node* node, float y, float duration) {
    return NodeTween(
        node, [node] { return node->LocalPosition().y; },
        [node](float v) {
            Vec3 p = node->LocalPosition();
            p.y = v;
            node->SetLocalPosition(p);
        },
        y, duration);
}

Tween Tween::Rotate(Node* node, float degrees, float duration, RotateMode mode) {
    Tween t = NodeTween(
        node, [node] { return node->Rotation(); }, [node](float v) { node->SetRotation(v); }, degrees,
        duration);
    // The unchecked cast holds because the float end value makes this a ValueTween of float; a
    // change of value type must change it too. The core is null when no runner was there to adopt
    // it.
    if (auto* c = static_cast<detail::ValueTween<float>*>(t.Core()))
        c->shortestAngle = mode == RotateMode::Shortest;
    return t;
}
Tween Tween::LocalRotate(Node* node, float degrees, float duration, RotateMode mode) {
    Tween t = NodeTween(
        node, [node] { return node->LocalRotation(); }, [node](float v) { node->SetLocalRotation(v); },
        degrees, duration);
    if (auto* c = static_cast<detail::ValueTween<float>*>(t.Core()))
        c->shortestAngle = mode == RotateMode::Shortest;
    return t;
}
Tween Tween::Scale(Node* node, Vec2 to, float duration) {
    return NodeTween(
        node, [node] { return node->LocalScale(); }, [node](Vec2 v) { node->SetLocalScale(v); }, to,
        duration);
}
Tween Tween::Scale(Node* node, float uniform, float duration) {
    return Scale(node, Vec2{uniform, uniform}, duration);
}
Tween Tween::ScaleX(Node* node, float x, float duration) {
    return NodeTween(
        node, [node] { return node->LocalScale().x; },
        [node](float v) {
            node->SetLocalScale({v, node->LocalScale().y});
        },
        x, duration);
}
Tween Tween::ScaleY(Node* node, float y, float duration) {
    return NodeTween(
        node, [node] { return node->LocalScale().y; },
        [node](float v) {
            node->SetLocalScale({node->LocalScale().x, v});
        },
        y, duration);
}

namespace {
// This getter and the setter below serve both punch and shake, which therefore move the node in
// local space and leave its z alone.
auto LocalXY(Node* node) {
    return [node] { return node->LocalPosition().xy(); };
}
auto SetLocalXY(Node* node) {
    return [node](Vec2 v) { node->SetLocalPosition({v, node->LocalPosition().z}); };
}
}  // namespace

Tween Tween::PunchPosition(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    return Punch(node, LocalXY(node), SetLocalXY(node), punch, duration, vibrato, elasticity);
}
Tween Tween::PunchRotation(Node* node, float degrees, float duration, int vibrato, float elasticity) {
    // Member pointers are enough here because the whole value is written; position needs the
    // lambdas above to keep z.
    return Punch(node, &Node::LocalRotation, &Node::SetLocalRotation, degrees, duration, vibrato, elasticity);
}
Tween Tween::PunchScale(Node* node, Vec2 punch, float duration, int vibrato, float elasticity) {
    return Punch(node, &Node::LocalScale, &Node::SetLocalScale, punch, duration, vibrato, elasticity);
}
Tween Tween::PunchScale(Node* node, float punch, float duration, int vibrato, float elasticity) {
    return PunchScale(node, Vec2{punch, punch}, duration, vibrato, elasticity);
}
Tween Tween::ShakePosition(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                           bool fadeOut) {
    return Shake(node, LocalXY(node), SetLocalXY(node), duration, strength, vibrato, randomness, fadeOut);
}
Tween Tween::ShakePosition(Node* node, float duration, float strength, int vibrato, float randomness,
                           bool fadeOut) {
    return ShakePosition(node, duration, Vec2{strength, strength}, vibrato, randomness, fadeOut);
}
// Duration comes before degrees here but after them in PunchRotation. Both are floats, so swapped
// arguments would compile without a word.
Tween Tween::ShakeRotation(Node* node, float duration, float degrees, int vibrato, float randomness,
                           bool fadeOut) {
    return Shake(node, &Node::LocalRotation, &Node::SetLocalRotation, duration, degrees, vibrato, randomness,
                 fadeOut);
}
Tween Tween::ShakeScale(Node* node, float duration, Vec2 strength, int vibrato, float randomness,
                        bool fadeOut) {
    return Shake(node, &Node::LocalScale, &Node::SetLocalScale, duration, strength, vibrato, randomness,
                 fadeOut);
}
Tween Tween::ShakeScale(Node* node, float duration, float strength, int vibrato, float randomness,
                        bool fadeOut) {
    return ShakeScale(node, duration, Vec2{strength, strength}, vibrato, randomness, fadeOut);
}

// ---- Sequence ----

Sequence Sequence::Create(Object* owner) {
    TweenRunner* runner = TweenRunner::Current();
    if (!runner) {
        Log::Warning("TWEEN: no engine is running; the sequence was not started.");
        return Sequence();
    }
    auto core = std::make_unique<detail::SequenceCore>();
    // Set explicitly, since the runner's default ease is given out only in Tween::Adopt, which
    // sequences do not pass through.
    core->ease = Ease::Linear;
    return Sequence(runner->Adopt(std::move(core), owner));
}

// Guards each change to the steps: a sequence can be edited only before it starts or joins
// another. The cast relies on Create, which puts a SequenceCore behind the handle. The text in
// what begins the log sentence, as in "Appending to a sequence".
detail::SequenceCore* Sequence::Building(const char* what) const {
    detail::TweenCore* c = Core();
    if (!c) return nullptr;
    if (c->nested || c->started || c->elapsed > 0) {
        Log::Warning("TWEEN: {} a sequence that has started or joined another; ignored.", what);
        return nullptr;
    }
    return static_cast<detail::SequenceCore*>(c);
}

// Places a tween at a given time and reports whether it did, so callers move lastStart only on
// success. All the checks come before Release, so a refused tween stays with its runner.
bool Sequence::Put(double at, const Tween& tween, const char* what) {
    detail::SequenceCore* s = Building(what);
    if (!s) return false;
    detail::TweenCore* c = tween.Core();
    if (!c) return false;  // its owner is gone, or it never started: nothing to place
    // The first test stops a sequence from being placed in itself. The runners must match because
    // the core is released from the sequence's runner.
    if (c == s || c->nested || c->started || c->elapsed > 0 || c->runner != s->runner) {
        Log::Warning(
            "TWEEN: {} a sequence needs a tween that has not started and is in no sequence; ignored.", what);
        return false;
    }
    // An endless step would leave the sequence without an end, so it is cut to one pass.
    if (c->Endless()) {
        Log::Warning("TWEEN: an endless tween inside a sequence plays once.");
        c->loops = 1;
    }
    // Ownership passes from the runner to the step here.
    auto owned = s->runner->Release(c);
    if (!owned) return false;
    s->AddStep(std::max(at, 0.0), std::move(owned), nullptr);
    return true;
}

Sequence& Sequence::Append(const Tween& tween) {
    if (detail::SequenceCore* s = Building("Appending to")) {
        // The end is read before Put, so lastStart becomes the start of the new step even though
        // adding it can move the end. Checking Building first also means a late call is logged
        // once, as Put is then skipped.
        double at = s->duration;
        if (Put(at, tween, "Appending to")) s->lastStart = at;
    }
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    // Starts together with the latest placed step and leaves lastStart alone, so several joins in
    // a row share one start. After a 1 s and a 2 s tween are appended, a join starts at 1.
    if (detail::SequenceCore* s = Building("Joining in")) Put(s->lastStart, tween, "Joining in");
    return *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) {
    if (detail::SequenceCore* s = Building("Inserting into")) {
        // Negative, NaN and infinite times become 0. A later Join lines up with the inserted step,
        // not with the end of the sequence.
        double at = std::isfinite(time) ? std::max(double(time), 0.0) : 0.0;
        if (Put(at, tween, "Inserting into")) s->lastStart = at;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (detail::SequenceCore* s = Building("Appending to")) {
        // The callback counts as the latest step, so a following Join starts at the moment it
        // fires.
        s->lastStart = s->duration;
        s->AddStep(s->duration, nullptr, std::move(fn));
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> fn) {
    if (detail::SequenceCore* s = Building("Inserting into")) {
        double at = std::isfinite(time) ? std::max(double(time), 0.0) : 0.0;
        s->lastStart = at;
        s->AddStep(at, nullptr, std::move(fn));
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (detail::SequenceCore* s = Building("Appending to")) {
        // A pause is no step, only a later end. With a duration of 1, an interval of 0.5 moves
        // both the end and lastStart to 1.5, so Join and Append then start at the same time.
        if (std::isfinite(seconds) && seconds > 0) s->duration += seconds;
        s->lastStart = s->duration;
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (detail::SequenceCore* s = Building("Prepending to")) {
        if (std::isfinite(seconds) && seconds > 0) {
            // Steps, end and lastStart must shift by the same amount, or a later Join would miss
            // its partner. Steps at 0 and 1 with an end at 3 become 0.5, 1.5 and 3.5 after 0.5 s,
            // and lastStart goes from 1 to 1.5.
            s->ShiftSteps(seconds);
            s->duration += seconds;
            s->lastStart += seconds;
        }
    }
    return *this;
}

}  // namespace eng
