#pragma once
// The sticker catalog: regular stickers (ten of them offered per cocktail) and golden ones (won by the
// daily reward). Query lists are shared, immutable snapshots, replaced and never edited; every list
// exists from the start (empty until computed).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentSingleton.h"
#include "game/content/IDataUnit.h"

class StickerData : public ContentSingleton<StickerData> {
public:
    static constexpr const char* RESOURCE_PATH = "Data/StickerData";
    static constexpr const char* ART_FOLDER = "Art/Stickers/";
    // How many regular stickers a cocktail that is not ad-locked offers.
    static constexpr size_t OFFERED_REGULAR = 10;

    enum class Class : int32_t { Undefined = 0, Regular = 1, Golden = 2 };

    class Unit : public LockableDataUnit {
    public:
        // The table's `class`.
        Class unitClass = Class::Undefined;
        // The loaded sticker picture; also the unit's MainSprite, so null until loaded.
        UnitSprite sprite;
        // File name of the picture inside ART_FOLDER (no extension).
        std::string resourceName;

        UnitSprite MainSprite() const override { return sprite; }
        // ART_FOLDER + resourceName, built on first use.
        const std::string& ResourcePath() const;
        // Loads the picture through the installed ArtworkLoader, only when it is absent.
        void LoadSprite();
        // Releases the picture's texture when present and forgets it.
        void UnloadSprite();

    private:
        mutable std::string m_resourcePath;
    };

    using UnitList = std::shared_ptr<const std::vector<Unit*>>;

    // Every sticker in catalog order; owned here for the whole run.
    std::vector<std::unique_ptr<Unit>> units;

    // The regular stickers offered with the cocktail being made (empty until FilterByCocktail).
    const UnitList& QueryRegular() const { return m_queryRegular; }
    // Golden stickers the player has.
    const UnitList& QueryGolden() const { return m_queryGolden; }
    // Every regular sticker.
    const UnitList& AllRegular() const { return m_allRegular; }

    // Computes the start-up queries of the loaded catalog (after the first scene has loaded).
    static void InitQueries();
    // Picks the regular stickers for a cocktail (all of them for an ad-locked one, else 10 at random,
    // drawn from `random`), releases the pictures of stickers no longer offered, then loads the pictures
    // of the offered regular and golden stickers.
    void FilterByCocktail(const CocktailData::Unit& cocktail,
                          eng::RandomStream& random = eng::Random::Gameplay());
    // Daily reward: unlocks every golden sticker; the golden list then holds all of them.
    void UnlockGolden();
    // Releases the pictures of the offered regular stickers, then of the golden ones.
    void FreeResources();

    // The first unit with this alias, or null.
    Unit* FindByAlias(std::string_view alias) const;
    // The enumerator's name ("Golden").
    static const char* ClassName(Class c);

    // Reads a table from JSON text; `file` names it in messages.
    static eng::Result<std::unique_ptr<StickerData>> Parse(std::string_view file, std::string_view text);
    // Reads RESOURCE_PATH.
    static eng::Result<std::unique_ptr<StickerData>> LoadFromResources();

private:
    void BuildQueries();
    static UnitList Empty() { return std::make_shared<const std::vector<Unit*>>(); }

    UnitList m_queryRegular = Empty();
    UnitList m_queryGolden = Empty();
    UnitList m_allRegular = Empty();
};
