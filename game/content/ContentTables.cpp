/*
 * Loads the five content tables one after another, then checks that the ingredient aliases named
 * by cocktails exist. The first failure ends the run and is returned; tables installed before it
 * stay in place.
 */
#include "game/content/ContentTables.h"

#include <string>

#include "engine/core/Log.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"

namespace {

// The file label the tables use in messages (the resource path with its usual extension).
std::string FileOf(const char* resourcePath) {
    // The extension is assumed rather than taken from the located file.
    return std::string(resourcePath) + ".json";
}

}  // namespace

eng::Status ContentTables::LoadAll(const ContentAnalytics& analytics) {
    for (eng::Status (*load)() : {&CocktailData::Load, &GlassData::Load, &IngredientData::Load,
                                  &StickerData::Load, &BalanceData::Load}) {
        eng::Status s = load();
        if (!s) return s;
    }
    // Done after the loads because the sink is kept in the table object, and loading installs a
    // new one.
    if (IngredientData* ingredients = IngredientData::Instance()) ingredients->analytics = analytics;
    eng::Status refs = CheckReferences();
    // Only this failure is logged here; a failed load has already been logged by ContentSingleton.
    if (!refs) eng::Log::Error("CONTENT: {}", refs.ErrorMessage());
    return refs;
}

eng::Status ContentTables::CheckReferences() {
    const CocktailData* cocktails = CocktailData::Instance();
    const IngredientData* ingredients = IngredientData::Instance();
    if (!cocktails || !ingredients)
        return eng::Status::Fail("the cocktail and ingredient tables are not loaded");
    auto check = [&](const CocktailData::Unit& unit, const std::string& where) -> eng::Status {
        for (size_t k = 0; k < unit.freeIngredients.size(); ++k)
            if (!ingredients->FindByAlias(unit.freeIngredients[k]))
                return eng::Status::Fail(
                    FileOf(CocktailData::RESOURCE_PATH) + ": " + where + ".freeIngredients[" +
                    std::to_string(k) + "]: no ingredient has the alias \"" + unit.freeIngredients[k] + "\"");
        return {};
    };
    for (size_t i = 0; i < cocktails->units.size(); ++i)
        if (eng::Status s = check(*cocktails->units[i], "units[" + std::to_string(i) + "] (\"" +
                                                            cocktails->units[i]->resourceName + "\")");
            !s)
            return s;
    // Replacements that were not applied are checked as well, so a bad alias shows up whatever the
    // player's first-launch day. An applied one has been moved into units, leaving null here, and
    // was covered by the loop above.
    for (size_t i = 0; i < cocktails->overrides.size(); ++i)
        if (const auto& u = cocktails->overrides[i].newUnit)
            if (eng::Status s = check(*u, "overrides[" + std::to_string(i) + "].newUnit"); !s) return s;
    return {};
}

void ContentTables::ResetAll() {
    CocktailData::Reset();
    GlassData::Reset();
    IngredientData::Reset();
    StickerData::Reset();
    BalanceData::Reset();
}
