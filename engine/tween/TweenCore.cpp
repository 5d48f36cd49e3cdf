/*
 * Moves tweens along their playing time and runs the steps of sequences. A move enters at
 * GotoPosition, which cuts the distance at loop boundaries and hands each piece to the virtual
 * Render; a sequence's Render eases both times and calls GotoPosition on its nested tweens, so the
 * recursion follows the nesting. The position, renderedLoop and completedLoops fields carry the
 * state from one move to the next. A false result means that tween is dead and its move stopped
 * there. After a user callback UserCodeRan is called, so the next Alive check looks the owner up
 * again.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::detail {
namespace {
// A move that would cross more loops than this skips the ones in between unseen (a very short
// endless loop after a long stall), so one frame never spins through millions of loops.
constexpr double kMaxLoopsPerMove = 1000;
}  // namespace

double TweenCore::FullDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    // Written as the last loop's start plus one loop, the same arithmetic GotoPosition uses for a
    // loop's end, so both give the identical double and the comparisons there hold exactly.
    return double(LoopCount() - 1) * duration + duration;
}

bool TweenCore::FireSlot(std::function<void()>& slot) {
    if (!slot) return true;
    if (Dead()) return false;
    // The callback may replace itself (or its tween's other callbacks); keep it alive while it runs.
    std::function<void()> fn = std::move(slot);
    // While the callback runs its slot is empty, so a nested move that reaches it again does not
    // recurse; afterwards it goes back unless the callback stored a new one.
    slot = nullptr;
    fn();
    UserCodeRan();
    if (!slot) slot = std::move(fn);
    return !Dead();
}

bool TweenCore::Fire(Callback which) {
    if (!extras || !(extras.get()->*which)) return true;
    return FireSlot(extras.get()->*which);
}

void TweenCore::RaiseKill(bool callbacks) {
    // Tests Alive rather than Dead, because MarkKilled has already set killed by now.
    if (!callbacks || !extras || !extras->onKill || !Alive()) return;
    auto fn = std::move(extras->onKill);
    extras->onKill = nullptr;
    fn();
    UserCodeRan();
}

void TweenCore::MarkKilled(bool callbacks) {
    if (killed) return;
    killed = true;  // first, so a callback that kills again does nothing
    RaiseKill(callbacks);
}

// With no length there is no time to compare, so completed decides whether a forward pass still
// has work. Three loops raise OnStepComplete twice inside the for loop, then OnUpdate, the third
// OnStepComplete and OnComplete.
bool TweenCore::GotoZeroLength(bool callbacks, bool backward) {
    if (backward) {
        if (!rendered) return true;
        // Passing reversed as true makes a zero-length value tween draw its start value; clearing
        // completed below lets a later forward pass play it again.
        if (!Render(0, 0, 0, true, false, false)) return false;
        completed = false;
        completedLoops = 0;
        return !Dead();
    }
    if (completed) return true;
    const long long total = Endless() ? 1 : LoopCount();
    for (long long L = 0; L < total; ++L) {
        if (!Render(0, 0, L, Reversed(L), true, callbacks)) return false;
        rendered = true;
        renderedLoop = L;
        completedLoops = L + 1;
        if (L + 1 < total && callbacks && !Fire(&TweenExtras::onStepComplete)) return false;
    }
    completed = true;
    if (callbacks && !(Fire(&TweenExtras::onUpdate) && Fire(&TweenExtras::onStepComplete) &&
                       Fire(&TweenExtras::onComplete)))
        return false;
    return !Dead();
}

bool TweenCore::GotoPosition(double target, bool callbacks, bool backward) {
    if (Dead()) return false;
    if (!started) {
        if (backward) return true;  // never reached: nothing to undo
        // Set before Startup and OnStart, so a move made from inside them does not start the tween
        // twice. Start values are captured before OnStart runs.
        started = true;
        Startup();
        if (callbacks && !Fire(&TweenExtras::onStart)) return false;
    }
    if (duration <= 0) return GotoZeroLength(callbacks, backward);

    const double d = duration;
    const double full = FullDuration();
    const long long total = LoopCount();
    // Written as a negation so that NaN also becomes 0.
    if (!(target > 0)) target = 0;
    if (target >= full - kTimeEpsilon) {
        target = full;
    } else if (const double ls = double(renderedLoop) * d;
               !(target > ls + kTimeEpsilon && target < ls + d - kTimeEpsilon)) {
        // Near a loop boundary: frame times that add up to it in float arithmetic reach it.
        double k = std::floor(target / d + 0.5);
        // With d = 0.5, a target of 0.499995 gives k = 1 and lies within the tolerance, so it
        // becomes exactly 0.5 and the loop ends in this move.
        if (std::fabs(target - k * d) < kTimeEpsilon) target = k * d;
    }

    double cur = position;
    long long L = renderedLoop;
    if (target == cur) {
        if (rendered) return true;
        const bool rev = Reversed(L);
        const double lt = cur - double(L) * d;
        if (!Render(rev ? d - lt : lt, rev ? d - lt : lt, L, rev, true, callbacks)) return false;
        rendered = true;
        return !callbacks || Fire(&TweenExtras::onUpdate);
    }

    const bool wasCompleted = completed;
    bool stepDone = false;  // the last segment ended a loop; its OnStepComplete follows OnUpdate
    if (target > cur) {
        bool fresh = !rendered;
        if (target - cur > kMaxLoopsPerMove * d) {
            // With d = 0.001, a move from 0 to 5.0005 gives 4999: playing resumes at that loop's
            // end and only loop 5000 is drawn. Skipped loops count in completedLoops but raise
            // nothing.
            long long before = (long long)(target / d) - 1;  // the loop before the target's
            if (before > L && before < total) {
                L = before;
                cur = double(L) * d + d;
                completedLoops = L + 1;
                fresh = false;
            }
        }
        while (true) {
            const double ls = double(L) * d, le = ls + d;
            // A position exactly on a boundary still belongs to the finished loop. The next loop
            // is entered, and a sequence rewound, only when a move goes further, so the end state
            // stays visible until then.
            if (cur >= le) {
                if (L + 1 >= total) break;
                if (stepDone) {
                    stepDone = false;
                    if (callbacks && !Fire(&TweenExtras::onStepComplete)) return false;
                }
                ++L;
                cur = double(L) * d;
                fresh = true;
                if (loopType != LoopType::Yoyo) JumpLoop(true);
                if (Dead()) return false;
                continue;
            }
            const double segEnd = std::min(target, le);
            const bool rev = Reversed(L);
            const double a = cur - ls, b = segEnd - ls;
            // In a yoyo the steps at the turning point already ran at the end of the previous
            // loop, so including them here would run them twice.
            const bool includeStart = fresh && (L == 0 ? !rendered : loopType != LoopType::Yoyo);
            // Mirrored example: with d = 2, moving from 2.5 to 3 in yoyo loop 1 gives a = 0.5 and
            // b = 1, drawn as 1.5 to 1.
            if (!Render(rev ? d - a : a, rev ? d - b : b, L, rev, includeStart, callbacks)) return false;
            rendered = true;
            renderedLoop = L;
            fresh = false;
            cur = segEnd;
            position = cur;
            if (segEnd >= le) {
                completedLoops = L + 1;
                stepDone = true;
            }
            if (cur >= target) break;
        }
    } else {
        while (true) {
            const double ls = double(L) * d;
            if (cur <= ls) {
                if (L == 0) break;
                --L;
                cur = double(L) * d + d;
                if (loopType != LoopType::Yoyo) JumpLoop(false);
                if (Dead()) return false;
                continue;
            }
            const double segEnd = std::max(target, ls);
            const bool rev = Reversed(L);
            const double a = cur - ls, b = segEnd - ls;
            if (!Render(rev ? d - a : a, rev ? d - b : b, L, rev, false, callbacks)) return false;
            renderedLoop = L;
            // The loop being undone no longer counts as completed, so completed is cleared below
            // and OnComplete can run again on a later forward pass.
            completedLoops = L;
            cur = segEnd;
            position = cur;
            if (cur <= target) break;
        }
    }
    position = cur;
    completed = !Endless() && completedLoops >= total;
    if (callbacks) {
        if (!Fire(&TweenExtras::onUpdate)) return false;
        if (stepDone && !Fire(&TweenExtras::onStepComplete)) return false;
        if (completed && !wasCompleted && !Fire(&TweenExtras::onComplete)) return false;
    }
    return !Dead();
}

// ---- SequenceCore ----

void SequenceCore::AddStep(double at, std::unique_ptr<TweenCore> tween, std::function<void()> callback) {
    Step s;
    if (tween) {
        tween->nested = true;
        tween->parent = this;
        // A tween put at 1 with a delay of 0.5 and two loops of 1 second occupies 1.5 to 3.5.
        s.start = at + tween->delay;
        s.end = s.start + tween->FullDuration();
        s.tween = std::move(tween);
    } else {
        s.start = s.end = at;
        s.callback = std::move(callback);
    }
    duration = std::max(duration, s.end);
    // Forward stops at the first step still ahead, so the order by start must hold.
    auto it = std::upper_bound(steps.begin(), steps.end(), s.start,
                               [](double v, const Step& x) { return v < x.start; });
    steps.insert(it, std::move(s));
}

// Leaves duration and lastStart alone; a caller that needs them shifted must do so itself.
void SequenceCore::ShiftSteps(double by) {
    for (auto& s : steps) {
        s.start += by;
        s.end += by;
    }
}

void SequenceCore::MarkKilled(bool callbacks) {
    if (killed) return;
    killed = true;
    // Nested tweens raise OnKill before the sequence does.
    for (auto& s : steps)
        if (s.tween) s.tween->MarkKilled(callbacks);
    RaiseKill(callbacks);
}

double SequenceCore::EasedTime(double t) const {
    if (duration <= 0 || (ease == Ease::Linear && !(extras && extras->customEase))) return t;
    return double(EaseAt(float(t / duration))) * duration;
}

bool SequenceCore::Render(double from, double to, long long, bool, bool includeStart, bool callbacks) {
    from = EasedTime(from);
    to = EasedTime(to);
    // Direction comes from the eased times, since an ease that overshoots can run the timeline
    // back while the sequence itself plays forward.
    return to >= from ? Forward(from, to, includeStart, callbacks) : Backward(from, to, callbacks);
}

bool SequenceCore::Forward(double from, double to, bool includeStart, bool callbacks) {
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        if (s.start > to + kTimeEpsilon) break;  // this and every later step are still ahead
        // Steps that ended before `from` were done by an earlier pass.
        if (includeStart ? s.end < from - kTimeEpsilon : s.end <= from + kTimeEpsilon) continue;
        if (s.tween) {
            // The result is ignored on purpose of the check below: a dead nested tween does not
            // stop the sequence, only the sequence's own death does.
            s.tween->GotoPosition(std::clamp(to - s.start, 0.0, s.end - s.start), callbacks);
        } else if (callbacks && !FireSlot(s.callback)) {
            return false;
        }
        if (Dead()) return false;
    }
    return true;
}

bool SequenceCore::Backward(double from, double to, bool callbacks) {
    // Last step first, so where several tweens move one property the earliest is undone last and
    // its value remains.
    for (size_t i = steps.size(); i-- > 0;) {
        Step& s = steps[i];
        if (s.start >= from - kTimeEpsilon) continue;  // not reached yet on the way forward
        if (s.end < to - kTimeEpsilon) continue;       // wholly before the target: left as it is
        if (s.tween) {
            if (s.tween->started)
                s.tween->GotoPosition(std::clamp(to - s.start, 0.0, s.end - s.start), callbacks, true);
        } else if (callbacks && !FireSlot(s.callback)) {
            return false;
        }
        if (Dead()) return false;
    }
    return true;
}

// Moves nested tweens silently and leaves callback steps alone. Rewinding goes last to first and
// jumping to the end first to last, so overlapping tweens leave the value that belongs to that
// end.
void SequenceCore::JumpLoop(bool toStart) {
    if (toStart) {
        for (size_t i = steps.size(); i-- > 0;)
            if (steps[i].tween && steps[i].tween->started) steps[i].tween->GotoPosition(0, false, true);
    } else {
        for (auto& s : steps)
            if (s.tween) s.tween->GotoPosition(s.end - s.start, false);
    }
}

}  // namespace eng::detail
