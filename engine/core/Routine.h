#pragma once
// Routines: C++20 coroutines started by a component, which wait a number of seconds, one frame,
// or until a condition holds. Each wait returns why it ended: Done, or Cancelled when the owner
// was destroyed or deactivated or the routine was stopped. After a cancel every further wait
// returns Cancelled at once, so the routine runs to its end without waiting again. Code after a
// wait leaves early with
//     WaitResult r = co_await WaitSeconds(1);
//     if (r == WaitResult::Cancelled) co_return;
// Name the result first: g++ 12 miscompiles a co_await used directly inside a comparison.
// Name a WaitUntil condition first too when it holds anything with a destructor: g++ 12 destroys
// a lambda converted to std::function inside the co_await twice, so a captured shared_ptr is
// released twice.
//     std::function<bool()> ready = [op] { return op->IsDone(); };
//     WaitResult r = co_await WaitUntil(ready);
// Work that another part does for a routine (a fade, an answer) is waited for through a Future:
// the part keeps the Promise and says Done; a Promise dropped without a word reads Cancelled.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

enum class WaitResult { Done, Cancelled };

class Component;

namespace detail {
enum class WaitKind { None, Seconds, RealSeconds, Frame, Until, Outcome };
struct OutcomeState {
    bool settled = false;
    WaitResult result = WaitResult::Cancelled;
};
struct WaitAwaiterAccess;
}  // namespace detail

// The outcome of work that someone else does, as a routine waits for it. An empty Future reads
// as settled and Cancelled: there is nothing to wait for.
class Future {
public:
    Future() = default;
    // A Future that is settled already.
    static Future Ready(WaitResult result) {
        auto s = std::make_shared<detail::OutcomeState>();
        s->settled = true;
        s->result = result;
        return Future(std::move(s));
    }
    bool Valid() const { return state_ != nullptr; }
    bool Settled() const { return !state_ || state_->settled; }
    // Done once the work said so; Cancelled while it has not, or when it never will.
    WaitResult Result() const { return state_ && state_->settled ? state_->result : WaitResult::Cancelled; }

private:
    friend class Promise;
    friend struct detail::WaitAwaiterAccess;
    explicit Future(std::shared_ptr<const detail::OutcomeState> s) : state_(std::move(s)) {}
    std::shared_ptr<const detail::OutcomeState> state_;
};

// The working side of a Future. Copies share one outcome; the first Done or Cancel settles it.
// When the last copy goes unsettled (its holder died, the tween that held it was killed), the
// outcome is Cancelled, so a waiter never waits for work that can no longer finish.
class Promise {
public:
    Promise() : keeper_(std::make_shared<Keeper>()) {}
    void Done() { Settle(WaitResult::Done); }
    void Cancel() { Settle(WaitResult::Cancelled); }
    Future GetFuture() const { return keeper_ ? Future(keeper_->state) : Future(); }

private:
    struct Keeper {
        std::shared_ptr<detail::OutcomeState> state = std::make_shared<detail::OutcomeState>();
        ~Keeper() { state->settled = true; }  // unsettled, its result is still Cancelled
    };
    void Settle(WaitResult r) {
        if (!keeper_ || keeper_->state->settled) return;
        keeper_->state->settled = true;
        keeper_->state->result = r;
    }
    std::shared_ptr<Keeper> keeper_;
};

namespace detail {
// The current engine's clock, as routines see it.
double NowScaled();
double NowUnscaled();
long long FrameNumber();

struct RoutineState {
    WaitKind kind = WaitKind::None;
    double target = 0;    // Seconds / RealSeconds: the clock reading to reach
    long long frame = 0;  // the frame the wait began in
    std::function<bool()> until;
    std::shared_ptr<const OutcomeState> outcome;
    bool cancelled = false;
    bool finished = false;
    WaitResult result = WaitResult::Done;
};
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::RoutineState state;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state.finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> until;
    std::shared_ptr<const OutcomeState> outcome;
    detail::RoutineState* state = nullptr;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        state = &h.promise().state;
        if (state->cancelled) return false;  // resume at once with Cancelled
        if (kind == WaitKind::Until && until && until()) return false;
        if (kind == WaitKind::Outcome && (!outcome || outcome->settled)) return false;
        state->kind = kind;
        state->target = (kind == WaitKind::RealSeconds ? NowUnscaled() : NowScaled()) + seconds;
        state->frame = FrameNumber();
        state->until = std::move(until);
        state->outcome = outcome;
        return true;
    }
    WaitResult await_resume() const noexcept {
        if (!state) return WaitResult::Done;
        if (state->cancelled) return WaitResult::Cancelled;
        if (kind == WaitKind::Outcome)
            return outcome && outcome->settled ? outcome->result : WaitResult::Cancelled;
        return WaitResult::Done;
    }
};
struct WaitAwaiterAccess {
    static std::shared_ptr<const OutcomeState> StateOf(const Future& f) { return f.state_; }
};
}  // namespace detail

// Waits `seconds` of scaled game time (0 or less: one frame).
inline detail::WaitAwaiter WaitSeconds(double seconds) {
    return {detail::WaitKind::Seconds, seconds, {}};
}
// Waits `seconds` of unscaled time.
inline detail::WaitAwaiter WaitSecondsRealtime(double seconds) {
    return {detail::WaitKind::RealSeconds, seconds, {}};
}
// Waits until the next frame's routine step.
inline detail::WaitAwaiter WaitFrame() {
    return {detail::WaitKind::Frame, 0, {}};
}
// Waits until `condition` holds, tested once per frame (and once when the wait starts).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {detail::WaitKind::Until, 0, std::move(condition)};
}
// Waits until `future` is settled and returns its outcome (Cancelled also when this routine is).
inline detail::WaitAwaiter WaitFor(const Future& future) {
    return {detail::WaitKind::Outcome, 0, {}, detail::WaitAwaiterAccess::StateOf(future)};
}

struct RoutineHandle {
    uint64_t id = 0;
    bool Valid() const { return id != 0; }
};

// Runs every routine of the engine; owned by the Engine.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(RoutineHandle h);
    void StopAll(const Component* owner);
    bool IsRunning(RoutineHandle h) const;
    void CancelAll();
    // Resumes every routine whose wait is over; runs once per frame after the Update phase.
    void Tick();
    size_t Count() const { return entries_.size(); }

private:
    struct Entry {
        uint64_t id;
        Ref<Component> owner;
        const Component* ownerPtr;
        Routine::Handle handle;
    };
    void Cancel(size_t index);
    void Resume(size_t index);
    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int ticking_ = 0;
    Routine::Handle running_{};
};

}  // namespace eng
