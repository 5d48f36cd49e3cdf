/*
 * Wraps the phone-like services of the device: vibration, the preferred language, opening links,
 * keeping the screen on and pacing frames. Settings and the haptic handle live in one DeviceState
 * that the static methods reach through State(). For the language, PreferredLocale tries the
 * override and then SDL's list, running each tag through ParseLocale; LanguageOf turns such a
 * Locale into the enum. OpenURL hands a link on only after IsOpenableUrl has accepted it.
 */
#include "engine/platform/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"

namespace eng {
namespace {

struct DeviceState {
    std::string languageOverride;
    std::function<bool(const std::string&)> urlOpener;
    bool keepScreenOn = false;
    int targetFrameRate = 0;
    // Set at the first Vibrate, whatever comes of it, so a device without a motor is not probed
    // again on each call.
    bool hapticTried = false;
    SDL_Haptic* haptic = nullptr;
};

DeviceState& State() {
    static DeviceState state;
    return state;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for a negative char, which bytes above 0x7f are
    // where char is signed.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool AllAlpha(std::string_view s) {
    // An empty text counts as no match. ParseLocale relies on this for empty tag parts and
    // IsOpenableUrl for an empty port.
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A URL as it may appear in a log line: control and non-ASCII bytes escaped, and not too long.
std::string Printable(std::string_view s) {
    std::string out;
    // The limit counts input bytes; escaped ones take four characters each, so the result can run
    // to 800 plus the dots.
    for (unsigned char c : s.substr(0, 200)) {
        if (c >= 0x20 && c < 0x7f)
            out += char(c);
        else
            out += fmt::format("\\x{:02x}", c);
    }
    if (s.size() > 200) out += "...";
    return out;
}

// Characters a URL may hold as it is (RFC 3986 unreserved, reserved and '%').
bool UrlChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    // strchr also finds the string's closing zero, so c == 0 has to be ruled out separately.
    return std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr && c != 0;
}

bool ValidHost(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    if (host.front() == '[') {  // an IPv6 literal
        // The shortest literal is "[::]", four characters. Only the characters inside are checked,
        // not the address's structure.
        if (host.back() != ']' || host.size() < 4) return false;
        return std::all_of(host.begin() + 1, host.end() - 1, [](char c) {
            return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
        });
    }
    size_t start = 0;
    for (;;) {
        size_t dot = host.find('.', start);
        std::string_view label = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
        // Two dots in a row or a dot at the end give an empty label, so "a..b" and "example." are
        // both refused.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
        for (char c : label)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

}  // namespace

bool Device::Vibrate(int milliseconds) {
    auto& st = State();
    milliseconds = std::clamp(milliseconds, 1, 5000);
    if (!st.hapticTried) {
        st.hapticTried = true;
        if ((SDL_WasInit(SDL_INIT_HAPTIC) || SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0) &&
            SDL_NumHaptics() > 0) {
            st.haptic = SDL_HapticOpen(0);
            if (st.haptic &&
                (SDL_HapticRumbleSupported(st.haptic) != SDL_TRUE || SDL_HapticRumbleInit(st.haptic) != 0)) {
                SDL_HapticClose(st.haptic);
                st.haptic = nullptr;
            }
        }
    }
    // The subsystem may have been shut down since the handle was opened, which closes the device,
    // so it is asked again before the handle is used.
    if (st.haptic && SDL_WasInit(SDL_INIT_HAPTIC) &&
        SDL_HapticRumblePlay(st.haptic, 0.75f, Uint32(milliseconds)) == 0)
        return true;
    Log::Info("DEVICE: vibrate {} ms (this device has no vibration motor).", milliseconds);
    return false;
}

// Splits a tag into language, script and country, and skips parts that fit none of them.
// "zh_Hant_TW" gives zh, Hant, TW. A Locale with an empty language means the tag could not be
// read, which PreferredLocale tests for.
Locale Device::ParseLocale(std::string_view tag) {
    tag = tag.substr(0, std::min(tag.find('.'), tag.find('@')));  // "ru_RU.UTF-8", "sr@latin"
    std::vector<std::string_view> parts;
    size_t start = 0;
    // With <= an empty tag still gives one empty part, and a trailing separator gives another:
    // "en-" becomes "en" and "".
    while (start <= tag.size()) {
        size_t end = tag.find_first_of("-_", start);
        if (end == std::string_view::npos) end = tag.size();
        parts.push_back(tag.substr(start, end - start));
        start = end + 1;
    }
    Locale out;
    if (parts.empty() || !AllAlpha(parts[0]) || parts[0].size() < 2 || parts[0].size() > 3) return out;
    if (parts.size() == 1) {
        // The game's own language codes, where they are not language tags themselves.
        std::string code = Upper(parts[0]);
        // Applies only when the code stands alone: "JP" becomes ja, while in "ja-JP" the same
        // letters are a country.
        if (code == "JP") return {"ja", "", ""};
        if (code == "CN") return {"zh", "Hans", "CN"};
    }
    out.language = Lower(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string_view p = parts[i];
        // A script is taken only before a country, as language tags order them.
        if (p.size() == 4 && AllAlpha(p) && out.script.empty() && out.country.empty()) {
            out.script = Lower(p);
            // One capital and the rest small, the spelling LanguageOf compares against, so "HANT"
            // and "hant" both become "Hant".
            out.script[0] = char(std::toupper(static_cast<unsigned char>(out.script[0])));
        } else if (((p.size() == 2 && AllAlpha(p)) || (p.size() == 3 && AllDigits(p))) &&
                   out.country.empty()) {
            out.country = Upper(p);
        }
    }
    return out;
}

// Compares exact spellings, so it expects the letter case ParseLocale produces. For Chinese the
// script outranks the country: zh-Hant-CN is Traditional, zh-TW is too by its country, and a bare
// zh stays plain Chinese.
SystemLanguage Device::LanguageOf(const Locale& l) {
    const std::string& lang = l.language;
    if (lang == "zh") {
        if (l.script == "Hans") return SystemLanguage::ChineseSimplified;
        if (l.script == "Hant") return SystemLanguage::ChineseTraditional;
        if (l.country == "CN" || l.country == "SG" || l.country == "MY")
            return SystemLanguage::ChineseSimplified;
        if (l.country == "TW" || l.country == "HK" || l.country == "MO")
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::Chinese;
    }
    static const std::pair<const char*, SystemLanguage> table[] = {
        {"en", SystemLanguage::English},  {"ru", SystemLanguage::Russian},
        {"ja", SystemLanguage::Japanese}, {"de", SystemLanguage::German},
        {"fr", SystemLanguage::French},   {"es", SystemLanguage::Spanish},
        {"it", SystemLanguage::Italian},  {"pt", SystemLanguage::Portuguese},
        {"ko", SystemLanguage::Korean},   {"uk", SystemLanguage::Ukrainian},
        {"pl", SystemLanguage::Polish},   {"tr", SystemLanguage::Turkish},
        {"nl", SystemLanguage::Dutch},    {"ar", SystemLanguage::Arabic},
    };
    for (const auto& [code, language] : table)
        if (lang == code) return language;
    return SystemLanguage::Unknown;
}

void Device::SetLanguageOverride(std::string tag) {
    // Stored unparsed; an unreadable tag is noticed only when PreferredLocale is called. An empty
    // one removes the override.
    State().languageOverride = std::move(tag);
}

Locale Device::PreferredLocale() {
    const std::string& forced = State().languageOverride;
    if (!forced.empty()) {
        Locale l = ParseLocale(forced);
        if (!l.language.empty()) return l;
        Log::Warning("DEVICE: the language \"{}\" cannot be read; the device's language is used.",
                     Printable(forced));
    }
    if (SDL_Locale* list = SDL_GetPreferredLocales()) {
        Locale found;
        // SDL ends the list with an entry whose language is null. The first tag that can be read
        // wins, in the player's order of preference.
        for (SDL_Locale* l = list; l->language; ++l) {
            std::string tag = l->language;
            if (l->country) tag += std::string("-") + l->country;
            found = ParseLocale(tag);
            if (!found.language.empty()) break;
        }
        SDL_free(list);
        if (!found.language.empty()) return found;
    }
    return {"en", "", ""};
}

// Checks the form of a link without contacting anything: length, characters, scheme, then the host
// and port. Spaces, control characters and non-ASCII bytes are refused, so such parts must arrive
// percent-encoded.
bool Device::IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (unsigned char c : url)
        if (!UrlChar(c)) return false;
    std::string lower = Lower(url.substr(0, 8));
    size_t rest;
    if (lower.starts_with("https://"))
        rest = 8;
    else if (lower.starts_with("http://"))
        rest = 7;
    else
        return false;
    std::string_view authority = url.substr(rest);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // "https://shop.example@elsewhere" only pretends to go to the first name.
    if (authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    size_t colon = authority.rfind(':');
    // A last colon with ']' after it belongs to an IPv6 address, as in "[::1]", and starts no
    // port. In "[::1]:8080" it comes after the bracket, giving port 8080 and host "[::1]".
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // At most five digits reach std::stoi, so it cannot throw; "99999" then fails the range
        // test.
        if (!AllDigits(port) || port.size() > 5 || std::stoi(std::string(port)) > 65535) return false;
        host = authority.substr(0, colon);
    }
    return ValidHost(host);
}

bool Device::OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("DEVICE: refused to open \"{}\": only http and https links to a host are opened.",
                     Printable(url));
        return false;
    }
    // A string_view need not end in a zero, which SDL_OpenURL requires.
    std::string u(url);
    auto& opener = State().urlOpener;
    bool ok = opener ? opener(u) : SDL_OpenURL(u.c_str()) == 0;
    if (ok)
        Log::Info("DEVICE: opened {}", u);
    else
        Log::Warning("DEVICE: could not open {}: {}", u, opener ? "the opener refused" : SDL_GetError());
    return ok;
}

