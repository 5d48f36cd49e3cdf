#pragma once
// Range and membership tests on any ordered type.
#include <compare>
#include <concepts>
#include <cstdint>
#include <type_traits>

class IComparableExtensions {
public:
    // Which borders of a range count as inside; flags, so IncludeBorders = both.
    enum class CompareMode : int32_t {
        ExcludeBorders = 0,
        IncludeRightBorder = 1,
        IncludeLeftBorder = 16,
        IncludeBorders = 17,
    };

    // True when x lies between a and b; a counts only with IncludeLeftBorder, b only with
    // IncludeRightBorder. Uses T's own ordering (x against a, then x against b).
    template <class T>
    static bool InBetween(const T& x, const std::type_identity_t<T>& a, const std::type_identity_t<T>& b,
                          CompareMode compareMode) {
        bool left = Has(compareMode, CompareMode::IncludeLeftBorder) ? AtLeast(x, a) : Less(a, x);
        if (!left) return false;
        return Has(compareMode, CompareMode::IncludeRightBorder) ? AtLeast(b, x) : Less(x, b);
    }

    // True when x equals one of the elements, tested in order; false with no elements.
    template <class T, std::convertible_to<T>... E>
    static bool In(const T& x, const E&... elements) {
        return (... || (x == static_cast<T>(elements)));
    }

private:
    // Written with <=> where the type has it, so an unordered value (NaN) is never inside.
    template <class T>
    static bool Less(const T& u, const T& v) {
        if constexpr (requires(const T& a, const T& b) { a <=> b; })
            return (u <=> v) < 0;
        else
            return u < v;
    }
    template <class T>
    static bool AtLeast(const T& u, const T& v) {
        if constexpr (requires(const T& a, const T& b) { a <=> b; })
            return (u <=> v) >= 0;
        else
            return !(u < v);
    }
    static constexpr bool Has(CompareMode mode, CompareMode flag) {
        return (int32_t(mode) & int32_t(flag)) != 0;
    }
};

// Combines border flags: IncludeLeftBorder | IncludeRightBorder == IncludeBorders.
constexpr IComparableExtensions::CompareMode operator|(IComparableExtensions::CompareMode a,
                                                       IComparableExtensions::CompareMode b) {
    return IComparableExtensions::CompareMode(int32_t(a) | int32_t(b));
}
