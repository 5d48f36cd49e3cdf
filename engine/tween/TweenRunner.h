#pragma once
// The engine's tween system: owns every running tween and sequence and advances them once per
// frame in the systems' Update phase (after components' Update and the routines). Reach it with
// TweenRunner::Current() or Engine::Current()->GetSystem<TweenRunner>().
//
// A tween is bound to its owner object: once the owner is gone (or being destroyed) the tween
// dies silently, and no setter or callback of it ever runs again. A tween created while a frame
// runs starts counting from the next frame's advance, like a routine's wait.
//
// The lookups below see top-level tweens and sequences; a tween inside a sequence is found, killed
// and completed through its sequence.
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenCore.h"
#include "engine/tween/TweenId.h"

namespace eng {

class TweenRunner : public System {
public:
    TweenRunner() = default;
    ~TweenRunner() override;
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // The running engine's tween system (created on first use); null without an engine.
    static TweenRunner* Current();

    // Frame hook: advances with the engine clock's scaled and unscaled frame times.
    void Update(float dt) override;
    // Kills (OnKill runs, OnComplete does not) the tweens whose owner just became inactive.
    void NodeDeactivated(Node& node) override;
    // Advances every tween: `scaledDt` for most, `unscaledDt` for those that ignore the time scale.
    void Advance(float scaledDt, float unscaledDt);

    // True while a live tween (playing, paused or in its delay) carries `id`.
    bool IsTweening(const TweenId& id) const;
    // True while a live tween is owned by `owner`.
    bool IsTweeningTarget(const Object* owner) const;
    // Kills the tweens carrying `id`; with `complete` they first jump to their end and raise their
    // callbacks (endless ones are only killed). Returns how many were killed.
    int Kill(const TweenId& id, bool complete = false);
    // The same for the tweens owned by `owner`.
    int KillTarget(const Object* owner, bool complete = false);
    // Sends the tweens carrying `id` to their end (endless ones are left alone); returns how many.
    int Complete(const TweenId& id);
    // Kills every tween; returns how many.
    int KillAll(bool complete = false);
    // Live top-level tweens and sequences (nested ones count with their sequence).
    size_t ActiveCount() const;

    // Ease of new tweens that do not choose one (sequences are linear unless told otherwise).
    Ease DefaultEase() const { return defaultEase_; }
    void SetDefaultEase(Ease ease) { defaultEase_ = ease; }

    // ---- used by the Tween and Sequence handles ----
    // Takes a new tween bound to `owner`; null (with a log line) when the owner is missing or dying.
    detail::TweenCore* Adopt(std::unique_ptr<detail::TweenCore> core, Object* owner);
    // Hands a top-level tween over to a sequence.
    std::unique_ptr<detail::TweenCore> Release(detail::TweenCore* core);
    void KillCore(detail::TweenCore* core, bool complete);
    void CompleteCore(detail::TweenCore* core);

private:
    bool Matches(const detail::TweenCore* t) const { return t && !t->killed && t->AliveNow(); }
    template <class Pred>
    int KillWhere(Pred pred, bool complete);
    void Compact();

    std::vector<std::unique_ptr<detail::TweenCore>> tweens_;  // null where one left
    Ease defaultEase_ = Ease::OutQuad;
    int busy_ = 0;  // callbacks are running: keep every tween in memory
    bool dirty_ = false;
};

}  // namespace eng
