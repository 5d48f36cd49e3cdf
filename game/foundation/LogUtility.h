#pragma once
// The switch that silences the game's console log in a shipped run.
class LogUtility {
public:
    // Turns the engine's console log off. Lines are still produced and still reach the sinks that
    // are installed (tests, the log file in the save folder); they just no longer reach the console.
    static void DisableRuntimeLogs();
};
