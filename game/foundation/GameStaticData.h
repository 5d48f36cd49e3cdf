#pragma once
// An in-memory key-value cache for the life of the process; nothing in it is ever stored, so it
// holds flags that must be earned again on every launch ("GoldenTools").
#include <any>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

class GameStaticData {
public:
    using Cache = std::unordered_map<std::string, std::any>;

    // The dictionary itself, created on first use and never cleared.
    static Cache& StaticCache();

    // The cached value when key holds a T; defaultValue when it is absent or holds another type.
    template <class T>
    static T Get(std::string_view key, T defaultValue) {
        auto& cache = StaticCache();
        auto it = cache.find(std::string(key));
        if (it == cache.end()) return defaultValue;
        const T* value = std::any_cast<T>(&it->second);
        return value ? *value : defaultValue;
    }
    // A text default reads a cached std::string.
    static std::string Get(std::string_view key, const char* defaultValue) {
        return Get<std::string>(key, std::string(defaultValue));
    }

    // Adds key or replaces its value (and type).
    template <class T>
    static void Set(std::string_view key, T value) {
        StaticCache()[std::string(key)] = std::move(value);
    }
    // Text literals are kept as std::string, the type they are read back as.
    static void Set(std::string_view key, const char* value) { Set<std::string>(key, std::string(value)); }
};
