#pragma once
// Services of the device the game runs on: vibration, the device's language, opening a web page,
// keeping the screen awake and asking for a frame rate. Each works where the device offers it
// and otherwise says so in a log line; none of them fails the game.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The languages the device can report that the game tells apart. Chinese without a script or
// region says nothing about the characters to use, so it is a language of its own.
enum class SystemLanguage {
    Unknown,
    English,
    Russian,
    Japanese,
    ChineseSimplified,
    ChineseTraditional,
    Chinese,
    German,
    French,
    Spanish,
    Italian,
    Portuguese,
    Korean,
    Ukrainian,
    Polish,
    Turkish,
    Dutch,
    Arabic,
};

// A language tag cut into its parts: "zh-Hant-TW" is {"zh", "Hant", "TW"}.
struct Locale {
    std::string language;  // lower case: "en", "zh"
    std::string script;    // title case when given: "Hans", "Hant"
    std::string country;   // upper case: "US", "TW"
    bool operator==(const Locale&) const = default;
};

class Device {
public:
    // --- Vibration ---
    // Vibrates once for about `milliseconds` through SDL haptics; where the device has no
    // vibration motor a log line says what would have happened. True when a motor ran.
    static bool Vibrate(int milliseconds = 200);

    // --- Language ---
    // Parses "ru", "zh-TW", "zh_Hans_CN", "pt-BR.UTF-8"; also the game's own codes "EN", "RU",
    // "JP" and "CN". Empty when nothing can be read from it.
    static Locale ParseLocale(std::string_view tag);
    // The language a locale names.
    static SystemLanguage LanguageOf(const Locale& locale);
    // Replaces the device's language (the --lang option, tests); empty goes back to the device.
    static void SetLanguageOverride(std::string tag);
    // The user's preferred locale: the override, else SDL's first preferred locale, else English.
    static Locale PreferredLocale();
    // The language of PreferredLocale().
    static SystemLanguage Language() { return LanguageOf(PreferredLocale()); }

    // --- Web pages ---
    // True for an absolute http or https URL with a host and nothing but URL characters in it.
    static bool IsOpenableUrl(std::string_view url);
    // Opens a web page in the device's browser: checked first (IsOpenableUrl), then handed to
    // the system without a shell. Returns whether it was opened; a refusal is logged.
    static bool OpenURL(std::string_view url);
    // Replaces the system's opener (tests, headless runs); null restores it.
    static void SetUrlOpener(std::function<bool(const std::string&)> opener);

    // --- Screen ---
    // Keeps the screen from dimming and sleeping while true.
    static void SetKeepScreenOn(bool on);
    static bool KeepScreenOn();
    // Asks for a frame rate (0 or less: the display's own). With a window it sets the swap
    // interval to the nearest whole divisor of the display's refresh rate.
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
};

}  // namespace eng
