#pragma once
// Start-up loading of the five content tables. Run once, after the first-launch day was recorded
// (NewPlayerFeatures::Check), so the cocktail overrides are judged against it. A failure names the file
// and the field; the program shows it and stops.
#include "engine/core/Result.h"
#include "game/content/ContentAnalytics.h"

class ContentTables {
public:
    // Loads and checks every table (and the references between them), installing each one and
    // handing the tables that report to analytics the sink; the first problem found is returned
    // (and logged).
    static eng::Status LoadAll(const ContentAnalytics& analytics = {});
    // Checks what one table says about another: every free ingredient a cocktail names exists.
    static eng::Status CheckReferences();
    // Forgets every table (tests).
    static void ResetAll();
};
