/*
 * Turns console logging off; nothing here turns it on again.
 */
#include "game/foundation/LogUtility.h"

#include "engine/core/Log.h"

void LogUtility::DisableRuntimeLogs() {
    eng::Log::SetConsoleEnabled(false);
}
