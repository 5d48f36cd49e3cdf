#pragma once
// Typed access to the persistent store (eng::Store::Current()). Four value types, one encoding each:
//
//   bool        integer 1 / 0     reads true only when the stored integer is exactly 1
//   int         integer           the stored integer
//   float       float             the stored float
//   std::string string            the stored text (std::optional<std::string> when it may be absent)
//
// A bool key and an int key of the same name are one entry. A value keeps its kind in the store,
// so reading an int entry as a float (or a string) yields the default.
//
// Any other type compiles but is rejected at run time, before the store is touched, with
// std::invalid_argument("StoredPrefs for type <name> are NOT SUPPORTED. ..."): asking for a double
// or a long is a programming error that no caller catches.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

// A store key that carries its value type, so a key cannot be read as one type and written as
// another. Made implicitly from a string.
template <class T>
class StrictKey {
public:
    using value_type = T;
    StrictKey(std::string k) : key(std::move(k)) {}
    StrictKey(const char* k) : key(k) {}

    std::string key;
};

template <class K>
concept IsStrictKey = std::is_same_v<K, StrictKey<typename K::value_type>>;

class StoredPrefsUtility {
public:
    // The accepted value types.
    enum class ValueType { BOOL, INT, FLOAT, STRING };

    // Reads key with T's encoding; defaultValue when the key is missing or of another kind.
    template <class T>
    static T Get(std::string_view key, T defaultValue);
    // Reads a string key; a literal default reads as std::string.
    static std::string Get(std::string_view key, const char* defaultValue);
    // The same through a strict key (only a real StrictKey: a string never converts to one here).
    template <IsStrictKey K>
    static typename K::value_type Get(const K& sKey,
                                      std::type_identity_t<typename K::value_type> defaultValue) {
        return Get<typename K::value_type>(std::string_view(sKey.key), std::move(defaultValue));
    }

    // Writes value with T's encoding and commits it at once.
    template <class T>
    static void Set(std::string_view key, const T& value);
    // Writes a string key from a literal.
    static void Set(std::string_view key, const char* value);
    // The same through a strict key.
    template <IsStrictKey K>
    static void Set(const K& sKey, const std::type_identity_t<typename K::value_type>& value) {
        Set<typename K::value_type>(std::string_view(sKey.key), value);
    }

    // Returns when type is one of the four accepted types; throws std::invalid_argument otherwise.
    static void AssertType(const std::type_info& type);
    // The accepted type behind a C++ type, if any.
    static std::optional<ValueType> TypeOf(const std::type_info& type);
    // A readable name of a type ("double", "long", "std::vector<int, ...>").
    static std::string TypeName(const std::type_info& type);
};

// Every type without a specialisation below ends here and is rejected.
template <class T>
T StoredPrefsUtility::Get(std::string_view, T defaultValue) {
    AssertType(typeid(T));
    return defaultValue;  // not reached: AssertType throws for every type that gets here
}

template <class T>
void StoredPrefsUtility::Set(std::string_view, const T&) {
    AssertType(typeid(T));
}

template <>
bool StoredPrefsUtility::Get<bool>(std::string_view key, bool defaultValue);
template <>
int StoredPrefsUtility::Get<int>(std::string_view key, int defaultValue);
template <>
float StoredPrefsUtility::Get<float>(std::string_view key, float defaultValue);
template <>
std::string StoredPrefsUtility::Get<std::string>(std::string_view key, std::string defaultValue);
template <>
std::optional<std::string> StoredPrefsUtility::Get<std::optional<std::string>>(
    std::string_view key, std::optional<std::string> defaultValue);

template <>
void StoredPrefsUtility::Set<bool>(std::string_view key, const bool& value);
template <>
void StoredPrefsUtility::Set<int>(std::string_view key, const int& value);
template <>
void StoredPrefsUtility::Set<float>(std::string_view key, const float& value);
template <>
void StoredPrefsUtility::Set<std::string>(std::string_view key, const std::string& value);
template <>
void StoredPrefsUtility::Set<std::optional<std::string>>(std::string_view key,
                                                         const std::optional<std::string>& value);

inline std::string StoredPrefsUtility::Get(std::string_view key, const char* defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}

inline void StoredPrefsUtility::Set(std::string_view key, const char* value) {
    Set<std::string>(key, std::string(value));
}
