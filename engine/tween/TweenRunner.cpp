/*
 * Holds the tweens in one vector and drives them: Advance adds frame time, moves each tween to its
 * new position and ends those that finished, while the kill and complete calls end them early.
 * These steps can run user callbacks that call back into the runner, so ending a tween only marks
 * it killed and sets dirty_. Compact frees the marked ones later, and only while busy_ is zero, so
 * no tween is deleted beneath a running callback. A tween's runnerIndex names its slot; Adopt sets
 * it and Compact renews it.
 */
#include "engine/tween/TweenRunner.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {
namespace {
long long CurrentFrame() {
    Engine* e = Engine::Current();
    return e ? e->FrameCount() : -2;  // never equal to a tween's "born outside any engine" mark
}

// A tween's owner is a node or a component; either is inactive when its node is.
bool Inactive(const Object* owner) {
    if (auto* n = dynamic_cast<const Node*>(owner)) return !n->ActiveInHierarchy();
    if (auto* c = dynamic_cast<const Component*>(owner))
        return !c->GetNode() || !c->GetNode()->ActiveInHierarchy();
    // A null owner ends here too, since both casts of null give null, and so counts as not
    // inactive.
    return false;
}
}  // namespace

TweenRunner::~TweenRunner() {
    // The engine is going away with everything the tweens own: no callbacks.
    for (auto& t : tweens_)
        if (t) t->MarkKilled(false);
    tweens_.clear();
}

TweenRunner* TweenRunner::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<TweenRunner>() : nullptr;
}

void TweenRunner::Update(float dt) {
    Engine* e = Engine::Current();
    // Without an engine there is no second clock, so dt serves as both times.
    Advance(dt, e ? e->GetClock().UnscaledDeltaTime() : dt);
}

void TweenRunner::NodeDeactivated(Node&) {
    // Any owner below the node may be hit; the owner's own state says which.
    KillWhere([](const detail::TweenCore& t) { return Inactive(t.owner.Get()); }, false);
}

// On refusal the core is destroyed on return, because the parameter owns it; a raw pointer the
// caller kept to it is then dangling.
detail::TweenCore* TweenRunner::Adopt(std::unique_ptr<detail::TweenCore> core, Object* owner) {
    if (!owner || owner->IsDestroyRequested()) {
        Log::Warning("TWEEN: a tween needs a live owner; it was not started.");
        return nullptr;
    }
    if (Inactive(owner)) {  // as a routine: nothing is timed for a hidden object
        Log::Warning("TWEEN: a tween cannot start on an inactive owner; it was not started.");
        return nullptr;
    }
    core->runner = this;
    core->owner = owner;
    Engine* e = Engine::Current();
    core->bornFrame = e ? e->FrameCount() : -1;
    core->runnerIndex = tweens_.size();
    detail::TweenCore* raw = core.get();
    tweens_.push_back(std::move(core));
    return raw;
}

// Moves the core out and leaves a null slot, which the loops skip and Compact drops. An index that
// does not lead back to this very core gives null and changes nothing.
std::unique_ptr<detail::TweenCore> TweenRunner::Release(detail::TweenCore* core) {
    size_t i = core->runnerIndex;
    if (i >= tweens_.size() || tweens_[i].get() != core) return nullptr;
    dirty_ = true;
    return std::move(tweens_[i]);
}

void TweenRunner::Advance(float scaledDt, float unscaledDt) {
    if (busy_ > 0) {
        Log::Warning("TWEEN: the tweens were advanced from inside a tween callback; ignored.");
        return;
    }
    // Held above zero for the whole pass, so Compact cannot shift slots under the loop index and a
    // nested Advance is refused.
    ++busy_;
    detail::UserCodeRan();  // the world changed since the last advance
    const long long frame = CurrentFrame();
    const size_t n = tweens_.size();  // tweens started during the pass begin next frame
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* t = tweens_[i].get();
        if (!t || t->killed) continue;
        if (!t->Alive()) {  // the owner went: die without a word
            t->MarkKilled(false);
            dirty_ = true;
            continue;
        }
        if (t->bornFrame == frame) {  // created during this frame: its time starts now
            // With the mark cleared, a second Advance within the same frame does count time for
            // it.
            t->bornFrame = -1;
            continue;
        }
        if (t->paused) continue;
        double dt = double(t->ignoreTimeScale ? unscaledDt : scaledDt) * double(t->timeScale);
        // Written this way round so that NaN, as well as a negative step, becomes zero.
        if (!(dt > 0)) dt = 0;
        t->elapsed += dt;
        if (t->elapsed + detail::kTimeEpsilon < t->delay) continue;
        ++t->running;
        // The position excludes the delay: with a delay of 0.5 and 0.6 elapsed, the tween goes to
        // 0.1. The clamp covers elapsed time that is short of the delay by less than kTimeEpsilon.
        t->GotoPosition(std::max(0.0, t->elapsed - t->delay), true);
        --t->running;
        // The move may have run callbacks, so the state is read afresh: a kill comes first, then a
        // lost owner, then a requested completion, and last a natural end.
        if (t->killed) {
            dirty_ = true;
        } else if (!t->Alive()) {
            t->MarkKilled(false);
            dirty_ = true;
        } else if (t->pendingComplete) {
            t->pendingComplete = false;
            CompleteCore(t);
        } else if (t->completed) {
            KillCore(t, false);
        }
    }
    --busy_;
    Compact();
}

