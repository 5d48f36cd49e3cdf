/*
 * Keeps the vibration switch in memory over the stored value, so asking before a vibration costs
 * no store read after the first.
 */
#include "game/audio/VibrationUtility.h"

#include <optional>

#include "engine/platform/Device.h"
#include "game/foundation/StoredPrefsUtility.h"

namespace {
// Empty means not read yet, the state ResetCache brings back.
std::optional<bool>& Cached() {
    static std::optional<bool> enabled;
    return enabled;
}
}  // namespace

bool VibrationUtility::Enabled() {
    if (!Cached()) Cached() = StoredPrefsUtility::Get<bool>(PREFS_KEY, true);
    return *Cached();
}

void VibrationUtility::SetEnabled(bool enabled) {
    StoredPrefsUtility::Set<bool>(PREFS_KEY, enabled);
    Cached() = enabled;
}

void VibrationUtility::Vibrate() {
    if (Enabled()) eng::Device::Vibrate();
}

void VibrationUtility::ResetCache() {
    Cached().reset();
}
