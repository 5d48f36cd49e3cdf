#pragma once
// Reading the content tables (Data/*.json). A table is read once at start-up; anything that does not
// match its shape is an error that names the file and the field ("Data/GlassData.json: units[2].alias:
// missing field"), so a broken table stops the game with a message instead of half-working.
//
// The readers walk the JSON with JsonField, which carries the path of the value for messages and
// throws ContentError on the first mismatch; ContentReader::Read turns that into a failed Result, so no
// exception leaves a table's loader.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Result.h"

// The first mismatch found while reading a table; what() is the full message.
class ContentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One value of a table with where it sits ("units[3].floaters[0].mass").
class JsonField {
public:
    JsonField(const nlohmann::json& value, std::string file, std::string path)
        : value_(&value), file_(std::move(file)), path_(std::move(path)) {}

    // The member `key` of this object; a missing member is an error.
    JsonField At(std::string_view key) const;
    // The member `key` when present; a member that is present but null is still returned (and then
    // fails as a wrong type wherever it is read).
    std::optional<JsonField> Find(std::string_view key) const;
    // The element `i` of this array.
    JsonField At(size_t i) const;

    // Fails unless this is an object whose members are all among `known` (catches misspelt fields).
    void ExpectObject(std::initializer_list<std::string_view> known) const;
    // The elements of this array (an error when it is not one).
    std::vector<JsonField> Elements() const;
    // The number of elements of this array.
    size_t Size() const;

    // A whole number in the 32-bit range.
    int32_t Int() const;
    // A finite number in float range.
    float Float() const;
    bool Bool() const;
    std::string String() const;
    // A string that is not empty.
    std::string NonEmptyString() const;
    // A list of strings.
    std::vector<std::string> Strings() const;
    // A string that is one of the names; the enumerator paired with it.
    template <class E>
    E Enum(std::initializer_list<std::pair<std::string_view, E>> names) const;

    // Throws ContentError with "<file>: <path>: <what>".
    [[noreturn]] void Fail(std::string_view what) const;

    const std::string& Path() const { return path_; }
    const std::string& File() const { return file_; }
    const nlohmann::json& Json() const { return *value_; }

private:
    std::string TypeName() const;
    const nlohmann::json* value_;
    std::string file_;
    std::string path_;
};

class ContentReader {
public:
    // Parses `text` (the contents of `file`) and hands the root to `read`; a syntax error, a
    // ContentError or any other exception from `read` becomes a failure naming the file.
    template <class T>
    static eng::Result<T> Read(std::string_view file, std::string_view text,
                               const std::function<T(const JsonField& root)>& read);

    // Loads the resource at `resourcePath` ("Data/CocktailData") as text; the failure names the file.
    static eng::Result<std::string> LoadTableText(std::string_view resourcePath, std::string* fileLabel);

    // Parses JSON text; failures are "<file>: <reason>".
    static eng::Result<nlohmann::json> Parse(std::string_view file, std::string_view text);
};

template <class E>
E JsonField::Enum(std::initializer_list<std::pair<std::string_view, E>> names) const {
    std::string s = String();
    std::string choices;
    for (const auto& [name, value] : names) {
        if (name == s) return value;
        if (!choices.empty()) choices += ", ";
        choices += name;
    }
    Fail("expected one of " + choices + ", got \"" + s + "\"");
}

template <class T>
eng::Result<T> ContentReader::Read(std::string_view file, std::string_view text,
                                   const std::function<T(const JsonField& root)>& read) {
    eng::Result<nlohmann::json> doc = Parse(file, text);
    if (!doc) return eng::Result<T>::Fail(doc.ErrorMessage());
    try {
        return read(JsonField(doc.Value(), std::string(file), ""));
    } catch (const ContentError& e) {
        return eng::Result<T>::Fail(e.what());
    } catch (const std::exception& e) {
        return eng::Result<T>::Fail(std::string(file) + ": " + e.what());
    }
}
