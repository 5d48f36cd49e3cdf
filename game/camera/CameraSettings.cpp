#include "game/camera/CameraSettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/foundation/JsonText.h"

namespace {

using nlohmann::json;

struct BadKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A device that reports no camera at all.
class NoCameraProvider : public eng::CameraProvider {
public:
    const char* Name() const override { return "none"; }
    std::vector<eng::CameraDevice> Devices() override { return {}; }
    bool HasPermission(double) override { return true; }
    void RequestPermission(double) override {}
    std::optional<bool> PermissionAnswer(double) override { return true; }
    std::unique_ptr<eng::CameraCapture> Open(const std::string&) override { return nullptr; }
};

const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

const json* Section(const json& object, const std::string& path, const char* key) {
    const json* v = Member(object, key);
    if (v && !v->is_object()) throw BadKey("\"" + path + key + "\" must be an object");
    return v;
}

void ReadBool(const json& o, const std::string& path, const char* key, bool& out) {
    const json* v = Member(o, key);
    if (!v) return;
    if (!v->is_boolean()) throw BadKey("\"" + path + key + "\" must be true or false");
    out = v->get<bool>();
}

void ReadString(const json& o, const std::string& path, const char* key, std::string& out) {
    const json* v = Member(o, key);
    if (!v) return;
    if (!v->is_string()) throw BadKey("\"" + path + key + "\" must be a string");
    out = v->get<std::string>();
}

double ReadNumber(std::string_view source, const json& o, const std::string& path, const char* key,
                  double fallback, double lo, double hi) {
    const json* v = Member(o, key);
    if (!v) return fallback;
    if (!v->is_number()) throw BadKey("\"" + path + key + "\" must be a number");
    double d = v->get<double>();
    if (!std::isfinite(d)) return fallback;
    if (d >= lo && d <= hi) return d;
    double c = std::clamp(d, lo, hi);
    eng::Log::Warning("CAMERA: settings \"{}\": \"{}{}\" = {} is out of [{}, {}], {} is used.", source, path,
                      key, d, lo, hi, c);
    return c;
}

int ReadRotation(const json& o, const std::string& path, int fallback) {
    const json* v = Member(o, "rotation");
    if (!v) return fallback;
    if (!v->is_number_integer()) throw BadKey("\"" + path + "rotation\" must be 0, 90, 180 or 270");
    int64_t r = v->get<int64_t>();
    if (r != 0 && r != 90 && r != 180 && r != 270)
        throw BadKey("\"" + path + "rotation\" must be 0, 90, 180 or 270");
    return int(r);
}

void ReadV4l2(std::string_view source, const json& root, eng::V4l2CameraSettings& s) {
    const json* o = Section(root, "", "v4l2");
    if (!o) return;
    const std::string p = "v4l2.";
    ReadString(*o, p, "device", s.devicePath);
    // Only a device node may be named: the path is opened as a camera, nothing else.
    if (!s.devicePath.empty() && !s.devicePath.starts_with("/dev/video"))
        throw BadKey("\"v4l2.device\" must name a /dev/video device");
    ReadBool(*o, p, "frontFacing", s.frontFacing);
    ReadBool(*o, p, "mirrored", s.mirrored);
    s.rotation = ReadRotation(*o, p, s.rotation);
    s.width = int(ReadNumber(source, *o, p, "width", s.width, 16, 4096));
    s.height = int(ReadNumber(source, *o, p, "height", s.height, 16, 4096));
}

void ReadSynthetic(std::string_view source, const json& root, eng::SyntheticCameraSettings& s) {
    const json* o = Section(root, "", "synthetic");
    if (!o) return;
    const std::string p = "synthetic.";
    if (const json* cams = Member(*o, "cameras")) {
        if (!cams->is_array()) throw BadKey("\"synthetic.cameras\" must be a list");
        s.devices.clear();
        for (const json& c : *cams) {
            if (!c.is_object()) throw BadKey("\"synthetic.cameras\" must be a list of objects");
            eng::CameraDevice d;
            ReadString(c, "synthetic.cameras.", "name", d.name);
            ReadBool(c, "synthetic.cameras.", "frontFacing", d.isFrontFacing);
            if (d.name.empty()) d.name = "Synthetic Camera " + std::to_string(s.devices.size() + 1);
            s.devices.push_back(std::move(d));
        }
    }
    s.rotation = ReadRotation(*o, p, s.rotation);
    ReadBool(*o, p, "mirrored", s.mirrored);
    std::string permission;
    ReadString(*o, p, "permission", permission);
    using P = eng::SyntheticCameraSettings::Permission;
    if (permission == "granted")
        s.permission = P::Granted;
    else if (permission == "ask-grant")
        s.permission = P::AskGrant;
    else if (permission == "ask-deny")
        s.permission = P::AskDeny;
    else if (permission == "ask-never")
        s.permission = P::AskNever;
    else if (!permission.empty())
        throw BadKey("\"synthetic.permission\" must be granted, ask-grant, ask-deny or ask-never");
    s.permissionSeconds = ReadNumber(source, *o, p, "permissionSeconds", s.permissionSeconds, 0, 3600);
    s.startSeconds = ReadNumber(source, *o, p, "startSeconds", s.startSeconds, 0, 3600);
    ReadBool(*o, p, "tooSmallFrames", s.tooSmallFrames);
    s.width = int(ReadNumber(source, *o, p, "width", s.width, 16, 4096));
    s.height = int(ReadNumber(source, *o, p, "height", s.height, 16, 4096));
    s.framesPerSecond = ReadNumber(source, *o, p, "framesPerSecond", s.framesPerSecond, 1, 240);
}

}  // namespace

