#pragma once
// Ready-made copies of the bar's card templates. The pool fills itself in the background, one
// copy per template per frame, lends copies by label and takes them back when the borrower's
// give-back action runs. A lent copy leaves an empty slot behind, so the pool never holds more
// slots than it has handed out or prepared; a copy destroyed by someone else is never lent.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

class Pool : public eng::Component {
public:
    enum class ItemLabel { Undefined = 0, BarItemIngredient = 1, BarItemGlass = 2, BarItemSticker = 3 };

    struct PoolSetup {
        ItemLabel itemLabel = ItemLabel::Undefined;
        // Builds one copy of the template under the given parent (the engine copies no nodes).
        std::function<eng::Node*(eng::Node* parent)> itemPreset;
        int poolSize = 0;
    };

    static Pool* Instance();

    std::vector<PoolSetup> setups;
    // One slot list per setup, in the order of setups: a prepared or returned copy, or null
    // (lent out, or destroyed by someone else).
    std::vector<std::vector<eng::Ref<eng::Node>>> poolMap;

    // Lends a copy and appends its give-back step to returnAction, which the borrower runs later
    // (and may add its own steps to). Null, with a log line, for a label without a setup.
    eng::Node* ObtainItem(ItemLabel itemLabel, std::function<void()>& returnAction);
    // Takes a copy back into an empty slot of its label.
    void DisposeItem(eng::Node* item, ItemLabel itemLabel);

protected:
    void Awake() override;
    void Update() override;

private:
    int SetupIndex(ItemLabel label) const;
    eng::Node* MakeCopy(size_t setup);
};
