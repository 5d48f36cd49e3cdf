#pragma once
// Timed input replayed through the real event path. A script is a text file, one event a line:
//
//   # comment
//   <time> down <x> <y>      finger (left mouse button) pressed at x, y
//   <time> move <x> <y>      finger moved
//   <time> up <x> <y>        finger released
//   <time> rdown|rmove|rup <x> <y>   right mouse button (the desktop tilt)
//   <time> key <name>        key pressed and released (SDL key names: Escape, Space, Left, F11, S ...;
//                              a name with a blank in double quotes: key "Left Shift")
//   <time> keydown <name> / keyup <name>
//   <time> accel <x> <y> <z> an accelerometer sample in g, in the game's axes (clamped to +-16 g)
//   <time> shake             a shake, as the desktop stand-in makes one
//   <time> quit              ends the program
//   <time> tap <name>        taps the centre of the shown UI element whose node has that name
//   <time> wait <name>       holds the script's clock until that element is shown and takes touches
//
// Times are seconds of unscaled game time; x and y are fractions (0..1) of the screen, from
// the top-left corner. Lines are replayed in time order. A tap waits as a wait does; a name not
// shown within TARGET_TIMEOUT seconds ends the run with a script error (Error()). A word left over
// after an event's arguments is an error (an unquoted key name with a blank is the usual cause).
#include <SDL.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"

namespace eng {

struct ScriptEvent {
    enum class Kind {
        Down,
        Move,
        Up,
        RightDown,
        RightMove,
        RightUp,
        Key,
        KeyDown,
        KeyUp,
        Accel,
        Shake,
        Quit,
        Tap,
        Wait
    };
    double time = 0;
    Kind kind = Kind::Down;
    Vec3 value{};  // position (x, y) or accelerometer sample
    SDL_Keycode key = SDLK_UNKNOWN;
    int line = 0;
    std::string target;  // tap and wait: the element's node name
};

class Script {
public:
    static Result<Script> Parse(const std::string& text);
    static Result<Script> Load(const std::string& path);

    // Pushes every event due by `time` into SDL's queue; window size maps fractions to pixels.
    void PushDue(double time, int windowWidth, int windowHeight);
    bool Finished() const { return next_ >= events_.size(); }
    double EndTime() const { return events_.empty() ? 0 : events_.back().time; }
    const std::vector<ScriptEvent>& Events() const { return events_; }

    // SDL user event types the script uses for what SDL has no event of its own for.
    static Uint32 AccelEventType();  // user.data1 points to a float[3] that the App frees after dispatch
    static Uint32 ShakeEventType();

    // Seconds a tap or wait waits for its element before the run fails, of game time and of real
    // time both.
    static constexpr double TARGET_TIMEOUT = 10;
    // Where the named element can be touched, as fractions of the window from its top-left
    // corner; nullopt while it is not shown or takes no touches. Set by the program.
    std::function<std::optional<Vec2>(const std::string& name)> findTarget;
    // Set when the script could not go on (an element never shown); the run should end.
    const std::string& Error() const { return error_; }
    // Seconds the script's clock was held by waits so far.
    double HeldSeconds() const { return held_; }

private:
    // Tap and wait: true when the element was reached (a tap pushed), false while waiting.
    bool ReachTarget(const ScriptEvent& e, double time, int windowWidth, int windowHeight);
    static bool ParseTarget(const std::string& verb, std::istream& in, ScriptEvent& e);

    std::vector<ScriptEvent> events_;
    size_t next_ = 0;
    double held_ = 0;
    double waitingSince_ = -1;
    double waitingSinceReal_ = 0;  // the same moment on the steady clock, in seconds
    std::string error_;
};

}  // namespace eng
