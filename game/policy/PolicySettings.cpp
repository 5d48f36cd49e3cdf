/*
 * Reads the consent screen's settings from JSON and picks the document address for a language.
 * Load finds the text, Parse checks it key by key, and ReadAccount does the same for one account
 * entry. A value of the wrong type throws BadKey, which Parse turns into a failed result and Load
 * into default settings, while a number out of range is replaced by a usable one. An absent key
 * keeps its default.
 */
#include "game/policy/PolicySettings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/foundation/JsonText.h"

namespace PolicyPopup {
namespace {

using nlohmann::json;

// Thrown by ReadAccount and Parse and caught at the end of Parse, so it never reaches their
// callers.
struct BadKey : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The match is case-sensitive, and the length test refuses a bare "asset:", which is 6 characters
// long.
bool AcceptableAddress(const std::string& url) {
    return url.starts_with("https://") || (url.starts_with(kAssetScheme) && url.size() > 6);
}

AccountData ReadAccount(std::string_view source, const json& o, size_t index) {
    if (!o.is_object()) throw BadKey("\"accountDatas\" must be a list of objects");
    AccountData a;
    if (auto it = o.find("viewStyleIndex"); it != o.end()) {
        if (!it->is_number_integer()) throw BadKey("\"accountDatas.viewStyleIndex\" must be a whole number");
        // Limited before the narrowing to int: 5000 becomes 1000 and -7 becomes -1. A negative
        // index stays negative, so PolicyManager can still report it and use the first style.
        a.viewStyleIndex = int(std::clamp<int64_t>(it->get<int64_t>(), -1, 1000));
    }
    auto strings = [&](const char* key, std::vector<std::string>& out) {
        auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_array()) throw BadKey(std::string("\"accountDatas.") + key + "\" must be a list");
        for (const json& v : *it) {
            if (!v.is_string()) throw BadKey(std::string("\"accountDatas.") + key + "\" must hold strings");
            out.push_back(v.get<std::string>());
        }
    };
    strings("policyLanguages", a.policyLanguages);
    strings("localUrls", a.localUrls);
    if (auto it = o.find("neededLanguages"); it != o.end()) {
        if (!it->is_array()) throw BadKey("\"accountDatas.neededLanguages\" must be a list");
        for (const json& v : *it) {
            if (!v.is_boolean()) throw BadKey("\"accountDatas.neededLanguages\" must hold true or false");
            a.neededLanguages.push_back(v.get<bool>());
        }
    }
    for (std::string& url : a.localUrls)
        if (!url.empty() && !AcceptableAddress(url)) {
            eng::Log::Error(
                "POLICY: settings \"{}\": account {} address \"{}\" is neither https nor a shipped copy; "
                "it is not used",
                source, index, url);
            // Emptied, not erased, so later addresses keep their place beside their languages:
            // with the second of three refused, the third still sits at index 2.
            url.clear();
        }
    if (a.policyLanguages.size() != a.neededLanguages.size() ||
        a.policyLanguages.size() != a.localUrls.size())
        eng::Log::Warning(
            "POLICY: settings \"{}\": account {} lists {} languages, {} flags and {} addresses; "
            "a language without all three reads the first address",
            source, index, a.policyLanguages.size(), a.neededLanguages.size(), a.localUrls.size());
    return a;
}

}  // namespace

std::optional<std::string> ChooseDocumentUrl(const AccountData& account, const std::string& language) {
    auto it = std::find(account.policyLanguages.begin(), account.policyLanguages.end(), language);
    // The first match counts. With languages EN, RU and flags true, false, RU gives i = 1, its
    // flag is false, and the address at index 0 is returned.
    auto i = size_t(it - account.policyLanguages.begin());
    if (it != account.policyLanguages.end() && i < account.neededLanguages.size() &&
        account.neededLanguages[i] && i < account.localUrls.size() && !account.localUrls[i].empty())
        return account.localUrls[i];
    // The fallback does not look at the first language's flag.
    if (!account.localUrls.empty() && !account.localUrls[0].empty()) return account.localUrls[0];
    return std::nullopt;
}

const AccountData* PolicySettings::Account() const {
    if (accountDatas.empty()) return nullptr;
    // Needs accountIndex in range, as Parse leaves it; the pointer is good until accountDatas
    // changes.
    return &accountDatas[size_t(accountIndex)];
}

