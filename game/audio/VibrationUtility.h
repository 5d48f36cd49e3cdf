#pragma once
// The stored switch that allows vibration, and a one-shot vibrate that honours it.
class VibrationUtility {
public:
    static constexpr const char* PREFS_KEY = "Vibration_Enabled";

    // The switch (default true), read from the store on first use and cached.
    static bool Enabled();
    // Stores and caches the switch.
    static void SetEnabled(bool enabled);
    // Vibrates the device once, only while Enabled.
    static void Vibrate();
    // Forgets the cached switch, so the next read goes to the store (a new store was installed).
    static void ResetCache();
};
