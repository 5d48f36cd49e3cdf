/*
 * Holds a single global loader pointer; swapping returns the previous one so callers can restore
 * it.
 */
#include "game/content/ArtworkLoader.h"

namespace {
ArtworkLoader* g_loader = nullptr;
}

ArtworkLoader* ArtworkLoader::Current() {
    return g_loader;
}

ArtworkLoader* ArtworkLoader::SetCurrent(ArtworkLoader* loader) {
    ArtworkLoader* previous = g_loader;
    g_loader = loader;
    return previous;
}
