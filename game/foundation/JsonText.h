#pragma once
// Reading a JSON text from outside (settings, content tables) the same way everywhere: a failure
// says what is wrong (a number too large for a double is an error of its own, not "not JSON"), and
// a key given twice in one object is reported, with the last one kept as the reader always did.
// Header only: each user links nlohmann-json itself.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Result.h"

namespace JsonText {

struct Parsed {
    nlohmann::json value;
    // "key" or "outer.key" for every key given again in the same object, in the order met.
    std::vector<std::string> duplicateKeys;
};

// The text of a JSON library error without its "[json.exception...] " tag.
inline std::string Describe(const nlohmann::json::exception& e) {
    std::string_view what = e.what();
    if (auto end = what.find("] "); what.starts_with("[json.exception") && end != std::string_view::npos)
        what.remove_prefix(end + 2);
    return std::string(what);
}

inline eng::Result<Parsed> Parse(std::string_view text) {
    Parsed out;
    struct Object {
        std::unordered_set<std::string> keys;
        std::string key;  // the key being read in it
    };
    std::vector<Object> open;
    auto path = [&open](const std::string& key) {
        std::string p;
        for (size_t i = 0; i + 1 < open.size(); ++i) p += open[i].key + ".";
        return p + key;
    };
    using Event = nlohmann::json::parse_event_t;
    auto watch = [&](int, Event event, nlohmann::json& parsed) {
        switch (event) {
            case Event::object_start:
                open.emplace_back();
                break;
            case Event::object_end:
                if (!open.empty()) open.pop_back();
                break;
            case Event::key: {
                if (open.empty() || !parsed.is_string()) break;
                std::string key = parsed.get<std::string>();
                if (!open.back().keys.insert(key).second) out.duplicateKeys.push_back(path(key));
                open.back().key = std::move(key);
                break;
            }
            default:
                break;
        }
        return true;
    };
    try {
        out.value = nlohmann::json::parse(text.begin(), text.end(), watch);
    } catch (const nlohmann::json::exception& e) {
        return eng::Result<Parsed>::Fail(Describe(e));
    }
    return out;
}

// How a reader words what is wrong with its file. The two-part texts stand around what they
// report: the parser's reason, or the key given twice.
struct Wording {
    std::string notJson[2];
    std::string notObject;
    std::string givenTwice[2];  // both empty: a key given twice is kept without a word
};

// The wording of the settings files: the reader's log tag ("ADS") and the file's name open each line.
inline Wording SettingsWording(std::string_view tag, std::string_view source) {
    const std::string file = std::string(tag) + ": settings \"" + std::string(source) + "\"";
    return {{file + " are not valid JSON: ", "."},
            file + " are not a JSON object.",
            {file + ": \"", "\" is given more than once; the last one is used."}};
}

// A file's text that must hold one JSON object: the object, or the failure in the reader's words.
// Each key given twice is logged as a warning; the last one is kept.
inline eng::Result<nlohmann::json> ParseObject(std::string_view text, const Wording& words) {
    auto parsed = Parse(text);
    if (!parsed)
        return eng::Result<nlohmann::json>::Fail(words.notJson[0] + parsed.ErrorMessage() + words.notJson[1]);
    if (!parsed.Value().value.is_object()) return eng::Result<nlohmann::json>::Fail(words.notObject);
    if (!words.givenTwice[0].empty() || !words.givenTwice[1].empty())
        for (const auto& key : parsed.Value().duplicateKeys)
            eng::Log::Warning("{}{}{}", words.givenTwice[0], key, words.givenTwice[1]);
    return std::move(parsed.Value().value);
}

}  // namespace JsonText
