/*
 * Decides whether a unit is locked from its starting state and two stored keys, and caches the
 * answer.
 */
#include "game/content/IDataUnit.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/foundation/StoredPrefsUtility.h"

bool LockableDataUnit::IsLocked() const {
    // The chain stops at the first false, so a unit that starts unlocked never reads the store.
    if (!m_isLocked) m_isLocked = initialLock && LegacyPrefsLock() && PrefsLock();
    return *m_isLocked;
}

void LockableDataUnit::SetIsLocked(bool value) {
    m_isLocked = value;
    SetPrefsLock(value);
    // Raised last, so a listener that asks IsLocked already gets the new value.
    OnSetLock.Emit(value);
}

bool LockableDataUnit::LegacyPrefsLock() const {
    if (aliasLegacy.empty()) return true;
    std::string text = StoredPrefsUtility::Get(aliasLegacy, "True");
    if (std::optional<bool> v = ParseLegacyBool(text)) return *v;
    eng::Log::Warning(
        "LOCK: legacy lock \"{}\" of \"{}\" holds \"{}\", which is neither True nor False; ignored",
        aliasLegacy, alias, text);
    return true;
}

bool LockableDataUnit::PrefsLock() const {
    return StoredPrefsUtility::Get<bool>(alias, true);
}

void LockableDataUnit::SetPrefsLock(bool value) {
    StoredPrefsUtility::Set<bool>(alias, value);
}

std::optional<bool> LockableDataUnit::ParseLegacyBool(const std::string& text) {
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    auto b = std::find_if_not(text.begin(), text.end(), blank);
    // base() turns the reverse search into the position just past the last non-blank. For
    // all-blank text b is the end and e the beginning, so b < e fails and the result is empty.
    auto e = std::find_if_not(text.rbegin(), text.rend(), blank).base();
    std::string t = b < e ? std::string(b, e) : std::string();
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (t == "true") return true;
    if (t == "false") return false;
    return std::nullopt;
}