eng::Result<PolicySettings> PolicySettings::Parse(std::string_view text, std::string_view source) {
    auto parsed = JsonText::ParseObject(text, JsonText::SettingsWording("POLICY", source));
    if (!parsed) return eng::Result<PolicySettings>::Fail(parsed.ErrorMessage());
    const json& root = parsed.Value();
    PolicySettings s;
    try {
        // Accounts are read first because the check of accountIndex needs their count.
        if (auto it = root.find("accountDatas"); it != root.end()) {
            if (!it->is_array()) throw BadKey("\"accountDatas\" must be a list");
            for (const json& a : *it) s.accountDatas.push_back(ReadAccount(source, a, s.accountDatas.size()));
        }
        if (auto it = root.find("accountIndex"); it != root.end()) {
            if (!it->is_number_integer()) throw BadKey("\"accountIndex\" must be a whole number");
            int64_t i = it->get<int64_t>();
            // The limit is at least 1, so index 0 passes without a complaint when no accounts are
            // listed; with two accounts, index 2 becomes 0.
            if (i < 0 || size_t(i) >= std::max<size_t>(s.accountDatas.size(), 1)) {
                eng::Log::Error(
                    "POLICY: settings \"{}\": \"accountIndex\" {} names no account; the first is used",
                    source, i);
                i = 0;
            }
            s.accountIndex = int(i);
        }
        if (auto it = root.find("viewOrientation"); it != root.end()) {
            // A value that is not a string equals neither name and ends in the same error.
            if (*it == "Portrait")
                s.viewOrientation = PolicyViewOrientation::Portrait;
            else if (*it == "Landscape")
                s.viewOrientation = PolicyViewOrientation::Landscape;
            else
                throw BadKey("\"viewOrientation\" must be \"Portrait\" or \"Landscape\"");
        }
        if (auto it = root.find("transferTimeoutSeconds"); it != root.end()) {
            if (!it->is_number()) throw BadKey("\"transferTimeoutSeconds\" must be a number");
            double t = it->get<double>();
            if (!std::isfinite(t) || t < kMinTransferSeconds || t > 300) {
                // So 5 gives 11 and 900 gives 300, while a value that is not finite falls back to
                // the default.
                double c =
                    std::isfinite(t) ? std::clamp(t, kMinTransferSeconds, 300.0) : s.transfer.timeoutSeconds;
                eng::Log::Warning(
                    "POLICY: settings \"{}\": \"transferTimeoutSeconds\" = {} is out of [{}, 300], {} "
                    "is used.",
                    source, t, kMinTransferSeconds, c);
                t = c;
            }
            s.transfer.timeoutSeconds = t;
        }
        if (auto it = root.find("caFile"); it != root.end()) {
            if (!it->is_string()) throw BadKey("\"caFile\" must be a string");
            s.transfer.caFile = it->get<std::string>();
        }
    } catch (const BadKey& e) {
        // What was read so far is dropped, so one bad key gives up the whole file.
        return eng::Result<PolicySettings>::Fail("POLICY: settings \"" + std::string(source) +
                                                 "\": " + e.what());
    }
    if (s.accountDatas.empty()) eng::Log::Error("POLICY: settings \"{}\" list no account", source);
    return s;
}

PolicySettings PolicySettings::Load(const std::string& saveDir) {
    std::string text;
    std::string source = kResourcePath;
    namespace fs = std::filesystem;
    std::error_code ec;
    // An empty saveDir must be ruled out, as the path would then be policy.json in the working
    // directory. Passing ec makes a failed lookup read as no file instead of throwing.
    if (fs::path own = fs::path(saveDir) / kSaveFolderFile;
        !saveDir.empty() && fs::is_regular_file(own, ec)) {
        std::ifstream in(own, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        source = own.string();
    } else if (auto r = eng::Resources::LoadText(kResourcePath); r) {
        text = r.Value();
    } else {
        eng::Log::Error("POLICY: no settings: {}", r.ErrorMessage());
        return {};
    }
    // A broken file in the save folder ends in defaults too; the resource is not tried in its
    // place.
    auto parsed = Parse(text, source);
    if (!parsed) {
        eng::Log::Error("{}", parsed.ErrorMessage());
        return {};
    }
    return parsed.Value();
}

}  // namespace PolicyPopup
