/*
 * Keeps the newest acceleration sample and decides whether it or a generator's computed reading is
 * reported. An SDL sensor event passes through FromSensor, which changes units and axes, into
 * Feed, which clamps the sample, stamps it with Now() and stores it in a ring of recent samples.
 * Acceleration() weighs that stamp against the generator's last activity, so both must be measured
 * on the same clock. The display orientation has to be set before an event arrives for its axes to
 * match the screen.
 */
#include "engine/platform/Accelerometer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace eng {

Accelerometer& Accelerometer::Get() {
    static Accelerometer accelerometer;
    return accelerometer;
}

Vec3 Accelerometer::ClampReading(Vec3 g) {
    // The NaN test comes first because std::clamp's comparisons are false for a NaN and would hand
    // it straight back.
    auto axis = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -kMaxG, kMaxG); };
    return {axis(g.x), axis(g.y), axis(g.z)};
}

Vec3 Accelerometer::FromSensor(const float data[3], DisplayOrientation orientation) {
    // SDL: gravity reads as +9.8 away from the earth; the game wants -1 towards it.
    const float k = -1.0f / kStandardGravity;
    float x = data[0] * k, y = data[1] * k, z = data[2] * k;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kUpright;
    // The natural axes turned into the axes of the screen as it is displayed.
    switch (orientation) {
        case DisplayOrientation::Portrait:
            return {x, y, z};
        case DisplayOrientation::PortraitFlipped:
            return {-x, -y, z};
        // Right side up: the device's right edge is the top of the picture.
        case DisplayOrientation::Landscape:
            // At rest with its right edge up the sensor reads about (9.8, 0, 0), so x is -1 here
            // and the result is (0, -1, 0), the upright pose.
            return {-y, x, z};
        case DisplayOrientation::LandscapeFlipped:
            return {y, -x, z};
    }
    return {x, y, z};
}

DisplayOrientation Accelerometer::FromSdl(SDL_DisplayOrientation orientation) {
    switch (orientation) {
        case SDL_ORIENTATION_LANDSCAPE:
            return DisplayOrientation::Landscape;
        case SDL_ORIENTATION_LANDSCAPE_FLIPPED:
            return DisplayOrientation::LandscapeFlipped;
        case SDL_ORIENTATION_PORTRAIT_FLIPPED:
            return DisplayOrientation::PortraitFlipped;
        default:
            return DisplayOrientation::Portrait;
    }
}

double Accelerometer::Now() const {
    if (clock_) return clock_();
    Engine* e = Engine::Current();
    return e ? e->GetClock().UnscaledTimeExact() : 0.0;
}

bool Accelerometer::GeneratorActive() const {
    // A tie goes to the generator. Before the first sample lastTime_ is -infinity, so even a
    // generator that has never moved is active.
    return generator_ && generator_->LastActivity() >= lastTime_;
}

std::vector<Vec3> Accelerometer::SamplesSince(uint64_t since) const {
    std::vector<Vec3> out;
    if (since >= sampleCount_) return out;
    // Older samples have been overwritten in the ring. With 40 fed and `since` 3, first is max(3,
    // 8) = 8, and samples 8 to 39 are returned.
    uint64_t first = std::max<uint64_t>(since, sampleCount_ > kKeptSamples ? sampleCount_ - kKeptSamples : 0);
    out.reserve(size_t(sampleCount_ - first));
    for (uint64_t i = first; i < sampleCount_; ++i) out.push_back(kept_[size_t(i % kKeptSamples)]);
    return out;
}

Vec3 Accelerometer::Acceleration() {
    if (GeneratorActive()) return ClampReading(generator_->Sample(Now(), last_));
    return last_;
}

void Accelerometer::Feed(Vec3 g) {
    // A NaN says nothing about the pose: the sample is dropped. An axis beyond the sensor's range
    // (infinity included) is read as the range's end.
    if (std::isnan(g.x) || std::isnan(g.y) || std::isnan(g.z)) {
        if (!warnedNaN_) Log::Warning("INPUT: an accelerometer sample that is not a number is ignored.");
        warnedNaN_ = true;
        return;
    }
    Vec3 c = ClampReading(g);
    if ((c.x != g.x || c.y != g.y || c.z != g.z) && !warnedRange_) {
        Log::Warning("INPUT: an accelerometer sample ({}, {}, {}) beyond +-{} g is clamped.", g.x, g.y, g.z,
                     kMaxG);
        warnedRange_ = true;
    }
    last_ = c;
    lastTime_ = Now();
    kept_[size_t(sampleCount_ % kKeptSamples)] = c;
    ++sampleCount_;
}

bool Accelerometer::OpenSensor() {
    if (sensor_) return true;
    if (!SDL_WasInit(SDL_INIT_SENSOR) && SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return false;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL) continue;
        sensor_ = SDL_SensorOpen(i);
        if (sensor_) {
            // Sensor events carry the instance id, not the device index used for opening, so
            // HandleSensorEvent needs this to recognise them.
            sensorId_ = SDL_SensorGetInstanceID(sensor_);
            Log::Info("INPUT: accelerometer {}",
                      SDL_SensorGetName(sensor_) ? SDL_SensorGetName(sensor_) : "");
            return true;
        }
    }
    return false;
}

void Accelerometer::CloseSensor() {
    // SDL_Quit closes every sensor itself; closing again after it would free twice.
    if (sensor_ && SDL_WasInit(SDL_INIT_SENSOR)) SDL_SensorClose(sensor_);
    sensor_ = nullptr;
    sensorId_ = -1;
}

bool Accelerometer::HandleSensorEvent(const SDL_Event& e) {
    if (e.type != SDL_SENSORUPDATE || !sensor_ || e.sensor.which != sensorId_) return false;
    Feed(FromSensor(e.sensor.data, orientation_));
    return true;
}

void Accelerometer::Reset() {
    last_ = kUpright;
    // -infinity lets a generator installed afterwards win until the next Feed stamps a real time.
    lastTime_ = -std::numeric_limits<double>::infinity();
    generator_ = nullptr;
    clock_ = nullptr;
    warnedNaN_ = warnedRange_ = false;
}

}  // namespace eng
