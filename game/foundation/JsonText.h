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

}  // namespace JsonText
