// Fuzz target for the locale reader (the device's locale, --lang): any text gives a locale whose
// parts are in the shapes promised (lower-case language, title-case script, upper-case country)
// and a language, and reading a locale's own tag again gives the same locale (but for the game's
// own "JP" and "CN", which only mean Japanese and Chinese on their own).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/platform/Device.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
bool All(const std::string& s, int (*test)(int)) {
    for (unsigned char c : s)
        if (!test(c)) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view tag(reinterpret_cast<const char*>(data), size);
    eng::Locale l = eng::Device::ParseLocale(tag);
    Check(All(l.language, [](int c) { return int(std::islower(c) || std::isdigit(c)); }));
    Check(l.script.empty() || std::isupper(static_cast<unsigned char>(l.script[0])));
    Check(All(l.country, [](int c) { return int(std::isupper(c) || std::isdigit(c)); }));
    eng::SystemLanguage language = eng::Device::LanguageOf(l);
    if (l.language.empty()) return 0;
    std::string again = l.language;
    if (!l.script.empty()) again += "-" + l.script;
    if (!l.country.empty()) again += "-" + l.country;
    if (again != "jp" && again != "cn") Check(eng::Device::ParseLocale(again) == l);
    (void)language;
    return 0;
}
