#pragma once
// The first-time hints of the play screen: how to add something to the drink and how to drink
// it. Each is shown, while the glass stands full, until the player has done what it asks once;
// that is kept in the store, so a player who knows never sees it again.
//   "add"    tap the glass or the bar: done by the first addition (AdditionMade)
//   "drink"  tilt the phone: done by the first pour; shown once the add hint is done
// A hint never shows behind a window: while one is open the full glass's clock stands still.
#include <functional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Node;
}
class LiquidManager;
class WaterPouringDetector;

struct FirstTimeHintsDef {
    eng::Ref<LiquidManager> liquid;
    eng::Ref<WaterPouringDetector> detector;
    // The two hints' nodes (each with a CanvasGroup for the fade); either may be absent.
    eng::Ref<eng::Node> addHint, drinkHint;
    // True while a window is open over the screen: the hints wait, their clock stopped, and one
    // already shown steps aside until the window has gone (unset: never).
    std::function<bool()> windowOpen;
    // Seconds a full glass stands before a hint shows: time to look at the drink first.
    float delay = 3.0f;
    float fadeTime = 0.3f;
};

class FirstTimeHints : public eng::Component {
public:
    // Stored as 1 once the player has done what the hint asks.
    static constexpr const char* ADD_DONE_KEY = "FirstHintAddDone";
    static constexpr const char* DRINK_DONE_KEY = "FirstHintDrinkDone";

    explicit FirstTimeHints(FirstTimeHintsDef def) : def_(std::move(def)) {}
    int ExecutionOrder() const override { return 100; }  // after the drink's own steps

    // Something was added to the drink.
    void AdditionMade();
    bool AddDone() const { return addDone_; }
    bool DrinkDone() const { return drinkDone_; }
    bool AddShown() const { return addShown_; }
    bool DrinkShown() const { return drinkShown_; }

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void Show(eng::Node* hint, bool& shown, bool on);

    FirstTimeHintsDef def_;
    bool addDone_ = false, drinkDone_ = false;
    bool addShown_ = false, drinkShown_ = false;
    float fullFor_ = 0;
};