// The tween stays in its slot until a later Compact, so the caller's pointer is still valid when
// this returns.
void TweenRunner::KillCore(detail::TweenCore* t, bool complete) {
    if (!t || t->killed) return;
    if (t->nested) {
        Log::Warning("TWEEN: a tween inside a sequence cannot be killed on its own; kill the sequence.");
        return;
    }
    // An endless tween has no end to jump to, so it falls through to the plain kill.
    if (complete && !t->Endless()) {
        CompleteCore(t);  // completing kills it
        return;
    }
    ++busy_;
    t->MarkKilled(true);
    --busy_;
    dirty_ = true;
}

void TweenRunner::CompleteCore(detail::TweenCore* t) {
    if (!t || t->killed) return;
    if (t->nested) {
        Log::Warning(
            "TWEEN: a tween inside a sequence cannot be completed on its own; complete the sequence.");
        return;
    }
    if (t->Endless()) return;
    if (!t->Alive()) {
        t->MarkKilled(false);
        dirty_ = true;
        return;
    }
    if (t->running > 0) {  // asked from one of its own callbacks: finish after this move
        // When the callback came from Advance's move, Advance sees this flag once GotoPosition has
        // returned and calls here again with running back down.
        t->pendingComplete = true;
        return;
    }
    const double full = t->FullDuration();
    // With a delay of 0.5 and a duration of 2, elapsed becomes at least 2.5, so completing during
    // the delay skips what is left of it.
    t->elapsed = std::max(t->elapsed, t->delay + full);
    ++busy_;
    ++t->running;
    t->GotoPosition(full, true);
    --t->running;
    // A request made by a callback during this last move is already met.
    t->pendingComplete = false;
    // The callbacks may have killed the tween, which then needs no second kill, or lost its owner,
    // which makes the kill silent.
    if (!t->killed) t->MarkKilled(t->Alive());
    --busy_;
    dirty_ = true;
}

template <class Pred>
int TweenRunner::KillWhere(Pred pred, bool complete) {
    // Callbacks may start or kill tweens: pick first, then kill those still alive.
    std::vector<Ref<detail::TweenCore>> hits;
    for (auto& t : tweens_)
        if (Matches(t.get()) && pred(*t)) hits.emplace_back(t.get());
    int count = 0;
    for (auto& r : hits)
        if (detail::TweenCore* t = r.Get(); t && !t->killed) {
            KillCore(t, complete);
            // A tween caught in the middle of its own move counts as well, although its completion
            // is only deferred.
            ++count;
        }
    Compact();
    return count;
}

bool TweenRunner::IsTweening(const TweenId& id) const {
    if (!id.IsSet()) return false;
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](auto& t) { return Matches(t.get()) && t->HasId(id); });
}

bool TweenRunner::IsTweeningTarget(const Object* owner) const {
    if (!owner) return false;
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](auto& t) { return Matches(t.get()) && t->owner.Get() == owner; });
}

int TweenRunner::Kill(const TweenId& id, bool complete) {
    if (!id.IsSet()) return 0;
    return KillWhere([&](const detail::TweenCore& t) { return t.HasId(id); }, complete);
}

int TweenRunner::KillTarget(const Object* owner, bool complete) {
    if (!owner) return 0;
    return KillWhere([&](const detail::TweenCore& t) { return t.owner.Get() == owner; }, complete);
}

int TweenRunner::KillAll(bool complete) {
    return KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

// Endless tweens are left out while collecting, so they are neither ended nor counted.
int TweenRunner::Complete(const TweenId& id) {
    if (!id.IsSet()) return 0;
    std::vector<Ref<detail::TweenCore>> hits;
    for (auto& t : tweens_)
        if (Matches(t.get()) && t->HasId(id) && !t->Endless()) hits.emplace_back(t.get());
    int count = 0;
    for (auto& r : hits)
        if (detail::TweenCore* t = r.Get(); t && !t->killed) {
            CompleteCore(t);
            ++count;
        }
    Compact();
    return count;
}

size_t TweenRunner::ActiveCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(), [&](auto& t) { return Matches(t.get()); }));
}

void TweenRunner::Compact() {
    if (!dirty_ || busy_ > 0) return;  // never free a tween whose callback is on the stack
    dirty_ = false;
    size_t w = 0;
    for (size_t r = 0; r < tweens_.size(); ++r) {
        // Survivors slide down in order: from slots A, null, C, the last moves to slot 1 and gets
        // runnerIndex 1, and the resize to 2 cuts off the emptied tail.
        if (!tweens_[r] || tweens_[r]->killed) continue;
        if (w != r) tweens_[w] = std::move(tweens_[r]);
        tweens_[w]->runnerIndex = w;
        ++w;
    }
    tweens_.resize(w);
}

}  // namespace eng
