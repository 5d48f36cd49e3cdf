#include "engine/app/InputBridge.h"

#include <algorithm>
#include <cmath>

#include "engine/app/App.h"
#include "engine/app/Script.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Input.h"

namespace eng {

// --- TiltStandIn ---

float TiltStandIn::TiltDegrees(double now) const {
    // A time before the mode began counts as no time passed, so a spring can't grow beyond its
    // starting tilt.
    double elapsed = std::max(0.0, now - since_);
    float tilt = 0;
    switch (mode_) {
        case Mode::Rest:
            return 0;
        case Mode::Drag: {
            // The way from where the drag began to the window's edge is the way from the tilt it
            // began at to the end of the range, on either side: a drag that starts anywhere can
            // turn the glass upside down.
            float dx = dragX_ - dragStartX_;
            // Pixels run from 0 to width - 1.
            float room = dx >= 0 ? dragWidth_ - 1 - dragStartX_ : dragStartX_;
            // Starting at x = 300 in a 1000 pixel window with a tilt of 90, the right side has 699
            // pixels for the remaining 90 degrees and the left side 300 pixels for 270.
            float rest = dx >= 0 ? kMaxTilt - from_ : kMaxTilt + from_;
            tilt = from_ + dx / std::max(room, 1.0f) * rest;
            break;
        }
        case Mode::Keys: {
            // With both arrows held the direction is 0 and the tilt stays at from_; the right
            // arrow alone adds 60 degrees in half a second.
            int dir = keysHeld_[1] - keysHeld_[0];
            tilt = from_ + float(dir * kKeyTiltSpeed * elapsed);
            break;
        }
        case Mode::Spring:
            tilt = from_ * float(std::exp(-elapsed / kSpringTime));
            // The exponential never quite reaches zero, so a tilt below 0.05 degrees is cut to
            // exactly level.
            if (std::abs(tilt) < 0.05f) return 0;
            break;
    }
    return std::clamp(tilt, -kMaxTilt, kMaxTilt);
}

void TiltStandIn::Enter(Mode mode, double now) {
    // This has to come first: TiltDegrees reads the old mode_, since_ and from_, which the next
    // lines overwrite.
    from_ = TiltDegrees(now);
    since_ = now;
    mode_ = mode;
    lastActivity_ = now;
}

void TiltStandIn::DragBegin(float x, float width, double now) {
    // Enter runs before the drag fields change, because a drag already under way still needs them
    // to work out its tilt.
    Enter(Mode::Drag, now);
    dragWidth_ = std::max(width, 1.0f);
    dragStartX_ = dragX_ = std::clamp(x, 0.0f, dragWidth_ - 1);
}

void TiltStandIn::DragMove(float x, double now) {
    if (mode_ != Mode::Drag) return;
    dragX_ = x;
    lastActivity_ = now;
}

void TiltStandIn::DragEnd(double now) {
    if (mode_ != Mode::Drag) return;
    // An arrow pressed during the drag was only recorded by Key; if it is still down it takes over
    // from the tilt the drag reached.
    Enter(keysHeld_[0] || keysHeld_[1] ? Mode::Keys : Mode::Spring, now);
}

void TiltStandIn::Key(int direction, bool down, double now) {
    int& held = keysHeld_[direction < 0 ? 0 : 1];
    if (held == int(down)) return;  // a repeat, or a release of a key we never saw go down
    // The tilt so far is taken with the keys as they were, then the new set of keys drives it.
    float tilt = TiltDegrees(now);
    held = int(down);
    lastActivity_ = now;
    if (mode_ == Mode::Drag) return;  // the mouse has the glass
    from_ = tilt;
    since_ = now;
    mode_ = keysHeld_[0] || keysHeld_[1] ? Mode::Keys : Mode::Spring;
}

void TiltStandIn::Shake(double now) {
    shakeStart_ = now;
    lastActivity_ = now;
}

// Looks for quick reversals. Motion in one direction adds up to a stroke, and a change of
// direction closes it; the first event only sets the reference position.
void TiltStandIn::Motion(float x, float width, double now) {
    if (!haveMotion_) {
        haveMotion_ = true;
        lastMotionX_ = x;
        return;
    }
    float dx = x - lastMotionX_;
    lastMotionX_ = x;
    if (dx == 0) return;
    int dir = dx > 0 ? 1 : -1;
    if (dir == strokeDir_) {
        strokeLength_ += std::abs(dx);
    } else {
        // Only a stroke covering 4% of the window counts as a turn, 40 pixels in a window 1000
        // wide, so small jitter is ignored.
        if (strokeDir_ != 0 && strokeLength_ >= kWiggleStroke * width) turns_.push_back(now);
        strokeDir_ = dir;
        strokeLength_ = std::abs(dx);
    }
    std::erase_if(turns_, [now](double t) { return t < now - kWiggleWindow; });
    // Three turns within the last half second start a burst. Clearing them means the next burst
    // needs three new ones, and a running burst isn't restarted.
    if (int(turns_.size()) >= kWiggleTurns && !Shaking(now)) {
        Shake(now);
        turns_.clear();
    }
}

void TiltStandIn::ReleaseAll(double now) {
    // Taken before the keys are cleared, since in Keys mode the angle depends on which are held.
    float tilt = TiltDegrees(now);
    keysHeld_[0] = keysHeld_[1] = 0;
    if (mode_ == Mode::Drag || mode_ == Mode::Keys) {
        from_ = tilt;
        since_ = now;
        mode_ = Mode::Spring;
        lastActivity_ = now;
    }
}

Vec3 TiltStandIn::Sample(double now, Vec3 rest) {
    // Turning the device clockwise by a turns gravity counter-clockwise in the device's axes.
    double a = double(TiltDegrees(now)) * M_PI / 180.0;
    float c = float(std::cos(a)), s = float(std::sin(a));
    // A plain rotation about z: at 90 degrees a resting (0, -1, 0) becomes (1, 0, 0).
    Vec3 v{rest.x * c - rest.y * s, rest.x * s + rest.y * c, rest.z};
    if (Shaking(now)) {
        // The push flips sign every 1/30 s, starting towards +x, for six steps or 0.2 s.
        int step = int((now - shakeStart_) / kShakeStep);
        v.x += step % 2 == 0 ? kShakeG : -kShakeG;
    }
    return v;
}

// --- InputBridge ---

InputBridge::InputBridge(Config config) : config_(std::move(config)) {
    auto& acc = Accelerometer::Get();
    if (config_.clock) acc.SetClock(config_.clock);
    acc.SetGenerator(&standIn_);
}

InputBridge::~InputBridge() {
    auto& acc = Accelerometer::Get();
    // Another generator may have been installed since, and that one is left in place.
    if (acc.GetGenerator() == &standIn_) acc.SetGenerator(nullptr);
    if (config_.clock) acc.SetClock(nullptr);
    // app_ is set only by Install, so a bridge constructed directly has no handler, sensor or URL
    // opener to undo.
    if (app_) {
        app_->RemoveEventHandler(handlerId_);
        acc.CloseSensor();
        if (app_->Headless()) Device::SetUrlOpener(nullptr);
    }
}

double InputBridge::Now() const {
    return config_.clock ? config_.clock() : Accelerometer::Get().Now();
}

int InputBridge::FingerId(SDL_FingerID finger, bool create) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Small ids, reused once every finger is up, so they read like touch indices.
    if (fingers_.empty()) nextFinger_ = 1;
    // Ids start at 1 because the mouse uses 0. If fingers 1 and 2 are down and 1 lifts, the next
    // finger gets 3; once none are left, counting restarts at 1.
    return fingers_[finger] = nextFinger_++;
}

