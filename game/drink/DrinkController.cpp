/*
 * Runs one drink from additions to payment. MakeAddition spawns a floater, and Wire gives it
 * callbacks that report its collisions, its leaving the glass and its blending. insideThirds_
 * tracks what is in the glass, and pouredTotal what has left it while items are accepted. Update
 * watches the liquid; once the glass counts as empty, a delayed PayOut turns pouredTotal into
 * coins and resets the state. Callbacks that need the controller reach it through Ref handles, so
 * they do nothing once it is gone.
 */
#include "game/drink/DrinkController.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/content/BalanceData.h"
#include "game/drink/Floater.h"
#include "game/drink/FloaterSetup.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/MixerListener.h"
#include "game/drink/ToolsManager.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/progress/view/MoneyManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/CustomToast.h"

namespace {
// Compares addresses, so the unit must come from the loaded catalog; an equal copy is not found.
bool InList(const IngredientData::UnitList& list, const IngredientData::Unit* unit) {
    return list && std::find(list->begin(), list->end(), unit) != list->end();
}

bool MixerHit(eng::Collider2D& c) {
    ToolsManager* tools = ToolsManager::Instance();
    return tools && tools->CheckForMixerHit(&c);
}

// The blend: two cuts, a gentle push, the cut object gone, no deeper cuts. The fragments float
// through one another: dozens of them pressed into a heap would cost each frame more than the
// rest of the drink, and pulp in a drink overlaps anyway.
const eng::ExplodeDef kBlend{.cuts = 2, .force = 0.1f, .destroyCut = true, .depth = 1, .collisionGroup = -1};
}  // namespace

// The closure state of one addition, shared by its floater's callbacks.
struct DrinkController::Addition {
    eng::Ref<DrinkController> owner;
    // A plain pointer: the catalog unit has to outlive the floater's callbacks.
    const IngredientData::Unit* unit = nullptr;
    eng::Ref<Floater> floater;
    eng::Ref<eng::Collider2D> collider;
};

DrinkController::DrinkController(DrinkControllerDef def) : def_(std::move(def)) {}

DrinkController* DrinkController::Instance() {
    static eng::InstanceLookup<DrinkController> lookup;
    return lookup.Get();
}

// The liquid set in the definition wins over the shared instance. The result can be null, so
// callers test it.
LiquidManager* DrinkController::Liquid() const {
    return def_.liquid ? def_.liquid.Get() : LiquidManager::Instance();
}

void DrinkController::Start() {
    loudDrops.clear();
    ResetState();
}

// Returns null, with nothing counted, when the glass is full or no floater can be made.
Floater* DrinkController::MakeAddition(const IngredientData::Unit& unit) {
    if (IsFull()) {
        auto* texts = LoomTools::LoomLocalizationManager::Instance();
        ToastMessage::ShowCustom(texts ? texts->GetLocalText(def_.glassIsFullMsg) : def_.glassIsFullMsg);
        return nullptr;
    }
    FloaterSetup* setup = def_.floaterSetup.Get();
    Floater* floater = setup ? setup->CreateFloater(unit) : nullptr;
    if (!floater) {
        eng::Log::Error("There are no floaters for {}", unit.alias);
        return nullptr;
    }
    const char* group = nullptr;
    if (IngredientData* data = IngredientData::Instance()) {
        // The first list that holds the unit names its group. Special ices are offered among the
        // fruits, so they count for AddFruits, not AddIceCubes. A unit in none of the lists is
        // still added to the drink, without quest or analytics.
        if (InList(data->QueryFruits(), &unit)) {
            QuestManager::Count(QuestType::AddFruits);
            group = "Fruit";
        } else if (InList(data->QueryIces(), &unit)) {
            QuestManager::Count(QuestType::AddIceCubes);
            group = "Ice";
        } else if (InList(data->QueryStraws(), &unit)) {
            group = "Straw";
        } else if (InList(data->QueryDecorations(), &unit)) {
            group = "Canape";
        }
    }
    if (group) AnalyticsManager::Send(AnalyticsManager::Event::AddIngredient, group);
    auto addition = std::make_shared<Addition>();
    addition->owner = this;
    addition->unit = &unit;
    addition->floater = floater;
    addition->collider = floater->ThisCollider();
    Wire(addition);
    // The count is in thirds: a whole addition weighs 3 and a blended fragment 1, so one fruit and
    // two fragments make 5.
    insideThirds_ += 3;
    loudDrops.emplace_back(floater->ThisCollider());
    eng::Log::Info("DRINK: added {} as {} ({} inside)", unit.alias, group ? group : "nothing counted",
                   InsideTotal());
    return floater;
}

