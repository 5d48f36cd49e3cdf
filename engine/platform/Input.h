#pragma once
// The game's input as one stream, whatever the device: touches and the mouse are one pointer
// stream (on a desktop the left mouse button is the finger), Escape and the Android back key are
// the back key. The program's input bridge (engine/app/InputBridge.h) feeds it from SDL events
// and scripts; tests feed it directly.
//
// Events reach listeners at once through the signals, and are also kept for one frame: what
// arrived before a frame began is "this frame's" input for the components of that frame (the
// engine's frame count tells frames apart). The accelerometer is engine/platform/Accelerometer.h.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"

namespace eng {

struct PointerEvent {
    enum class Phase { Down, Move, Up, Cancel };
    Phase phase = Phase::Down;
    int id = 0;       // 0 is the mouse; fingers get 1, 2, ... while they touch
    Vec2 position;    // drawable pixels from the top-left corner
    Vec2 normalized;  // 0..1 of the screen from the top-left corner
    double time = 0;  // seconds of unscaled game time
};

class Input {
public:
    static Input& Get();

    // Feeding (the input bridge, tests).
    void PushPointer(const PointerEvent& e);
    // The back key went down (true) or came up (false).
    void PushBack(bool down);
    // The back key counts as up again without a release (the game lost focus while it was held).
    void CancelBack() { backHeld_ = false; }

    // Pointer events that arrived since the previous frame, in order.
    std::vector<PointerEvent> PointerEventsThisFrame() const;
    // The first pointer still down (touches before the mouse in arrival order), if any.
    bool PrimaryHeld() const { return !held_.empty(); }
    Vec2 PrimaryPosition() const { return held_.empty() ? lastPosition_ : held_.front().position; }
    int PointersHeld() const { return int(held_.size()); }

    // The back key went down / came up since the previous frame (the back-key stack reacts to
    // the release).
    bool BackPressedThisFrame() const { return backDownFrame_ == ThisFrame(); }
    bool BackReleasedThisFrame() const { return backUpFrame_ == ThisFrame(); }
    bool BackHeld() const { return backHeld_; }

    // Raised as events arrive.
    Signal<const PointerEvent&> OnPointer;
    Signal<> OnBackPressed;
    Signal<> OnBackReleased;

    // Forgets every pointer and key (a new scene set-up in tests, focus lost).
    void Reset();

private:
    // Input pushed while the engine's frame count is N belongs to frame N + 1.
    static long long PushFrame();
    static long long ThisFrame();

    struct Stamped {
        PointerEvent e;
        long long frame;
    };
    std::vector<Stamped> recent_;
    std::vector<PointerEvent> held_;
    Vec2 lastPosition_{};
    bool backHeld_ = false;
    long long backDownFrame_ = -1, backUpFrame_ = -1;
};

}  // namespace eng
