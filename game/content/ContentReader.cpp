/*
 * Walks a parsed JSON document one value at a time and turns the first mismatch into a
 * ContentError that names the file and the path of the value. Each step down builds a new
 * JsonField with a longer path that still points into the same document, so the document has to
 * outlive the fields made from it. The typed readers check the JSON type before they convert, and
 * Fail gives their messages one form. The text side finds a table's file, works out the label used
 * in messages and parses the contents.
 */
#include "game/content/ContentReader.h"

#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/foundation/JsonText.h"

JsonField JsonField::At(std::string_view key) const {
    if (!value_->is_object()) Fail("expected an object, got " + TypeName());
    auto it = value_->find(key);
    if (it == value_->end()) {
        // Built here because Fail would name the parent: when units[2] lacks its alias, the
        // message must point at units[2].alias.
        std::string path = path_.empty() ? std::string(key) : path_ + "." + std::string(key);
        throw ContentError(file_ + ": " + path + ": missing field");
    }
    // At the root the path is empty and no dot is put in front, giving "units" rather than
    // ".units".
    return JsonField(*it, file_, path_.empty() ? std::string(key) : path_ + "." + std::string(key));
}

std::optional<JsonField> JsonField::Find(std::string_view key) const {
    if (!value_->is_object()) Fail("expected an object, got " + TypeName());
    // Absence is settled before At runs, so its missing-field error cannot arise here.
    if (value_->find(key) == value_->end()) return std::nullopt;
    return At(key);
}

JsonField JsonField::At(size_t i) const {
    if (!value_->is_array()) Fail("expected an array, got " + TypeName());
    if (i >= value_->size()) Fail("has no element " + std::to_string(i));
    return JsonField((*value_)[i], file_, path_ + "[" + std::to_string(i) + "]");
}

// Only unexpected members are refused; a known member that is absent passes here and is caught
// when At asks for it.
void JsonField::ExpectObject(std::initializer_list<std::string_view> known) const {
    if (!value_->is_object()) Fail("expected an object, got " + TypeName());
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || k == it.key();
        if (!ok) {
            std::string path = path_.empty() ? it.key() : path_ + "." + it.key();
            throw ContentError(file_ + ": " + path + ": unknown field");
        }
    }
}

std::vector<JsonField> JsonField::Elements() const {
    if (!value_->is_array()) Fail("expected an array, got " + TypeName());
    std::vector<JsonField> out;
    out.reserve(value_->size());
    for (size_t i = 0; i < value_->size(); ++i) out.push_back(At(i));
    return out;
}

size_t JsonField::Size() const {
    if (!value_->is_array()) Fail("expected an array, got " + TypeName());
    return value_->size();
}

int32_t JsonField::Int() const {
    // Tested first because the library also counts unsigned values as integers. Read as int64,
    // 18446744073709551615 would wrap to -1 and pass the range check below.
    if (value_->is_number_unsigned()) {
        auto v = value_->get<uint64_t>();
        if (v > uint64_t(std::numeric_limits<int32_t>::max())) Fail("number out of the 32-bit range");
        return int32_t(v);
    }
    if (value_->is_number_integer()) {
        auto v = value_->get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
            Fail("number out of the 32-bit range");
        return int32_t(v);
    }
    // A number written with a fraction or exponent is refused even when its value is whole, so 3.0
    // fails; the message quotes the number.
    if (value_->is_number_float()) Fail("expected a whole number, got " + value_->dump());
    Fail("expected a whole number, got " + TypeName());
}

float JsonField::Float() const {
    if (!value_->is_number()) Fail("expected a number, got " + TypeName());
    double v = value_->get<double>();
    // Checked while still a double: 1e39 is finite there but too large for a float, so it must be
    // refused before narrowing.
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        Fail("number out of the float range");
    return float(v);
}

bool JsonField::Bool() const {
    if (!value_->is_boolean()) Fail("expected true or false, got " + TypeName());
    return value_->get<bool>();
}

std::string JsonField::String() const {
    if (!value_->is_string()) Fail("expected a string, got " + TypeName());
    return value_->get<std::string>();
}

std::string JsonField::NonEmptyString() const {
    std::string s = String();
    if (s.empty()) Fail("must not be empty");
    return s;
}

std::vector<std::string> JsonField::Strings() const {
    std::vector<std::string> out;
    // Each element is read as its own field, so a wrong type is reported at its index, such as
    // freeIngredients[1].
    for (const JsonField& e : Elements()) out.push_back(e.String());
    return out;
}

void JsonField::Fail(std::string_view what) const {
    // The root has an empty path, which would leave a gap in the message.
    throw ContentError(file_ + ": " + (path_.empty() ? std::string("(root)") : path_) + ": " +
                       std::string(what));
}

std::string JsonField::TypeName() const {
    switch (value_->type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::object:
            return "an object";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "a number";
        default:
            return "an unexpected value";
    }
}

eng::Result<nlohmann::json> ContentReader::Parse(std::string_view file, std::string_view text) {
    auto parsed = JsonText::Parse(text);
    if (!parsed)
        return eng::Result<nlohmann::json>::Fail(std::string(file) + ": not valid JSON (" +
                                                 parsed.ErrorMessage() + ")");
    // A repeated key is only logged and does not fail the table.
    for (const auto& key : parsed.Value().duplicateKeys)
        eng::Log::Warning("CONTENT: {}: \"{}\" is given more than once; the last one is used.", file, key);
    return std::move(parsed.Value().value);
}

eng::Result<std::string> ContentReader::LoadTableText(std::string_view resourcePath, std::string* fileLabel) {
    std::string label(resourcePath);
    eng::Result<std::string> file = eng::Resources::Locate(resourcePath);
    if (!file) {
        // The label is filled in on failure too, so the caller can still name the table; a null
        // fileLabel means it is not wanted.
        if (fileLabel) *fileLabel = label;
        return eng::Result<std::string>::Fail(label + ": table not found");
    }
    // Name the file as the table is stored ("Data/CocktailData.json"), not the bare resource path.
    std::string ext = std::filesystem::path(file.Value()).extension().string();
    // A resource path that already ends in the extension is left alone, which avoids
    // "GlassData.json.json".
    if (!ext.empty() && !label.ends_with(ext)) label += ext;
    if (fileLabel) *fileLabel = label;
    eng::Result<std::string> text = eng::Resources::LoadText(resourcePath);
    if (!text) return eng::Result<std::string>::Fail(label + ": " + text.ErrorMessage());
    return text;
}
