#pragma once
// Keyed texts in the game's four languages, read from one XML text resource.
//
// The resource: a document element (any name) with one child element per entry. The child's
// name is the entry's key; each attribute named by a language code ("EN", "RU", "JP", "CN")
// holds the text in that language (the two characters \n stand for a line break, which popups
// turn into one). Other attributes are further key parts, in the order the first entry lists
// them, and every entry must carry each of them. The first entry decides the languages the
// resource offers. An empty text takes the entry's English text.
//
//   <Texts>
//     <button_ok EN="OK" RU="ОК" JP="OK" CN="确定"/>
//   </Texts>
//
// A resource that is missing, empty or not XML is logged once and leaves an empty table: every
// lookup then returns "" and nothing is parsed again. A bad entry is skipped with a log line;
// the first of two entries with the same key wins.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/platform/Device.h"

namespace LoomTools {

class LoomTextSource : public eng::Component {
public:
    static constexpr const char* DEFAULT_LANGUAGE_CODE = "EN";
    // The device languages the game has texts for; every other language reads English.
    // NOLINTNEXTLINE(bugprone-reserved-identifier): the design's name, kept as written
    static const std::map<eng::SystemLanguage, std::string>& _SystemLanguagesToCodes();

    // A key of one or more parts: the entry's name, then the values of its extra attributes.
    struct Key {
        std::vector<std::string> _allKeys;

        Key() = default;
        Key(std::string single) : _allKeys{std::move(single)} {}
        Key(const char* single) : _allKeys{std::string(single)} {}
        Key(std::vector<std::string> parts) : _allKeys(std::move(parts)) {}
        operator const std::vector<std::string>&() const { return _allKeys; }

        // "[a], b, c"; "" for a key without parts.
        std::string ToString() const;

        // Exact part-by-part equality, and a hash over the parts in order.
        struct EqualityComparer {
            bool operator()(const Key& a, const Key& b) const { return a._allKeys == b._allKeys; }
            size_t operator()(const Key& k) const { return GetHashCode(k); }
            // 19, then hash x 31 + the part's hash for each part, wrapping at 32 bits.
            static int32_t GetHashCode(const Key& k);
        };
    };
    using Dictionary = std::unordered_map<Key, std::string, Key::EqualityComparer, Key::EqualityComparer>;

    // What reading a resource gave: the table for one language, or why there is none.
    struct ParseResult {
        bool ok = false;
        std::string error;                  // why the resource is unusable (ok false)
        std::vector<std::string> problems;  // entries that were skipped, one line each
        int duplicates = 0;                 // entries skipped because their key came before
        std::vector<std::string> languageCodes;
        std::vector<std::string> extraKeys;
        std::string language;  // the language the table is in
        Dictionary dictionary;
    };
    // Reads a resource's XML text for the requested language (falling back to English as the
    // rules above say). Pure: no logging, no engine; the fuzz target calls it directly.
    static ParseResult Parse(std::string_view xml, std::string requestedLanguage);

    // Name of the text resource ("Localization").
    std::string resource;
    // Filled by Init from the first entry.
    std::vector<std::string> extraKeys;
    std::vector<std::string> languageCodes;
    // The chosen language code.
    std::string language;
    // Take the language from the device at Init.
    bool runtimeLanguageDefinition = true;
    bool inited = false;

    // Loads the resource once; later calls do nothing until `inited` is cleared.
    void Init();
    // Switches to another language and loads its texts (an unknown code reads English).
    void ChangeLanguage(std::string other);
    // The text of the key made of `key` and `moreKeys`; "" (with an error line) when missing.
    std::string GetLocalText(const std::string& key, const std::vector<std::string>& moreKeys = {});
    std::string GetLocalText(const Key& key);
    std::string GetLocalText(const char* key) { return GetLocalText(std::string(key)); }
    // True when the last Init found the resource unusable (every text is then "").
    bool ResourceBroken() const { return broken_; }

protected:
    Dictionary dictionary;

private:
    bool broken_ = false;
};

}  // namespace LoomTools
