#pragma once
// What the content tables report to analytics. The tables know no analytics client: whoever loads
// them hands them this sink (the program wires it to AnalyticsManager, a test records). An unset
// entry reports nothing.
#include <functional>
#include <string>

struct ContentAnalytics {
    // An ingredient of a group ("Fruit", "Canape", "Straw") was unlocked.
    std::function<void(const std::string& group)> UnlockIngredient;
};
