// The game's own text resource: every key the code and the scenes look up is there, in all four
// languages, written out (no empty texts, no English left in the other columns).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "game/localization/LoomTextSource.h"

using LoomTools::LoomTextSource;
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Keys the game looks up without naming them in a call (the privacy-policy window's texts are
// read through a text source handed to its view).
const char* kFixedKeys[] = {"agree", "button_ok", "no_connection", "try_again"};

// Every key literal in the game's sources: GetLocalText("key" ...) calls, and `code = "key"` on a
// LoomLocalizeMe in files that use one (how scenes name a label's text).
std::set<std::string> KeysUsedByTheGame() {
    std::set<std::string> keys(std::begin(kFixedKeys), std::end(kFixedKeys));
    const std::regex lookup(R"re(GetLocalText\s*\(\s*"([^"\\]+)")re");
    const std::regex label(R"re(\bcode\s*=\s*"([^"\\]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(BAR_SOURCE_ROOT) / "game")) {
        auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        if (entry.path().parent_path().filename() == "localization") continue;  // the machinery itself
        std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it)
            keys.insert((*it)[1]);
        if (text.find("LoomLocalizeMe") != std::string::npos)
            for (std::sregex_iterator it(text.begin(), text.end(), label), end; it != end; ++it)
                keys.insert((*it)[1]);
    }
    return keys;
}

bool HasAsciiLetter(const std::string& s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

TEST(LocalizationResource, HoldsEveryKeyTheGameUsesInAllFourLanguages) {
    std::string xml = ReadFile(fs::path(BAR_SOURCE_ROOT) / "assets" / "Localization.xml");
    ASSERT_FALSE(xml.empty());
    std::set<std::string> used = KeysUsedByTheGame();
    for (const char* code : {"EN", "RU", "JP", "CN"}) {
        SCOPED_TRACE(code);
        LoomTextSource::ParseResult r = LoomTextSource::Parse(xml, code);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.language, code);
        EXPECT_TRUE(r.extraKeys.empty());
        EXPECT_TRUE(r.problems.empty()) << r.problems.front();
        EXPECT_EQ(r.duplicates, 0);
        for (const auto& key : used) {
            auto it = r.dictionary.find(LoomTextSource::Key(key));
            ASSERT_NE(it, r.dictionary.end()) << "missing key " << key;
            EXPECT_FALSE(it->second.empty()) << key;
        }
        // Each text is written in its own language, not left to fall back on English. A line
        // break (\n) and a placeholder such as {price} are not words.
        const std::regex notWords(R"re(\\n|\{[A-Za-z_]+\})re");
        if (std::string(code) != "EN") {
            for (const auto& [key, text] : r.dictionary) {
                EXPECT_FALSE(HasAsciiLetter(std::regex_replace(text, notWords, "")))
                    << key.ToString() << ": " << text;
            }
        }
    }
}

}  // namespace
