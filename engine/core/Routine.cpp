#include "engine/core/Routine.h"

#include <algorithm>

#include "engine/core/Component.h"

namespace eng {

RoutineScheduler::~RoutineScheduler() {
    CancelAll();
}

void RoutineScheduler::CancelAll() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].handle) Cancel(i);
    entries_.clear();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    Entry e{nextId_++, Ref<Component>(owner), owner, routine.Release()};
    // Runs at once up to its first wait, like a call.
    Routine::Handle outer = running_;
    running_ = e.handle;
    e.handle.resume();
    running_ = outer;
    RoutineHandle h{e.id};
    if (e.handle.promise().state.finished) {
        e.handle.destroy();
        return h;
    }
    entries_.push_back(e);
    return h;
}

void RoutineScheduler::Cancel(size_t index) {
    Routine::Handle h = entries_[index].handle;
    auto& st = h.promise().state;
    st.cancelled = true;
    // A routine that stops itself is running now: it unwinds at its next wait and Resume
    // destroys it when it returns.
    if (h == running_) return;
    entries_[index].handle = {};  // the routine may start others while it unwinds
    // Every further wait returns at once, so this runs the routine to its end.
    if (!st.finished) h.resume();
    h.destroy();
}

void RoutineScheduler::Stop(RoutineHandle h) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == h.id && entries_[i].handle) Cancel(i);
    if (ticking_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ownerPtr == owner && entries_[i].handle) Cancel(i);
    if (ticking_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.id == h.id && e.handle; });
}

void RoutineScheduler::Resume(size_t index) {
    Routine::Handle h = entries_[index].handle;
    Routine::Handle outer = running_;
    running_ = h;
    h.resume();  // may start or stop routines
    running_ = outer;
    if (entries_[index].handle == h && h.promise().state.finished) {
        h.destroy();
        entries_[index].handle = {};
    }
}

void RoutineScheduler::Tick() {
    ++ticking_;
    double now = detail::NowScaled(), nowReal = detail::NowUnscaled();
    long long frame = detail::FrameNumber();
    size_t n = entries_.size();  // routines started during the tick wait for the next one
    for (size_t i = 0; i < n; ++i) {
        if (!entries_[i].handle) continue;
        if (!entries_[i].owner.Get()) {  // owner gone without a cancel: never resume into it
            entries_[i].handle.destroy();
            entries_[i].handle = {};
            continue;
        }
        auto& st = entries_[i].handle.promise().state;
        bool ready = false;
        // A wait always lasts past the frame it began in.
        bool laterFrame = frame > st.frame;
        switch (st.kind) {
            case detail::WaitKind::None:
                ready = true;
                break;
            case detail::WaitKind::Frame:
                ready = laterFrame;
                break;
            case detail::WaitKind::Seconds:
                ready = laterFrame && now + 1e-6 >= st.target;
                break;
            case detail::WaitKind::RealSeconds:
                ready = laterFrame && nowReal + 1e-6 >= st.target;
                break;
            case detail::WaitKind::Until:
                ready = !st.until || st.until();
                break;
            case detail::WaitKind::Outcome:
                ready = !st.outcome || st.outcome->settled;
                break;
        }
        if (!ready) continue;
        st.kind = detail::WaitKind::None;
        st.until = nullptr;
        st.outcome = nullptr;
        Resume(i);  // may start routines: entries_ may grow, so index, never hold a reference
    }
    --ticking_;
    if (ticking_ == 0) std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace eng
