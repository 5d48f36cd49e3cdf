/*
 * Turns the advertising settings JSON into an AdsSettings value. Load fetches the text of the
 * resource and hands it to Parse, which starts from a default-built struct and lets the Read
 * helpers overwrite the keys that are present. A value of the wrong type throws BadKey deep in a
 * helper; Parse catches it and returns a failed Result, so callers see no exception and no
 * half-read settings. Numbers that are out of range are milder: they are clamped, with a warning
 * in the log.
 */
#include "game/ads/AdsSettings.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/foundation/JsonText.h"

namespace {

using nlohmann::json;

// A key of the wrong type ends the parse; the message names the key's full path.
struct BadKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An explicit null counts as a missing key, so the default stands. The returned pointer looks into
// `object` and lives no longer than it does.
const json* Member(const json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// `path` is the prefix for messages: empty at the root, otherwise ending in a dot, as in "house.".
const json* Section(const json& object, const std::string& path, const char* key) {
    const json* v = Member(object, key);
    if (v && !v->is_object()) throw BadKey("\"" + path + key + "\" must be an object");
    return v;
}

// Leaves `out` as it was when the key is missing; an empty string is accepted.
void ReadString(const json& object, const std::string& path, const char* key, std::string& out) {
    const json* v = Member(object, key);
    if (!v) return;
    if (!v->is_string()) throw BadKey("\"" + path + key + "\" must be a string");
    out = v->get<std::string>();
}

// A value that is not finite gives the fallback, because NaN would slip through the comparisons
// and the clamp in Clamped.
double ReadNumber(const json& object, const std::string& path, const char* key, double fallback) {
    const json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_number()) throw BadKey("\"" + path + key + "\" must be a number");
    double d = v->get<double>();
    return std::isfinite(d) ? d : fallback;
}

// Both bounds are allowed values. A fillRate of 1.5 in [0, 1] logs a warning and becomes 1.
double Clamped(std::string_view source, const std::string& name, double value, double lo, double hi) {
    if (value >= lo && value <= hi) return value;
    double c = std::clamp(value, lo, hi);
    eng::Log::Warning("ADS: settings \"{}\": \"{}\" = {} is out of [{}, {}], {} is used.", source, name,
                      value, lo, hi, c);
    return c;
}

void ReadIds(const json& root, const char* key, AdUnitIds& ids) {
    const json* s = Section(root, "", key);
    if (!s) return;
    std::string path = std::string(key) + ".";
    ReadString(*s, path, "appId", ids.appId);
    ReadString(*s, path, "bannerId", ids.bannerId);
    ReadString(*s, path, "interId", ids.interId);
    ReadString(*s, path, "rewardId", ids.rewardId);
}

// The unit's current values serve as fallbacks, so a key left out keeps the struct's default.
void ReadUnit(const json& house, std::string_view source, const char* key, HouseAdUnitSettings& unit) {
    const json* s = Section(house, "house.", key);
    if (!s) return;
    std::string path = std::string("house.") + key + ".";
    double lo =
        Clamped(source, path + "latencyMin", ReadNumber(*s, path, "latencyMin", unit.latencyMin), 0, 3600);
    double hi =
        Clamped(source, path + "latencyMax", ReadNumber(*s, path, "latencyMax", unit.latencyMax), 0, 3600);
    // The two ends are read separately, so one key alone can cross the other's default: latencyMin
    // 2 without a latencyMax gives 2 and 1.0, which become the range 1.0 to 2.
    if (lo > hi) {
        eng::Log::Warning(
            "ADS: settings \"{}\": \"{}latencyMin\" is above \"{}latencyMax\", they are swapped.", source,
            path, path);
        std::swap(lo, hi);
    }
    unit.latencyMin = lo;
    unit.latencyMax = hi;
    unit.fillRate = Clamped(source, path + "fillRate", ReadNumber(*s, path, "fillRate", unit.fillRate), 0, 1);
    unit.failureRate =
        Clamped(source, path + "failureRate", ReadNumber(*s, path, "failureRate", unit.failureRate), 0, 1);
}

void ReadHouse(const json& root, std::string_view source, HouseAdsSettings& house) {
    const json* s = Section(root, "", "house");
    if (!s) return;
    ReadUnit(*s, source, "interstitial", house.interstitial);
    ReadUnit(*s, source, "banner", house.banner);
    ReadUnit(*s, source, "rewarded", house.rewarded);
    house.rewardedShowFailureRate =
        Clamped(source, "house.rewardedShowFailureRate",
                ReadNumber(*s, "house.", "rewardedShowFailureRate", house.rewardedShowFailureRate), 0, 1);
    house.bannerHeightPixels =
        float(Clamped(source, "house.bannerHeightPixels",
                      ReadNumber(*s, "house.", "bannerHeightPixels", house.bannerHeightPixels), 1, 2000));
    house.rewardedSeconds =
        float(Clamped(source, "house.rewardedSeconds",
                      ReadNumber(*s, "house.", "rewardedSeconds", house.rewardedSeconds), 0.1, 600));
    // The seed skips ReadNumber because a double cannot hold every large integer exactly. JSON 5.0
    // is refused here, as it parses as a floating-point number.
    if (const json* seed = Member(*s, "seed")) {
        if (!seed->is_number_integer() || seed->get<int64_t>() < 0)
            throw BadKey("\"house.seed\" must be a whole number of 0 or more");
        house.seed = seed->get<uint64_t>();
    }
}

}  // namespace

eng::Result<AdsSettings> AdsSettings::Parse(std::string_view text, std::string_view source,
                                            bool allowTestDevices) {
    auto parsed = JsonText::ParseObject(text, JsonText::SettingsWording("ADS", source));
    if (!parsed) return eng::Result<AdsSettings>::Fail(parsed.ErrorMessage());
    const json& root = parsed.Value();
    AdsSettings s;
    try {
        ReadIds(root, "android", s.android);
        ReadIds(root, "ios", s.ios);
        if (const json* devices = Member(root, "testDevices")) {
            if (!devices->is_array()) throw BadKey("\"testDevices\" must be a list of strings");
            for (auto& d : *devices) {
                if (!d.is_string() || d.get<std::string>().empty())
                    throw BadKey("\"testDevices\" must be a list of strings");
                // The list is checked even when test devices are not allowed, so a malformed one
                // fails in every build; only the storing depends on the flag.
                if (allowTestDevices) s.testDevices.push_back(d.get<std::string>());
            }
        }
        ReadHouse(root, source, s.house);
    } catch (const BadKey& e) {
        // The helpers' messages hold just the key and what it must be; the source name is added
        // here.
        return eng::Result<AdsSettings>::Fail(fmt::format("ADS: settings \"{}\": {}.", source, e.what()));
    }
    return s;
}

// The resource path doubles as the source name in Parse's messages.
eng::Result<AdsSettings> AdsSettings::Load(std::string_view resourcePath, bool allowTestDevices) {
    auto text = eng::Resources::LoadText(resourcePath);
    if (!text)
        return eng::Result<AdsSettings>::Fail(
            fmt::format("ADS: settings \"{}\" could not be read: {}", resourcePath, text.ErrorMessage()));
    return Parse(text.Value(), resourcePath, allowTestDevices);
}
