#pragma once
// From SDL events to the game's input (engine/platform/Input.h, Accelerometer.h):
//
//   left mouse button and touches     one pointer stream (touch-made mouse events are dropped)
//   Escape, the Android back key      the back key
//   the device's accelerometer        samples, turned to the display's orientation
//   a script's "accel" and "shake"    a sample; a shake burst
//
// and, for a desktop that has no accelerometer, a stand-in that feeds the same readings:
//
//   right button dragged sideways     tilts the device: the way from where the drag began to
//                                     the window's edge turns it to 180 degrees, right is
//                                     clockwise (x grows); released, it springs back
//   Left / Right arrows held          tilt at kKeyTiltSpeed degrees a second, spring back released
//   S, or a fast sideways wiggle      a shake: a short burst of samples kShakeG g to either side
//                                     of the pose, enough for the game's shake detectors
//
// The bridge does not consume events: every later handler (the UI's pointer routing) sees them.
#include <SDL.h>

#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/platform/Accelerometer.h"

namespace eng {

class App;

// The desktop's accelerometer: a tilt angle in the screen plane and shake bursts, as readings
// over time. Times are seconds of the accelerometer's clock.
class TiltStandIn : public Accelerometer::Generator {
public:
    static constexpr float kKeyTiltSpeed = 120;     // degrees per second
    static constexpr float kMaxTilt = 180;          // degrees either way
    static constexpr float kSpringTime = 0.12f;     // seconds for the tilt to fall to 1/e
    static constexpr float kShakeG = 2.5f;          // the burst's push, in g
    static constexpr float kShakeStep = 1.0f / 30;  // seconds between the burst's turns
    static constexpr int kShakeSteps = 6;
    static constexpr int kWiggleTurns = 3;         // turns of the mouse that make a shake
    static constexpr float kWiggleWindow = 0.5f;   // seconds the turns must fall within
    static constexpr float kWiggleStroke = 0.04f;  // fraction of the window a stroke must cover

    // The right button: pressed, moved, released at x pixels of a window `width` wide.
    void DragBegin(float x, float width, double now);
    void DragMove(float x, double now);
    void DragEnd(double now);
    // An arrow key held (-1 left, +1 right) or released.
    void Key(int direction, bool down, double now);
    // A burst of shake samples from now on.
    void Shake(double now);
    // Sideways mouse motion to x pixels in a window `width` wide; shakes on a fast wiggle.
    void Motion(float x, float width, double now);
    // Lets go of everything held (focus lost).
    void ReleaseAll(double now);

    // The tilt in degrees at `now`; positive is clockwise.
    float TiltDegrees(double now) const;
    bool Shaking(double now) const {
        return now >= shakeStart_ && now < shakeStart_ + kShakeSteps * kShakeStep;
    }

    Vec3 Sample(double now, Vec3 rest) override;
    double LastActivity() const override { return lastActivity_; }

private:
    enum class Mode { Rest, Drag, Keys, Spring };
    void Enter(Mode mode, double now);  // starts a mode from the tilt the old one reached
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    Mode mode_ = Mode::Rest;
    float from_ = 0;    // tilt when the mode began
    double since_ = 0;  // when the mode began
    float dragStartX_ = 0, dragX_ = 0, dragWidth_ = 1;
    int keysHeld_[2] = {0, 0};  // left, right
    double shakeStart_ = kNever;
    double lastActivity_ = kNever;
    // Wiggle detection.
    float lastMotionX_ = 0;
    bool haveMotion_ = false;
    int strokeDir_ = 0;
    float strokeLength_ = 0;
    std::vector<double> turns_;
};

class InputBridge {
public:
    struct Config {
        // Seconds for event times and the accelerometer; null: the engine's unscaled time.
        std::function<double()> clock;
        // Window size in screen coordinates (what mouse events use) and the drawable size in pixels.
        std::function<Vec2()> windowSize;
        std::function<Vec2()> drawableSize;
    };

    explicit InputBridge(Config config);
    ~InputBridge();
    InputBridge(const InputBridge&) = delete;
    InputBridge& operator=(const InputBridge&) = delete;

    // Translates one SDL event into the input stream. Always false: the event is not consumed.
    bool Handle(const SDL_Event& e);

    TiltStandIn& StandIn() { return standIn_; }

    // The program's set-up of its platform side: a bridge on the app's events (with the device's
    // sensor when it has one), the audio device's kind (none when headless) and its pause while
    // the game is in the background, the --lang override, and a logging URL opener when headless.
    static std::unique_ptr<InputBridge> Install(App& app);

private:
    double Now() const;
    void Pointer(int phase, int id, Vec2 windowPos, Vec2 normalized, bool fromWindow);
    int FingerId(SDL_FingerID finger, bool create);
    // Nothing stays pressed while the game is away (focus lost, background).
    void LetGo(double now);

    Config config_;
    TiltStandIn standIn_;
    bool leftDown_ = false, rightDown_ = false;
    std::unordered_map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
    // Set by Install.
    App* app_ = nullptr;
    int handlerId_ = 0;
    ScopedConnection focus_;
};

}  // namespace eng