eng::Result<CameraSettings> CameraSettings::Parse(std::string_view text, std::string_view source) {
    auto parsed = JsonText::ParseObject(text, JsonText::SettingsWording("CAMERA", source));
    if (!parsed) return eng::Result<CameraSettings>::Fail(parsed.ErrorMessage());
    const json& root = parsed.Value();
    CameraSettings s;
    try {
        std::string provider;
        ReadString(root, "", "provider", provider);
        if (provider.empty() || provider == "auto")
            s.provider = Provider::Auto;
        else if (provider == "v4l2")
            s.provider = Provider::V4l2;
        else if (provider == "synthetic")
            s.provider = Provider::Synthetic;
        else if (provider == "none")
            s.provider = Provider::None;
        else
            throw BadKey("\"provider\" must be auto, v4l2, synthetic or none");
        ReadV4l2(source, root, s.v4l2);
        ReadSynthetic(source, root, s.synthetic);
    } catch (const BadKey& e) {
        return eng::Result<CameraSettings>::Fail(
            fmt::format("CAMERA: settings \"{}\": {}.", source, e.what()));
    }
    return s;
}

CameraSettings CameraSettings::Load(const std::string& saveDir) {
    if (!saveDir.empty()) {
        std::filesystem::path file = std::filesystem::path(saveDir) / kSaveFolderFile;
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) {
            std::ifstream in(file, std::ios::binary);
            std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            auto s = Parse(text, file.string());
            if (s) return std::move(s).Value();
            eng::Log::Error("{} The default camera settings are used.", s.ErrorMessage());
            return {};
        }
    }
    auto text = eng::Resources::LoadText(kResourcePath);
    if (!text) {
        eng::Log::Warning("CAMERA: settings \"{}\" could not be read ({}); the defaults are used.",
                          kResourcePath, text.ErrorMessage());
        return {};
    }
    auto s = Parse(text.Value(), kResourcePath);
    if (s) return std::move(s).Value();
    eng::Log::Error("{} The default camera settings are used.", s.ErrorMessage());
    return {};
}

std::shared_ptr<eng::CameraProvider> CameraSettings::CreateProvider() const {
    switch (provider) {
        case Provider::None:
            return std::make_shared<NoCameraProvider>();
        case Provider::Synthetic:
            return std::make_shared<eng::SyntheticCameraProvider>(synthetic);
#if BAR_HAVE_V4L2
        case Provider::V4l2:
            return std::make_shared<eng::V4l2CameraProvider>(v4l2);
        case Provider::Auto:
            break;
    }
    if (eng::V4l2CameraProvider::AnyCaptureDevice(v4l2.devicePath))
        return std::make_shared<eng::V4l2CameraProvider>(v4l2);
    return std::make_shared<eng::SyntheticCameraProvider>(synthetic);
#else
        case Provider::V4l2:
        case Provider::Auto:
            break;
    }
    // A build without webcams (the browser) has no camera unless a test pattern is asked for.
    return std::make_shared<NoCameraProvider>();
#endif
}