void Device::SetUrlOpener(std::function<bool(const std::string&)> opener) {
    // An empty function puts SDL_OpenURL back in charge.
    State().urlOpener = std::move(opener);
}

void Device::SetKeepScreenOn(bool on) {
    State().keepScreenOn = on;
    // The hint covers a video system started later; the call covers the running one.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, on ? "0" : "1");
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
}

bool Device::KeepScreenOn() {
    return State().keepScreenOn;
}

void Device::SetTargetFrameRate(int fps) {
    // Remembered before the checks below, so TargetFrameRate() returns the number asked for even
    // when no swap interval could be set.
    State().targetFrameRate = fps;
    SDL_Window* window = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GL_GetCurrentWindow() : nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !SDL_GL_GetCurrentContext() || (driver && std::strcmp(driver, "offscreen") == 0)) return;
    SDL_DisplayMode mode{};
    int refresh = SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0
                      ? mode.refresh_rate
                      : 0;
    if (refresh <= 0) refresh = 60;
    // The rate becomes a whole number of screen refreshes per frame. At 60 Hz, 30 fps gives 2; at
    // 144 Hz, 60 fps gives 2.4, rounded to 2, so 72 frames are shown. Asking for 240 at 60 Hz
    // rounds to 0, which would switch vertical sync off, hence the minimum of 1.
    int interval = fps <= 0 ? 1 : std::max(1, int(std::lround(double(refresh) / fps)));
    if (SDL_GL_SetSwapInterval(interval) == 0)
        Log::Info("DEVICE: {} frames per second asked for; presenting every {} of {} Hz.", fps, interval,
                  refresh);
}

int Device::TargetFrameRate() {
    return State().targetFrameRate;
}

}  // namespace eng
