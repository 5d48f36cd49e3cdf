// Fuzz target for the content-table reader: any bytes given as any of the five tables must either
// read or fail with a message, never crash, hang or leak. Tables that read are exercised a little
// further (queries, filters, floater geometry), since a table that passes the reader is trusted.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/store/Store.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    // A fresh store per input keeps runs independent of one another (locks are written below).
    auto store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current(*store);
    eng::RandomStream random(1);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto cocktails = CocktailData::Parse("fuzz.json", text);
    if (cocktails) {
        CocktailData& c = *cocktails.Value();
        c.ResolveOverrides([](NewPlayerFeatures::FeatureDate d) { return int32_t(d) % 2 == 0; });
        for (const auto& u : c.units) {
            (void)c.GetPrefsName(*u);
            (void)u->GetClass();
        }
        (void)c.StoredCocktailIndex({c.units.size(), 3});
    }

    if (auto glasses = GlassData::Parse("fuzz.json", text)) {
        for (const auto& u : glasses.Value()->units) (void)u->IsLocked();
    }

    if (auto ingredients = IngredientData::Parse("fuzz.json", text)) {
        for (const auto& u : ingredients.Value()->units)
            for (const auto& f : u->floaters) (void)f.Density();
        IngredientData::Install(std::move(ingredients).Value());
        IngredientData::InitQueries();
        IngredientData* data = IngredientData::Instance();
        if (cocktails)
            for (const auto& u : cocktails.Value()->units) data->FilterByCocktail(*u);
        data->UnlockRainbow();
        IngredientData::Reset();
    }

    if (auto stickers = StickerData::Parse("fuzz.json", text)) {
        StickerData::Install(std::move(stickers).Value());
        StickerData::InitQueries();
        StickerData* data = StickerData::Instance();
        if (cocktails)
            for (const auto& u : cocktails.Value()->units) data->FilterByCocktail(*u, random);
        data->UnlockGolden();
        data->FreeResources();
        StickerData::Reset();
    }

    if (auto balance = BalanceData::Parse("fuzz.json", text)) {
        const BalanceData& b = *balance.Value();
        for (int32_t n : {INT32_MIN, -1, 0, 1, 10, 11, 40, 41, INT32_MAX}) {
            (void)b.GetRewardCoinsForCocktail(n);
            (void)b.GetRewardCoinsForQuest(QuestType(n & 15), n);
        }
    }

    (void)NewPlayerFeatures::ParseDate(text);
    return 0;
}
