#pragma once
// The device's acceleration, as the game reads it: in units of g, in the screen's axes as the
// player sees the screen (x to the right across it, y up along it, z out of it). A device held
// upright and still reads about (0, -1, 0); lying flat on its back, (0, 0, -1).
//
// Readings come from three places, and the newest one wins:
//   - the device's sensor (SDL reports m/s^2 with gravity pointing up, in the device's natural
//     orientation; FromSensor converts and turns it to the display's orientation),
//   - samples fed in by hand (the --script file's "accel" lines, tests),
//   - a generator that computes readings over time (the desktop's mouse-and-keys stand-in),
//     starting from the last sample fed in.
// With none of them the reading is the upright one.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

enum class DisplayOrientation { Portrait, PortraitFlipped, Landscape, LandscapeFlipped };

class Accelerometer {
public:
    static constexpr float kStandardGravity = 9.80665f;
    static constexpr Vec3 kUpright{0, -1, 0};
    // No phone's sensor reads beyond this (in g, per axis); anything further is a broken reading
    // and is clamped to it, so sums and averages of readings stay finite.
    static constexpr float kMaxG = 16.0f;
    // `g` with each axis clamped to +-kMaxG; a NaN axis becomes 0.
    static Vec3 ClampReading(Vec3 g);

    // A source of readings over time (not owned by the accelerometer).
    class Generator {
    public:
        virtual ~Generator() = default;
        // The reading at `now` (seconds of the accelerometer's clock); `rest` is the pose it
        // moves away from: the last sample fed in, or upright.
        virtual Vec3 Sample(double now, Vec3 rest) = 0;
        // When the generator last changed course (a drag, a key, a shake); -infinity if never.
        virtual double LastActivity() const = 0;
    };

    static Accelerometer& Get();

    // SDL's accelerometer data (m/s^2, natural orientation, a device at rest reads +9.8 upwards)
    // in g in the game's axes for a display in `orientation`.
    static Vec3 FromSensor(const float data[3], DisplayOrientation orientation);
    // SDL_DisplayOrientation to ours; unknown (and face up or down) counts as portrait.
    static DisplayOrientation FromSdl(SDL_DisplayOrientation orientation);

    // The reading now, in g.
    Vec3 Acceleration();
    // A sample in g taken now (sensor, script, test), clamped to +-kMaxG.
    void Feed(Vec3 g);
    // The last samples fed are kept, so a reader that averages samples (not frames) sees each
    // one even when several arrive between two frames.
    static constexpr size_t kKeptSamples = 32;
    // Samples fed so far; grows by one with each Feed that was taken.
    uint64_t SampleCount() const { return sampleCount_; }
    // The samples fed after the first `since` ones, oldest first (at most kKeptSamples).
    std::vector<Vec3> SamplesSince(uint64_t since) const;
    // True while the generator's readings win over the last sample fed.
    bool GeneratorActive() const;

    // Installs the generator (null removes it).
    void SetGenerator(Generator* generator) { generator_ = generator; }
    Generator* GetGenerator() const { return generator_; }

    // The clock readings and samples are stamped with; by default the current engine's unscaled
    // time (0 without an engine).
    void SetClock(std::function<double()> clock) { clock_ = std::move(clock); }
    double Now() const;

    // Opens the device's accelerometer through SDL, if it has one; false (quietly) otherwise.
    bool OpenSensor();
    void CloseSensor();
    bool HasSensor() const { return sensor_ != nullptr; }
    // Takes an SDL_SENSORUPDATE of our sensor as a sample; true when the event was one.
    bool HandleSensorEvent(const SDL_Event& e);
    // The display's orientation, for turning sensor readings (kept up to date by the bridge).
    void SetDisplayOrientation(DisplayOrientation o) { orientation_ = o; }
    DisplayOrientation GetDisplayOrientation() const { return orientation_; }

    // Forgets samples, the generator and the clock (tests).
    void Reset();

private:
    Vec3 last_ = kUpright;
    std::array<Vec3, kKeptSamples> kept_{};
    uint64_t sampleCount_ = 0;
    double lastTime_ = -std::numeric_limits<double>::infinity();
    Generator* generator_ = nullptr;
    std::function<double()> clock_;
    SDL_Sensor* sensor_ = nullptr;
    SDL_SensorID sensorId_ = -1;
    DisplayOrientation orientation_ = DisplayOrientation::Portrait;
    bool warnedNaN_ = false, warnedRange_ = false;  // said once per run, not once per sample
};

}  // namespace eng
