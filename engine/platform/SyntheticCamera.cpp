/*
 * Produces test pictures and permission answers from settings and the caller's time alone. The
 * provider answers the permission question and opens captures by name; each capture works on its
 * own copy of the settings. Poll decides from the time whether a new frame is due and how big it
 * is, and Fill paints it by mapping sensor pixels back to the upright picture, whose colours come
 * from SyntheticPictureColor.
 */
#include "engine/platform/SyntheticCamera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace {

// RGBA in memory order (r first).
constexpr uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xff000000u;
}

constexpr uint32_t kBars[] = {Rgba(235, 235, 235), Rgba(40, 40, 48), Rgba(60, 200, 220), Rgba(40, 40, 48),
                              Rgba(90, 210, 90),   Rgba(40, 40, 48), Rgba(220, 90, 200), Rgba(40, 40, 48)};
constexpr int kBarCount = int(std::size(kBars));
constexpr float kBarsAcross = 28;         // bars across the picture's width
constexpr double kDriftPerSecond = 0.02;  // share of the width the bars move each second

class SyntheticCapture : public CameraCapture {
public:
    explicit SyntheticCapture(const SyntheticCameraSettings& s) : s_(s) {}

    void Play() override {
        playing_ = true;
        // The clock starts at the first Poll, as Play is given no time; -1 lets frame 0 through.
        startedAt_.reset();
        delivered_ = -1;
        width_ = height_ = kCameraPlaceholderSize;
    }
    void Stop() override {
        playing_ = false;
        width_ = height_ = kCameraPlaceholderSize;
    }
    bool IsPlaying() const override { return playing_; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    int VideoRotationAngle() const override { return s_.rotation; }
    bool VideoVerticallyMirrored() const override { return s_.mirrored; }

    bool Poll(double time, CameraImage& out) override {
        if (!playing_) return false;
        if (!startedAt_) startedAt_ = time;
        double since = time - *startedAt_;
        double fps = s_.framesPerSecond > 0 ? s_.framesPerSecond : 30;
        // At 30 frames a second, 0.05 s gives frame 1 and 0.06 s gives 1 again, so nothing new; a
        // late Poll at 0.21 s gets frame 6 and those between are dropped.
        auto frame = (long long)std::floor(since * fps);
        if (frame == delivered_) return false;
        delivered_ = frame;
        if (s_.tooSmallFrames || since < s_.startSeconds) {
            Fill(out, kCameraPlaceholderSize, kCameraPlaceholderSize, since);
            return true;
        }
        // The settings give the upright size, so a sensor turned by 90 or 270 delivers 640 x 360
        // as 360 x 640.
        bool turned = s_.rotation == 90 || s_.rotation == 270;
        int w = std::max(1, s_.width), h = std::max(1, s_.height);
        Fill(out, turned ? h : w, turned ? w : h, since);
        return true;
    }

private:
    // The sensor's picture: each of its pixels looked up in the upright picture.
    void Fill(CameraImage& out, int w, int h, double time) {
        out.width = width_ = w;
        out.height = height_ = h;
        out.rgba.resize(size_t(w) * size_t(h) * 4);
        auto* px = reinterpret_cast<uint32_t*>(out.rgba.data());
        for (int y = 0; y < h; ++y) {
            float t = (float(y) + 0.5f) / float(h);
            if (s_.mirrored) t = 1 - t;
            uint32_t* row = px + size_t(y) * size_t(w);
            // Upright, every row of the bars is the same: the row above is copied.
            if (y > 0 && (s_.rotation == 0 || s_.rotation == 180) && InBars(y, h) && InBars(y - 1, h)) {
                // Both rows are tested because the row above the first bar row belongs to a band.
                // At 90 and 270 the bars lie along the rows, so neighbours can differ.
                std::memcpy(row, row - w, size_t(w) * 4);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                float s = (float(x) + 0.5f) / float(w);
                float u = s, v = t;  // the sensor's point turned clockwise by the rotation
                switch (s_.rotation) {
                    case 90:
                        // The red mark at u = 0, v = 0 lands at s = 0, t = 1, the sensor's
                        // bottom-left; a clockwise quarter turn brings it back to the top left.
                        u = 1 - t, v = s;
                        break;
                    case 180:
                        u = 1 - s, v = 1 - t;
                        break;
                    case 270:
                        u = t, v = 1 - s;
                        break;
                    default:
                        break;
                }
                row[x] = SyntheticPictureColor(u, v, time);
            }
        }
    }

    // Does sensor row y show the bars (rotations of 0 and 180 only)?
    bool InBars(int y, int h) const {
        float t = (float(y) + 0.5f) / float(h);
        if (s_.mirrored) t = 1 - t;
        float v = s_.rotation == 0 ? t : 1 - t;
        // These limits must match the bands in SyntheticPictureColor, or Fill would copy rows
        // across a band's edge.
        return v >= 0.12f && v <= 0.88f;
    }

    SyntheticCameraSettings s_;
    bool playing_ = false;
    std::optional<double> startedAt_;
    long long delivered_ = -1;
    int width_ = kCameraPlaceholderSize, height_ = kCameraPlaceholderSize;
};

}  // namespace

uint32_t SyntheticPictureColor(float u, float v, double time) {
    if (v < 0.12f) return u < 0.12f ? Rgba(220, 40, 40) : Rgba(240, 200, 40);
    if (v > 0.88f) return Rgba(40, 80, 220);
    double x = double(u) * kBarsAcross - time * kDriftPerSecond * kBarsAcross;
    auto bar = (long long)std::floor(x);
    // The drift makes bar negative in time and % keeps the sign: at u = 0 after 10 s, x is -5.6,
    // bar is -6 and the index is 2.
    return kBars[((bar % kBarCount) + kBarCount) % kBarCount];
}

SyntheticCameraProvider::SyntheticCameraProvider(SyntheticCameraSettings settings)
    : settings_(std::move(settings)) {
    granted_ = settings_.permission == SyntheticCameraSettings::Permission::Granted;
}

bool SyntheticCameraProvider::HasPermission(double) {
    return granted_;
}

void SyntheticCameraProvider::RequestPermission(double time) {
    ++requests_;
    if (granted_) return;
    // Asking again restarts the wait, also after a no.
    askedAt_ = time;
}

// The answer takes effect only when polled: asked at 10 s with 1.5 s to think, it is nullopt
// before 11.5 s; then a yes sets granted_, which HasPermission reports from there on.
std::optional<bool> SyntheticCameraProvider::PermissionAnswer(double time) {
    using P = SyntheticCameraSettings::Permission;
    if (granted_) return true;
    if (!askedAt_ || settings_.permission == P::AskNever) return std::nullopt;
    if (time < *askedAt_ + settings_.permissionSeconds) return std::nullopt;
    granted_ = settings_.permission == P::AskGrant;
    return granted_;
}

std::unique_ptr<CameraCapture> SyntheticCameraProvider::Open(const std::string& name) {
    for (const CameraDevice& d : settings_.devices)
        if (d.name == name) return std::make_unique<SyntheticCapture>(settings_);
    return nullptr;
}

}  // namespace eng