// Mouse positions arrive in window coordinates and touches already normalized; both leave as a
// share of the window and as drawable pixels. In an 800 wide window with a 1600 wide drawable, x =
// 400 becomes 0.5 and 800.
void InputBridge::Pointer(int phase, int id, Vec2 windowPos, Vec2 normalized, bool fromWindow) {
    Vec2 window = config_.windowSize ? config_.windowSize() : Vec2{1, 1};
    Vec2 drawable = config_.drawableSize ? config_.drawableSize() : window;
    if (fromWindow) {
        normalized = {window.x > 0 ? windowPos.x / window.x : 0, window.y > 0 ? windowPos.y / window.y : 0};
    }
    PointerEvent e;
    e.phase = PointerEvent::Phase(phase);
    e.id = id;
    e.normalized = normalized;
    e.position = {normalized.x * drawable.x, normalized.y * drawable.y};
    e.time = Now();
    Input::Get().PushPointer(e);
}

// Cancels whatever is down and forgets it. A release arriving later is then ignored, as the button
// is already recorded as up and the finger has no id.
void InputBridge::LetGo(double now) {
    using P = PointerEvent::Phase;
    if (leftDown_) Pointer(int(P::Cancel), 0, {}, {}, true);
    leftDown_ = rightDown_ = false;
    for (auto& [finger, id] : fingers_) Pointer(int(P::Cancel), id, {}, {}, false);
    fingers_.clear();
    // A key held when the game left is not a press of it: no release is reported.
    Input::Get().CancelBack();
    standIn_.ReleaseAll(now);
}

