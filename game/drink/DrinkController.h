#pragma once
// Turns the bar's clicks into additions in the glass and a finished drink into coins.
//
// Additions: MakeAddition spawns a floater above the glass (up to MaxTotal items inside; the
// eleventh shows the full-glass toast), counts it for the quests and analytics and wires its
// callbacks: its clinks on the dry glass, its splash into the liquid, its leaving the drink, and
// its blending in the mixer into fragments (each a third of an item). What is inside is counted
// in whole thirds, so no drift of fractions ever lets an eleventh item in.
//
// A drink: while the glass is being drunk every item that leaves the drink (out of the play area,
// or blended) counts into pouredTotal. Once the liquid is gone (not filling, not waiting for a
// shake, not visible) the controller waits the balance table's finishing delay (items tilted out
// meanwhile still count), pays GetRewardCoinsForCocktail(pouredTotal) into the purse, counts a
// Drink for the quests and analytics and asks the liquid for the minigame offer. The wait belongs
// to the controller: leaving the screen during it pays nothing later.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"
#include "engine/slicer/SpriteSlicer.h"
#include "game/content/IngredientData.h"

namespace eng {
class Collider2D;
class Node;
}  // namespace eng
class AudioComponent;
class Floater;
class FloaterSetup;
class LiquidManager;

struct DrinkControllerDef {
    eng::Ref<FloaterSetup> floaterSetup;
    // Contact sounds (each may be absent).
    eng::Ref<AudioComponent> iceGlassSound, fruitGlassSound, strawPickSound, dropSound;
    // Text key of the message shown when the glass is full.
    std::string glassIsFullMsg = "glass_is_full";
    // The trigger around the glass and the play field; an item that leaves it has left the drink.
    eng::Ref<eng::Collider2D> outside;
    // The drink; unset, LiquidManager::Instance().
    eng::Ref<LiquidManager> liquid;
    // The slicing routine; unset, the engine's sprite slicer.
    std::function<std::vector<eng::SliceRecord>(eng::Node&, const eng::ExplodeDef&)> explode;
    // The finishing delay when there is no balance table.
    float defaultFinishDrinkingDelay = 1.0f;
};

class DrinkController : public eng::Component {
public:
    static constexpr int MaxTotal = 10;
    static constexpr float MIN_DROP_SQR_VELOCITY = 0.5f;
    static constexpr float FULL_DROP_SQR_VELOCITY = 1.0f;
    // A contact with the dry glass slower than this (squared) makes no sound.
    static constexpr float MIN_CONTACT_SQR_VELOCITY = 3.0f;
    // Seconds a fragment ignores triggers after it was made.
    static constexpr float FRAGMENT_IMMUNE_TIME = 1.0f;

    explicit DrinkController(DrinkControllerDef def);

    // The play screen's controller, or null.
    static DrinkController* Instance();

    // One click on an unlocked ingredient card: the new floater, or null when the glass is full
    // (toast shown) or the unit has no floater.
    Floater* MakeAddition(const IngredientData::Unit& unit);
    // Listener of the liquid's water-enter event: the entry sound of a whole item.
    void WaterDrop(eng::Collider2D& dropCollider);

    bool IsGlassEmpty() const { return m_isGlassEmpty; }
    // Becoming true starts the pay-out's delay; becoming false opens the next drink.
    void SetIsGlassEmpty(bool empty);
    // insideTotal >= MaxTotal.
    bool IsFull() const { return insideThirds_ >= MaxTotal * 3; }
    // pouredTotal = 0.
    void ResetState() { pouredTotal = 0; }

    // Items in the glass, a fragment counting a third.
    float InsideTotal() const { return float(insideThirds_) / 3.0f; }
    int InsideThirds() const { return insideThirds_; }

    // Items that left the drink while isAcceptingPouredItems; reset when a drink is paid.
    int pouredTotal = 0;
    bool isAcceptingPouredItems = false;
    // Colliders of the whole items in play: only they splash audibly, and each is part of the
    // glass for the others' clinks.
    std::vector<eng::Ref<eng::Collider2D>> loudDrops;

    // Raised with the coins of each paid drink.
    eng::Signal<int> OnDrinkPaid;

protected:
    void Start() override;
    void Update() override;

private:
    struct Addition;
    LiquidManager* Liquid() const;
    void Wire(const std::shared_ptr<Addition>& addition);
    void DryGlassContact(Addition& addition, float sqrVelocity);
    void Poured(Addition& addition);
    bool WasReallyMixed(Addition& addition);
    void FragmentHitTrigger(const eng::Ref<eng::Node>& fragment, eng::Collider2D& trigger);
    // The fragments of an explosion: the records' children without those cut again in it.
    static std::vector<eng::Node*> Fragments(const std::vector<eng::SliceRecord>& records);
    void HookFragment(eng::Node& fragment, bool listenToMixer);
    std::vector<eng::SliceRecord> Explode(eng::Node& target);
    bool IsLoud(const eng::Collider2D* c);
    void RemoveLoud(const eng::Collider2D* c);
    eng::Routine PayOutAfterDelay();
    void PayOut();

    DrinkControllerDef def_;
    int insideThirds_ = 0;
    bool m_isGlassEmpty = true;
};
