/*
 * Turns an XML text resource into a lookup table for one language and answers keyed lookups from
 * it. A lookup calls Init, which does its work only while `inited` is false: it settles the
 * language, loads the resource, hands the text to Parse and moves the result into `dictionary`.
 * Parse touches no member state; it returns everything, including the problems Init then logs.
 * `broken_` links Init to GetLocalText, so one unusable resource does not produce an error line
 * for each lookup.
 */
#include "game/localization/LoomTextSource.h"

#include <algorithm>
#include <functional>
#include <pugixml.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace LoomTools {
namespace {

constexpr const char* kCodes[] = {"EN", "RU", "JP", "CN"};

// The comparison is exact and case-sensitive, so an attribute named "en" is not a language code;
// Parse then takes it for a further key part.
bool IsLanguageCode(std::string_view name) {
    return std::any_of(std::begin(kCodes), std::end(kCodes), [&](const char* c) { return name == c; });
}

bool Contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

const std::map<eng::SystemLanguage, std::string>& LoomTextSource::_SystemLanguagesToCodes() {
    static const std::map<eng::SystemLanguage, std::string> map = {
        {eng::SystemLanguage::English, "EN"},
        {eng::SystemLanguage::Russian, "RU"},
        {eng::SystemLanguage::ChineseSimplified, "CN"},
        {eng::SystemLanguage::Japanese, "JP"},
    };
    return map;
}

std::string LoomTextSource::Key::ToString() const {
    if (_allKeys.empty()) return "";
    std::string out = "[" + _allKeys[0] + "]";
    for (size_t i = 1; i < _allKeys.size(); ++i) out += ", " + _allKeys[i];
    return out;
}

int32_t LoomTextSource::Key::EqualityComparer::GetHashCode(const Key& k) {
    // Unsigned arithmetic makes the overflow wrap instead of being undefined, and the cast keeps
    // the low 32 bits of each part's hash. Part order counts: part hashes 1 then 2 give (19 * 31 +
    // 1) * 31 + 2 = 18292, while 2 then 1 give 18322.
    uint32_t hash = 19;
    for (const auto& part : k._allKeys) hash = hash * 31u + uint32_t(std::hash<std::string>{}(part));
    return int32_t(hash);
}

LoomTextSource::ParseResult LoomTextSource::Parse(std::string_view xml, std::string requestedLanguage) {
    ParseResult r;
    // Blank text is caught ahead of the parser so that it gets its own error message.
    if (xml.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        r.error = "is empty";
        return r;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed) {
        r.error = std::string("is not valid XML (") + parsed.description() + " at byte " +
                  std::to_string(parsed.offset) + ")";
        return r;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        r.error = "has no document element";
        return r;
    }
    auto isEntry = [](pugi::xml_node n) { return n.type() == pugi::node_element; };
    pugi::xml_node first = root.find_child(isEntry);
    if (!first) {
        r.error = "has no entries";
        return r;
    }
    // Only the first entry's attributes are sorted into languages and key parts. A language that
    // appears first in a later entry is therefore not offered, and a further key part that only a
    // later entry has is ignored.
    for (pugi::xml_attribute a : first.attributes()) {
        std::string name = a.name();
        if (IsLanguageCode(name)) {
            if (!Contains(r.languageCodes, name)) r.languageCodes.push_back(name);
        } else if (!Contains(r.extraKeys, name)) {
            r.extraKeys.push_back(name);
        }
    }
    r.language = std::move(requestedLanguage);
    // The first entry names the languages, but every entry that has a text in the chosen one is
    // read: a first entry without English loses only itself, not the file.
    if (r.language.empty() || !Contains(r.languageCodes, r.language)) r.language = DEFAULT_LANGUAGE_CODE;

    // Siblings can include nodes that are not elements, such as stray text between entries, so
    // each one is tested again.
    for (pugi::xml_node entry = first; entry; entry = entry.next_sibling()) {
        if (!isEntry(entry)) continue;
        std::string name = entry.name();
        pugi::xml_attribute text = entry.attribute(r.language.c_str());
        if (!text) {
            r.problems.push_back("entry \"" + name + "\" has no " + r.language + " text; it is skipped");
            continue;
        }
        Key key(name);
        bool complete = true;
        // Parts are appended in the order of extraKeys, after the entry's name. With extraKeys
        // {"who"}, an entry <hello who="cat" EN="Hi"/> gets the key {"hello", "cat"}. One missing
        // part drops the whole entry, since a shorter key could not be told from a different one.
        for (const auto& extra : r.extraKeys) {
            pugi::xml_attribute part = entry.attribute(extra.c_str());
            if (!part) {
                std::string problem = "entry \"" + name + "\" lacks the key attribute \"";
                problem += extra + "\"; it is skipped";
                r.problems.push_back(std::move(problem));
                complete = false;
                break;
            }
            key._allKeys.push_back(part.value());
        }
        if (!complete) continue;
        // The decoded value: "&amp;" in the file is "&" on the screen.
        std::string value = text.value();
        // Only a present but empty attribute gets here; an absent one was skipped above. When the
        // chosen language is already EN, the same empty value is read back and stored, so that key
        // is found and yields "" without an error line.
        if (value.empty()) {
            pugi::xml_attribute english = entry.attribute(DEFAULT_LANGUAGE_CODE);
            if (!english) {
                r.problems.push_back("entry \"" + name + "\" has an empty " + r.language +
                                     " text and no EN text; it is skipped");
                continue;
            }
            value = english.value();
        }
        // Tested after the checks above, so an entry that was skipped does not claim its key: a
        // later complete entry with the same key is still stored.
        if (r.dictionary.count(key)) {
            ++r.duplicates;
            continue;
        }
        r.dictionary.emplace(std::move(key), std::move(value));
    }
    r.ok = true;
    return r;
}

void LoomTextSource::Init() {
    if (inited) return;
    // With the flag set, the device's language replaces the value in `language`; with it clear,
    // the field's own value is what Parse is asked for.
    if (runtimeLanguageDefinition) {
        const auto& map = _SystemLanguagesToCodes();
        auto it = map.find(eng::Device::Language());
        language = it == map.end() ? DEFAULT_LANGUAGE_CODE : it->second;
    }
    inited = true;  // also when the resource is broken: it is not read again for every lookup
    dictionary.clear();
    // Assumed broken until the table is in place at the end, so both early returns leave the flag
    // set over an empty dictionary.
    broken_ = true;
    auto text = eng::Resources::LoadText(resource);
    if (!text) {
        eng::Log::Error("LOCALIZATION: the text resource \"{}\" cannot be read; every text is empty.",
                        resource);
        return;
    }
    ParseResult r = Parse(text.Value(), language);
    // Copied before the result is checked, so after a failed parse these lists describe the failed
    // resource and not the one read before.
    languageCodes = r.languageCodes;
    extraKeys = r.extraKeys;
    if (!r.ok) {
        eng::Log::Error("LOCALIZATION: the text resource \"{}\" {}; every text is empty.", resource, r.error);
        return;
    }
    for (const auto& p : r.problems) eng::Log::Error("LOCALIZATION: in \"{}\", {}.", resource, p);
    for (int i = 0; i < r.duplicates; ++i)
        eng::Log::Warning("В словаре локализации есть дубликаты! Они будут пропущены.");
    // Parse may have fallen back to EN, so the field takes the language the table is really in.
    language = r.language;
    dictionary = std::move(r.dictionary);
    broken_ = false;
}

void LoomTextSource::ChangeLanguage(std::string other) {
    if (!Contains(languageCodes, other))
        eng::Log::Warning("Язык сменён на неизвестый, будет использован язык по умолчанию.");
    // Init returns at once while this is set, so it has to be cleared before the reload.
    inited = false;
    language = std::move(other);
    Init();
}

std::string LoomTextSource::GetLocalText(const std::string& key, const std::vector<std::string>& moreKeys) {
    // The further parts must come in the order of extraKeys, because keys compare part by part.
    Key k(key);
    k._allKeys.insert(k._allKeys.end(), moreKeys.begin(), moreKeys.end());
    return GetLocalText(k);
}

std::string LoomTextSource::GetLocalText(const Key& key) {
    // The first lookup loads the resource, so callers need not call Init themselves.
    Init();
    auto it = dictionary.find(key);
    if (it != dictionary.end()) return it->second;
    // A broken resource was logged once when it was read; a lookup in its empty table says nothing.
    if (!broken_) eng::Log::Error("Не найден ключ локализации: {}", key.ToString());
    return "";
}

}  // namespace LoomTools
