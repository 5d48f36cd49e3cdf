/*
 * Holds the single process-wide cache behind the typed reads and writes.
 */
#include "game/foundation/GameStaticData.h"

GameStaticData::Cache& GameStaticData::StaticCache() {
    static Cache cache;
    return cache;
}