void DrinkController::Wire(const std::shared_ptr<Addition>& addition) {
    Floater& f = *addition->floater.Get();
    eng::Ref<DrinkController> self = this;
    // Other loud additions count as glass too, so a piece that lands on one is treated like a hit
    // on the glass itself.
    f.IsGlassCollider = [self](eng::Collider2D& c) {
        DrinkController* d = self.Get();
        if (!d) return false;
        if (LiquidManager* lm = d->Liquid())
            if (GlassRect* glass = lm->glass.Get())
                for (eng::Collider2D* own : glass->Colliders())
                    if (own == &c) return true;
        return d->IsLoud(&c);
    };
    eng::Ref<eng::Collider2D> outside = def_.outside;
    f.IsOutsideCollider = [outside](eng::Collider2D& c) { return outside.Get() == &c; };
    f.IsMixerCollider = [](eng::Collider2D& c) { return MixerHit(c); };
    // The floater owns its callbacks, which share the record (it holds the floater by handle only).
    f.OnDryGlassContact = [addition](float v) {
        if (DrinkController* d = addition->owner.Get()) d->DryGlassContact(*addition, v);
    };
    f.OnPoured = [addition] {
        if (DrinkController* d = addition->owner.Get()) d->Poured(*addition);
    };
    f.WasReallyMixed = [addition] {
        DrinkController* d = addition->owner.Get();
        return d && d->WasReallyMixed(*addition);
    };
}

// Chooses the sound for a hard enough knock. Ice sounds at each such hit, with or without liquid.
// Other classes are silent while liquid is visible, and after their first dry knock
// ignoreDryGlassContact is set; straws and canapes share strawPickSound.
void DrinkController::DryGlassContact(Addition& addition, float sqrVelocity) {
    if (sqrVelocity <= MIN_CONTACT_SQR_VELOCITY) return;
    IngredientData::Class c = addition.unit->unitClass;
    if (c == IngredientData::Class::Ice) {
        if (AudioComponent* s = def_.iceGlassSound.Get()) s->Execute();
        return;
    }
    LiquidManager* lm = Liquid();
    if (lm && lm->IsWaterVisible()) return;
    AudioComponent* s =
        c == IngredientData::Class::Regular ? def_.fruitGlassSound.Get() : def_.strawPickSound.Get();
    if (s) s->Execute();
    if (Floater* f = addition.floater.Get()) f->ignoreDryGlassContact = true;
}

void DrinkController::Poured(Addition& addition) {
    RemoveLoud(addition.collider.Get());
    insideThirds_ -= 3;
    // At or below zero the glass holds nothing, so the count is pinned to 0 and leftover colliders
    // are forgotten.
    if (insideThirds_ <= 0) {
        insideThirds_ = 0;
        loudDrops.clear();
    }
    // PayOut clears the flag at the end of the delay, so additions that leave during the delay are
    // still paid.
    if (isAcceptingPouredItems) ++pouredTotal;
    eng::Log::Info("DRINK: {} left the drink ({} inside, {} poured)", addition.unit->alias, InsideTotal(),
                   pouredTotal);
}

std::vector<eng::SliceRecord> DrinkController::Explode(eng::Node& target) {
    return def_.explode ? def_.explode(target, kBlend) : eng::SpriteSlicer::Explode(target, kBlend);
}

std::vector<eng::Node*> DrinkController::Fragments(const std::vector<eng::SliceRecord>& records) {
    std::vector<eng::Node*> out;
    for (const eng::SliceRecord& r : records)
        for (const eng::Ref<eng::Node>& f : r.fragments) {
            eng::Node* n = f.Get();
            if (!n) continue;
            // A later cut may have split this piece again. If the first cut gives A and B and the
            // second splits A into C and D, the records also list A, and just B, C and D are
            // returned.
            bool cutAgain = std::any_of(records.begin(), records.end(),
                                        [n](const eng::SliceRecord& o) { return o.cut.Get() == n; });
            if (!cutAgain) out.push_back(n);
        }
    return out;
}

void DrinkController::HookFragment(eng::Node& fragment, bool listenToMixer) {
    eng::Ref<DrinkController> self = this;
    if (auto* piece = fragment.GetComponent<eng::SpriteFragment>()) {
        // Gives back the one third this fragment was counted for when it goes.
        piece->OnBeforeDestroy = [self] {
            if (DrinkController* d = self.Get()) d->insideThirds_ -= 1;
        };
    }
    // Fragments without a listener are not blended again; the component check keeps a fragment
    // from getting two.
    if (!listenToMixer || fragment.GetComponent<MixerListener>()) return;
    auto* listener = fragment.AddComponent<MixerListener>();
    listener->ImmuneTime = FRAGMENT_IMMUNE_TIME;
    eng::Ref<eng::Node> ref(&fragment);
    listener->OnTrigger = [self, ref](eng::Collider2D& trigger) {
        if (DrinkController* d = self.Get()) d->FragmentHitTrigger(ref, trigger);
    };
}

// Tries to blend the whole floater and reports whether that worked. Straws and canapes are
// refused, and a cut that yields no fragments returns false with the counts untouched.
bool DrinkController::WasReallyMixed(Addition& addition) {
    IngredientData::Class c = addition.unit->unitClass;
    if (c != IngredientData::Class::Regular && c != IngredientData::Class::Ice) return false;
    Floater* floater = addition.floater.Get();
    if (!floater) return false;
    std::vector<eng::Node*> fragments = Fragments(Explode(floater->node()));
    if (fragments.empty()) return false;
    insideThirds_ += int(fragments.size());
    for (eng::Node* f : fragments) HookFragment(*f, true);
    // The pieces replace the whole body, so its collider stops counting as glass in
    // IsGlassCollider and stops making drop sounds.
    RemoveLoud(addition.collider.Get());
    eng::Log::Info("DRINK: {} blended into {} fragments", addition.unit->alias, fragments.size());
    return true;
}

