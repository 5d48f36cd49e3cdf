/*
 * Turns pushed pointer and back-key events into held state, one-frame records and signals. Each
 * accepted push stamps its event with the coming frame's number, updates the state and only then
 * emits, so listeners already see the new state. The per-frame queries compare those stamps with
 * the current frame count.
 */
#include "engine/platform/Input.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng {

Input& Input::Get() {
    static Input input;
    return input;
}

long long Input::PushFrame() {
    Engine* e = Engine::Current();
    return (e ? e->FrameCount() : 0) + 1;
}

long long Input::ThisFrame() {
    Engine* e = Engine::Current();
    return e ? e->FrameCount() : 0;
}

void Input::PushPointer(const PointerEvent& e) {
    long long frame = PushFrame();
    // At frame count 7 a new event is stamped 8; those stamped 7 stay, because frame 7 may still
    // be reading them.
    std::erase_if(recent_, [frame](const Stamped& s) { return s.frame < frame - 1; });
    recent_.push_back({e, frame});
    lastPosition_ = e.position;
    auto it = std::find_if(held_.begin(), held_.end(), [&](const PointerEvent& h) { return h.id == e.id; });
    switch (e.phase) {
        // A repeated Down replaces the entry in place, so the primary pointer does not change.
        case PointerEvent::Phase::Down:
            if (it == held_.end())
                held_.push_back(e);
            else
                *it = e;
            break;
        case PointerEvent::Phase::Move:
            if (it != held_.end()) *it = e;
            break;
        case PointerEvent::Phase::Up:
        case PointerEvent::Phase::Cancel:
            if (it != held_.end()) held_.erase(it);
            break;
    }
    OnPointer.Emit(e);
}

void Input::PushBack(bool down) {
    if (down == backHeld_) return;  // key repeats and a release without a press
    backHeld_ = down;
    if (down) {
        backDownFrame_ = PushFrame();
        OnBackPressed.Emit();
    } else {
        backUpFrame_ = PushFrame();
        OnBackReleased.Emit();
    }
}

std::vector<PointerEvent> Input::PointerEventsThisFrame() const {
    std::vector<PointerEvent> out;
    long long frame = ThisFrame();
    for (const auto& s : recent_)
        if (s.frame == frame) out.push_back(s.e);
    return out;
}

// lastPosition_ is kept, so PrimaryPosition still answers with it.
void Input::Reset() {
    recent_.clear();
    held_.clear();
    backHeld_ = false;
    backDownFrame_ = backUpFrame_ = -1;
}

}  // namespace eng
