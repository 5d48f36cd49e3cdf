/*
 * Maps the four supported value types onto the store's integer, float and string entries. Each
 * specialisation checks its type and then calls the current store, while other types fall through
 * to the header's general templates, where AssertType throws.
 */
#include "game/foundation/StoredPrefsUtility.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

// Types are compared exactly, with no conversions: a long is not taken for an int, nor a double
// for a float.
std::optional<StoredPrefsUtility::ValueType> StoredPrefsUtility::TypeOf(const std::type_info& type) {
    if (type == typeid(bool)) return ValueType::BOOL;
    if (type == typeid(int)) return ValueType::INT;
    if (type == typeid(float)) return ValueType::FLOAT;
    if (type == typeid(std::string) || type == typeid(std::optional<std::string>)) return ValueType::STRING;
    return std::nullopt;
}

std::string StoredPrefsUtility::TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, so the pointer releases it with std::free.
    // If demangling fails, the raw type name is returned instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Depends on TypeOf alone, so a new value type needs an entry there as well as its own Get and Set
// specialisations; without the entry, those would throw here.
void StoredPrefsUtility::AssertType(const std::type_info& type) {
    if (TypeOf(type)) return;
    throw std::invalid_argument("StoredPrefs for type " + TypeName(type) +
                                " are NOT SUPPORTED. Feel free to fix this issue by improving the "
                                "StoredPrefsUtility.");
}

// The default travels through the same encoding: for a missing key, true goes in as 1 and passes
// the test against 1. A stored 2 reads as false even when the default is true.
template <>
bool StoredPrefsUtility::Get<bool>(std::string_view key, bool defaultValue) {
    AssertType(typeid(bool));
    // Only an exact 1 is true, so a counter that happens to share the name reads as false.
    return eng::Store::Current().GetInt(key, defaultValue ? 1 : 0) == 1;
}

template <>
int StoredPrefsUtility::Get<int>(std::string_view key, int defaultValue) {
    AssertType(typeid(int));
    return eng::Store::Current().GetInt(key, defaultValue);
}

template <>
float StoredPrefsUtility::Get<float>(std::string_view key, float defaultValue) {
    AssertType(typeid(float));
    return eng::Store::Current().GetFloat(key, defaultValue);
}

// The store answers with an optional text, and an absent one becomes an empty string here. A
// caller that must tell absent from empty needs the std::optional version with an empty default.
template <>
std::string StoredPrefsUtility::Get<std::string>(std::string_view key, std::string defaultValue) {
    AssertType(typeid(std::string));
    return eng::Store::Current().GetString(key, std::move(defaultValue)).value_or(std::string());
}

template <>
std::optional<std::string> StoredPrefsUtility::Get<std::optional<std::string>>(
    std::string_view key, std::optional<std::string> defaultValue) {
    AssertType(typeid(std::optional<std::string>));
    return eng::Store::Current().GetString(key, std::move(defaultValue));
}

template <>
void StoredPrefsUtility::Set<bool>(std::string_view key, const bool& value) {
    AssertType(typeid(bool));
    eng::Store::Current().SetInt(key, value ? 1 : 0);
}

template <>
void StoredPrefsUtility::Set<int>(std::string_view key, const int& value) {
    AssertType(typeid(int));
    eng::Store::Current().SetInt(key, value);
}

template <>
void StoredPrefsUtility::Set<float>(std::string_view key, const float& value) {
    AssertType(typeid(float));
    eng::Store::Current().SetFloat(key, value);
}

template <>
void StoredPrefsUtility::Set<std::string>(std::string_view key, const std::string& value) {
    AssertType(typeid(std::string));
    eng::Store::Current().SetString(key, value);
}

template <>
void StoredPrefsUtility::Set<std::optional<std::string>>(std::string_view key,
                                                         const std::optional<std::string>& value) {
    AssertType(typeid(std::optional<std::string>));
    // An absent text has no stored form; writing "" instead would invent a value.
    if (!value) {
        // Whatever was stored under the key before stays there, so passing no value does not erase
        // an entry.
        eng::Log::Warning("STORE: no value given for \"{}\"; nothing written", key);
        return;
    }
    eng::Store::Current().SetString(key, *value);
}