void DrinkController::FragmentHitTrigger(const eng::Ref<eng::Node>& fragment, eng::Collider2D& trigger) {
    eng::Node* n = fragment.Get();
    if (!n || !MixerHit(trigger)) return;
    std::vector<eng::Node*> smaller = Fragments(Explode(*n));
    if (smaller.empty()) return;
    insideThirds_ += int(smaller.size()) - 1;
    // The smaller ones are not blended again.
    for (eng::Node* f : smaller) HookFragment(*f, false);
}

bool DrinkController::IsLoud(const eng::Collider2D* c) {
    return std::any_of(loudDrops.begin(), loudDrops.end(),
                       [c](const eng::Ref<eng::Collider2D>& r) { return r.Get() == c; });
}

void DrinkController::RemoveLoud(const eng::Collider2D* c) {
    // Entries whose collider is already destroyed are swept out in the same pass.
    std::erase_if(loudDrops, [c](const eng::Ref<eng::Collider2D>& r) { return !r.Get() || r.Get() == c; });
}

void DrinkController::WaterDrop(eng::Collider2D& dropCollider) {
    LiquidManager* lm = Liquid();
    if (!lm || !lm->IsWaterVisible() || lm->IsShaking() || !IsLoud(&dropCollider)) return;
    float volume = 1;
    auto* floater = dropCollider.GetComponent<Floater>();
    // A floater younger than 2 seconds splashes at full volume whatever its speed; older ones, and
    // colliders without a Floater, need speed.
    if (!floater || floater->LifeTime() >= 2.0f) {
        eng::Rigidbody2D* body = dropCollider.AttachedRigidbody();
        float v = body ? body->Velocity().SqrLength() : 0.0f;
        if (v <= MIN_DROP_SQR_VELOCITY) return;
        // Linear in squared speed: just above the minimum is nearly silent, halfway between the
        // limits gives 0.5, and anything from FULL_DROP_SQR_VELOCITY up gives 1.
        volume = (std::clamp(v, MIN_DROP_SQR_VELOCITY, FULL_DROP_SQR_VELOCITY) - MIN_DROP_SQR_VELOCITY) /
                 (FULL_DROP_SQR_VELOCITY - MIN_DROP_SQR_VELOCITY);
    }
    if (AudioComponent* s = def_.dropSound.Get()) {
        s->volume = volume;
        s->Execute();
    }
}

void DrinkController::Update() {
    LiquidManager* lm = Liquid();
    if (!lm) return;
    if (!m_isGlassEmpty) {
        if (!lm->IsFilling() && !lm->IsShaking() && !lm->IsWaterVisible()) SetIsGlassEmpty(true);
        if (!m_isGlassEmpty) return;
    }
    if (isAcceptingPouredItems) return;  // the pay-out's delay runs
    SetIsGlassEmpty(lm->IsPending() || lm->IsShaking() || lm->IsFilling());
}

void DrinkController::SetIsGlassEmpty(bool empty) {
    // Without a change nothing happens, so one emptying starts a single pay-out routine rather
    // than one per frame.
    if (empty == m_isGlassEmpty) return;
    m_isGlassEmpty = empty;
    if (empty)
        StartRoutine(PayOutAfterDelay());
    else
        isAcceptingPouredItems = true;
}

eng::Routine DrinkController::PayOutAfterDelay() {
    BalanceData* balance = BalanceData::Instance();
    float delay = balance ? balance->finishDrinkingDelay : def_.defaultFinishDrinkingDelay;
    // Cancelled with the controller: a screen left during the delay pays nothing.
    if (co_await eng::WaitSeconds(delay) == eng::WaitResult::Cancelled) co_return;
    PayOut();
}

void DrinkController::PayOut() {
    isAcceptingPouredItems = false;
    BalanceData* balance = BalanceData::Instance();
    // Without a balance table the reward is 0, yet the state reset, quest count and signal below
    // still run.
    int coins = balance ? balance->GetRewardCoinsForCocktail(pouredTotal) : 0;
    if (!balance) eng::Log::Error("DRINK: no balance table, the drink pays nothing");
    if (MoneyManager* money = MoneyManager::Instance()) money->RegisterChange(coins);
    eng::Log::Info("DRINK: paid {} coins for {} additions", coins, pouredTotal);
    // Must follow the reward and the log line, as both read pouredTotal; coins is kept in a local
    // for the signal.
    ResetState();
    QuestManager::Count(QuestType::Drink);
    AnalyticsManager::Send(AnalyticsManager::Event::Drink);
    OnDrinkPaid.Emit(coins);
    if (LiquidManager* lm = Liquid()) lm->AskForMinigame();
}