bool InputBridge::Handle(const SDL_Event& e) {
    using P = PointerEvent::Phase;
    const double now = Now();
    const float width = config_.windowSize ? config_.windowSize().x : 1.0f;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the touch itself comes as a finger
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            Vec2 pos{float(e.button.x), float(e.button.y)};
            // Only a change of state passes, so each Down is matched by one Up or Cancel.
            if (e.button.button == SDL_BUTTON_LEFT && down != leftDown_) {
                leftDown_ = down;
                Pointer(int(down ? P::Down : P::Up), 0, pos, {}, true);
            } else if (e.button.button == SDL_BUTTON_RIGHT && down != rightDown_) {
                rightDown_ = down;
                if (down)
                    standIn_.DragBegin(pos.x, width, now);
                else
                    standIn_.DragEnd(now);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Vec2 pos{float(e.motion.x), float(e.motion.y)};
            // The wiggle detector sees every real mouse move, with or without a button held.
            standIn_.Motion(pos.x, width, now);
            if (rightDown_) standIn_.DragMove(pos.x, now);
            if (leftDown_) Pointer(int(P::Move), 0, pos, {}, true);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int id = FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;  // a finger that went down before we listened
            Vec2 n{std::clamp(e.tfinger.x, 0.0f, 1.0f), std::clamp(e.tfinger.y, 0.0f, 1.0f)};
            P phase = e.type == SDL_FINGERDOWN ? P::Down : e.type == SDL_FINGERUP ? P::Up : P::Move;
            // The id was already read above; erasing it here lets numbering restart when this was
            // the last finger.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
            Pointer(int(phase), id, {}, n, false);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = e.type == SDL_KEYDOWN;
            // Holding a key down repeats the event, which would otherwise push the back key or
            // start a shake again and again.
            if (down && e.key.repeat) break;
            SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_ESCAPE || key == SDLK_AC_BACK)
                Input::Get().PushBack(down);
            else if (key == SDLK_LEFT || key == SDLK_RIGHT)
                standIn_.Key(key == SDLK_LEFT ? -1 : 1, down, now);
            else if (key == SDLK_s && down)
                standIn_.Shake(now);
            break;
        }
        case SDL_SENSORUPDATE:
            Accelerometer::Get().HandleSensorEvent(e);
            break;
        case SDL_DISPLAYEVENT:
            if (e.display.event == SDL_DISPLAYEVENT_ORIENTATION)
                Accelerometer::Get().SetDisplayOrientation(
                    Accelerometer::FromSdl(SDL_DisplayOrientation(e.display.data1)));
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) LetGo(now);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            LetGo(now);
            break;
        default:
            // Script events have types obtained at run time, so they can't be case labels; data1
            // is read as three floats, x, y and z.
            if (e.type == Script::AccelEventType() && e.user.data1) {
                const float* g = static_cast<const float*>(e.user.data1);
                Accelerometer::Get().Feed({g[0], g[1], g[2]});
            } else if (e.type == Script::ShakeEventType()) {
                standIn_.Shake(now);
            }
            break;
    }
    return false;
}

// The callbacks keep a reference to the app and a raw pointer to the bridge, and the destructor
// calls the app, so the bridge must be destroyed before the app.
std::unique_ptr<InputBridge> InputBridge::Install(App& app) {
    Config config;
    // The sizes are functions, asked again for each event, so a resize needs no notice here.
    config.windowSize = [&app] { return Vec2{float(app.WindowWidth()), float(app.WindowHeight())}; };
    config.drawableSize = [&app] { return Vec2{float(app.DrawableWidth()), float(app.DrawableHeight())}; };
    auto bridge = std::make_unique<InputBridge>(std::move(config));
    InputBridge* raw = bridge.get();
    bridge->app_ = &app;
    bridge->handlerId_ = app.AddEventHandler([raw](const SDL_Event& e) { return raw->Handle(e); });

    auto& acc = Accelerometer::Get();
    acc.OpenSensor();
    acc.SetDisplayOrientation(Accelerometer::FromSdl(SDL_GetDisplayOrientation(0)));

    AudioSystem::SetDefaultKind(app.Headless() ? AudioDevice::Kind::None : AudioDevice::Kind::Real);
    bridge->focus_ = app.OnFocusChanged.Connect([](bool focused) {
        // The engine and its audio system are looked up at each focus change, as either may not
        // exist at that moment.
        if (Engine* e = Engine::Current())
            if (auto* audio = e->FindSystem<AudioSystem>()) audio->SetPaused(!focused);
    });

    Device::SetLanguageOverride(app.GetOptions().lang);
    if (app.Headless()) {
        Device::SetUrlOpener([](const std::string& url) {
            Log::Info("DEVICE: a headless run opens no browser ({}).", url);
            return false;
        });
    }
    return bridge;
}

}  // namespace eng
