/*
 * Finds video capture nodes and turns their frames into RGBA pictures. Scan probes the nodes and
 * names them; Open scans again to match such a name, and the capture opens its node only in Play.
 * Play agrees on a format and starts a reader thread, which publishes whole frames under the mutex
 * for Poll to take. Stop must end that thread before the descriptor is closed.
 */
#include "engine/platform/V4l2Camera.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"

namespace eng {
namespace {

// Also bounds the buffers Read allocates: 4096 x 4096 needs 48 MiB as RGB and 64 MiB as RGBA.
constexpr int kMaxSide = 4096;  // a driver's answer beyond this is not believed

class V4l2Capture : public CameraCapture {
public:
    V4l2Capture(std::string path, const V4l2CameraSettings& s) : path_(std::move(path)), s_(s) {}
    // Destroying a std::thread that is still joinable would terminate the program.
    ~V4l2Capture() override { Stop(); }

    void Play() override {
        // A reader that ended on an error is still joinable, so Play does nothing until Stop has
        // joined it.
        if (thread_.joinable()) return;
        int fd = v4l2_open(path_.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0) {
            Log::Error("CAMERA: {} could not be opened: {}", path_, std::strerror(errno));
            return;
        }
        v4l2_format fmt{};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = uint32_t(std::max(1, s_.width));
        fmt.fmt.pix.height = uint32_t(std::max(1, s_.height));
        fmt.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        // The driver may alter the request and still succeed, so the format is checked and the
        // size is taken from its answer.
        if (v4l2_ioctl(fd, VIDIOC_S_FMT, &fmt) != 0 || fmt.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24) {
            Log::Error("CAMERA: {} gives no RGB pictures", path_);
            v4l2_close(fd);
            return;
        }
        int w = int(fmt.fmt.pix.width), h = int(fmt.fmt.pix.height);
        if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
            Log::Error("CAMERA: {} answers with a picture of {} x {}", path_, w, h);
            v4l2_close(fd);
            return;
        }
        // Set before the thread starts: Read uses fd_ and running_ at once, and setting playing_
        // later could overwrite the false it leaves on failure.
        fd_ = fd;
        running_ = true;
        playing_ = true;
        thread_ = std::thread([this, w, h] { Read(w, h); });
    }

    void Stop() override {
        running_ = false;
        // The join may have to wait out a 200 ms poll. It comes before the close, as Read uses
        // fd_, and before the lock, as Read takes the mutex to publish.
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) v4l2_close(fd_);
        fd_ = -1;
        playing_ = false;
        std::lock_guard lock(mutex_);
        width_ = height_ = kCameraPlaceholderSize;
    }

    bool IsPlaying() const override { return playing_; }
    int Width() const override {
        std::lock_guard lock(mutex_);
        return width_;
    }
    int Height() const override {
        std::lock_guard lock(mutex_);
        return height_;
    }
    int VideoRotationAngle() const override { return s_.rotation; }
    bool VideoVerticallyMirrored() const override { return s_.mirrored; }

    bool Poll(double, CameraImage& out) override {
        std::lock_guard lock(mutex_);
        // Several frames may have come since the last call; only the newest is kept, so the
        // counters become equal in one step.
        if (sequence_ == handedOver_) return false;
        handedOver_ = sequence_;
        out.width = width_;
        out.height = height_;
        out.rgba.swap(latest_);  // the reader fills a buffer of its own next time
        return true;
    }

private:
    void Read(int w, int h) {
        std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        while (running_) {
            pollfd p{fd_, POLLIN, 0};
            // The timeout lets the loop see running_ turn false even when the camera sends
            // nothing.
            int ready = ::poll(&p, 1, 200);
            if (ready <= 0) continue;
            ssize_t got = v4l2_read(fd_, rgb.data(), rgb.size());
            if (got < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                Log::Error("CAMERA: reading {} failed: {}", path_, std::strerror(errno));
                break;
            }
            if (size_t(got) < rgb.size()) continue;  // a torn frame
            for (size_t i = 0, j = 0; i < rgb.size(); i += 3, j += 4) {
                rgba[j] = rgb[i];
                rgba[j + 1] = rgb[i + 1];
                rgba[j + 2] = rgb[i + 2];
                rgba[j + 3] = 255;
            }
            // The conversion is done before the lock, so it never holds up Poll.
            std::lock_guard lock(mutex_);
            latest_.swap(rgba);
            // The buffer swapped in is an earlier picture or whatever Poll's caller had in out, so
            // its size may differ.
            rgba.resize(size_t(w) * size_t(h) * 4);
            width_ = w;
            height_ = h;
            ++sequence_;
        }
        playing_ = false;
    }

    std::string path_;
    V4l2CameraSettings s_;
    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> running_{false}, playing_{false};
    // Guards latest_, the two counters and the size. fd_ needs no lock, as it changes only while
    // no reader runs.
    mutable std::mutex mutex_;
    std::vector<uint8_t> latest_;
    uint64_t sequence_ = 0, handedOver_ = 0;
    int width_ = kCameraPlaceholderSize, height_ = kCameraPlaceholderSize;
};

std::vector<std::string> CandidatePaths(const std::string& only) {
    if (!only.empty()) return {only};
    constexpr int kDevices = 64;
    std::vector<std::string> paths;
    paths.reserve(kDevices);
    for (int i = 0; i < kDevices; ++i) paths.push_back("/dev/video" + std::to_string(i));
    return paths;
}

}  // namespace

V4l2CameraProvider::V4l2CameraProvider(V4l2CameraSettings settings) : settings_(std::move(settings)) {}

bool V4l2CameraProvider::AnyCaptureDevice(const std::string& devicePath) {
    V4l2CameraSettings s;
    s.devicePath = devicePath;
    return !V4l2CameraProvider(s).Scan().empty();
}

std::vector<V4l2CameraProvider::Found> V4l2CameraProvider::Scan() const {
    std::vector<Found> found;
    for (const std::string& path : CandidatePaths(settings_.devicePath)) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // The plain query needs no conversion library state; a device that refuses it is skipped.
        v4l2_capability cap{};
        bool capture = ::ioctl(fd, VIDIOC_QUERYCAP, &cap) == 0;
        ::close(fd);
        if (!capture) continue;
        // capabilities covers the whole device, device_caps this node alone; a camera's extra node
        // that captures no video is left out this way.
        uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) continue;
        const auto* text = reinterpret_cast<const char*>(cap.card);
        // The length is bounded by the array in case no zero ends it.
        std::string card(text, strnlen(text, sizeof cap.card));
        // Named by the driver and the node, so two cameras of one model stay apart.
        std::string name = card.empty() ? path : card;
        if (!card.empty()) name.append(" (").append(path).append(")");
        // Found::card holds this full name, such as "USB Camera (/dev/video2)", which Devices
        // lists and Open compares.
        found.push_back({path, std::move(name)});
    }
    return found;
}

std::vector<CameraDevice> V4l2CameraProvider::Devices() {
    std::vector<CameraDevice> devices;
    for (const Found& f : Scan()) devices.push_back({f.card, settings_.frontFacing});
    return devices;
}

std::unique_ptr<CameraCapture> V4l2CameraProvider::Open(const std::string& name) {
    for (const Found& f : Scan())
        if (f.card == name) return std::make_unique<V4l2Capture>(f.path, settings_);
    return nullptr;
}

}  // namespace eng
