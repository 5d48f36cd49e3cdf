// Fuzz target for the input script reader (--script FILE): any text gives a script or a reason,
// and a script keeps the reader's promises: events in time order, times not negative,
// accelerometer samples within what a sensor reads, and replaying one without taps or waits (which
// need a scene) pushes every event once.
#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/app/Script.h"
#include "engine/core/Log.h"
#include "engine/platform/Accelerometer.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        eng::Log::SetConsoleEnabled(false);
        return SDL_Init(SDL_INIT_EVENTS) == 0;
    }();
    auto script = eng::Script::Parse(std::string(reinterpret_cast<const char*>(data), size));
    if (!script) {
        Check(!script.ErrorMessage().empty());
        return 0;
    }
    const auto& events = script.Value().Events();
    double last = 0;
    bool aimed = false;  // a tap or wait needs a shown element to go on
    for (const auto& e : events) {
        aimed |= e.kind == eng::ScriptEvent::Kind::Tap || e.kind == eng::ScriptEvent::Kind::Wait;
        Check(e.time >= last && std::isfinite(e.time));
        last = e.time;
        if (e.kind == eng::ScriptEvent::Kind::Accel)
            for (float v : {e.value.x, e.value.y, e.value.z})
                Check(std::isfinite(v) && std::fabs(v) <= eng::Accelerometer::kMaxG);
    }
    if (!ready || aimed || events.size() > 2000) return 0;
    // Replayed into SDL's queue at a small window and drained again (the accelerometer events own
    // their sample, as in the program's loop).
    eng::Script replay = std::move(script).Value();
    replay.PushDue(last, 64, 64);
    Check(replay.Finished());
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (e.type == eng::Script::AccelEventType()) delete[] static_cast<float*>(e.user.data1);
    return 0;
}
