#pragma once
// The cocktail catalog, in selection order. A cocktail's index in `units` is its identity in the
// store (its lock key "ItemLock_<index>" and "LastSelectedCocktail"), so the order is append-only.
//
// Overrides replace a unit for players whose first launch fell on or after a feature date; the
// replacement takes the slot of the first unit with the same resourceName, so it keeps the index.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"
#include "engine/core/Signal.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/ContentSingleton.h"
#include "game/content/IDataUnit.h"
#include "game/newplayer/NewPlayerFeatures.h"

class CocktailData : public ContentSingleton<CocktailData> {
public:
    static constexpr const char* RESOURCE_PATH = "Data/CocktailData";
    static constexpr const char* ART_FOLDER = "Art/Cocktails/";
    static constexpr const char* LOCK_PREFIX = "ItemLock_";
    // The index of the cocktail last chosen on the selection screen (int, default 0).
    static constexpr const char* LAST_SELECTED_COCKTAIL = "LastSelectedCocktail";

    enum class Class : int32_t { Undefined = 0, Free = 1, AdLock = 2, BuyLock = 3, Hidden = 4 };

    class Unit {
    public:
        // The loaded cocktail picture; null until loaded.
        UnitSprite sprite;
        // A background load of the picture, or null.
        std::shared_ptr<ArtworkLoader::Request> spriteRequest;
        // File name of the picture inside ART_FOLDER (no extension); also the likeness key.
        std::string resourceName;
        // Label preset shown on the selection screen; negative means no label.
        int32_t labelIndex = -1;
        // Resource path of the cocktail's label picture.
        std::string labelSprite;
        // Resource paths of the liquid's texture, normal and after shaking.
        std::string liquidTexture;
        std::string liquidTextureShaken;
        // The class before any unlock.
        Class initialClass = Class::Undefined;
        // Aliases of the ingredients offered with a Free or Hidden cocktail.
        std::vector<std::string> freeIngredients;
        // Raised after the unit became free.
        eng::Signal<> OnSetFree;

        // The current class: initialClass until the unit was unlocked, then Free. A Free cocktail never
        // reads the store; any other reads "ItemLock_<index>" (default 1; anything else means unlocked).
        Class GetClass() const;
        // Unlocks for good: stores 0 at the lock key, becomes Free and raises OnSetFree.
        void SetFree();
        // Same picture, so the same cocktail.
        bool IsLike(const Unit& other) const { return resourceName == other.resourceName; }
        // ART_FOLDER + resourceName, built on first use.
        const std::string& ResourcePath() const;
        // The catalog that holds this unit, or null.
        const CocktailData* Owner() const { return m_owner; }

        // The picture is needed now: takes a finished background load, or loads and waits (a
        // pending background load is abandoned, and its picture released when it lands).
        void ValidateSprite();
        // The picture will be needed soon: starts a background load unless one exists.
        void LoadSprite();
        // Releases the picture, or the finished background load's; a pending load is left alone.
        void UnloadSprite();

    private:
        friend class CocktailData;
        const CocktailData* m_owner = nullptr;
        mutable std::string m_resourcePath;
        mutable Class m_class = Class::Undefined;
    };

    struct UnitOverride {
        NewPlayerFeatures::FeatureDate overrideFromDate = NewPlayerFeatures::FeatureDate::_Release_Day;
        // The replacement; moved into `units` when the override applies.
        std::unique_ptr<Unit> newUnit;
    };

    // The cocktails in selection order; owned here for the whole run.
    std::vector<std::unique_ptr<Unit>> units;
    // Replacements for newer players, in authoring order.
    std::vector<UnitOverride> overrides;

    CocktailData() = default;
    CocktailData(const CocktailData&) = delete;
    CocktailData& operator=(const CocktailData&) = delete;

    // "ItemLock_" + the unit's index in `units` (-1 for a unit that is not in it).
    std::string GetPrefsName(const Unit& unit) const;
    // The index of the unit in `units`, or -1.
    int IndexOf(const Unit& unit) const;
    // The unit at index, or null when out of range.
    Unit* At(int index) const;
    // The first unit with this resourceName, or null.
    Unit* FindByResourceName(std::string_view resourceName) const;

    // Applies the overrides whose date `applies` accepts, in order; each replaces the first like
    // unit in place. Overrides without a like unit are ignored.
    void ResolveOverrides(const std::function<bool(NewPlayerFeatures::FeatureDate)>& applies);

    // The stored "LastSelectedCocktail" made safe to index with: clamped to the catalog and to every
    // extra limit given (for instance the sizes of the liquid's texture arrays), with a log line when
    // it was out of range. Nothing when some limit (or the catalog) is empty.
    std::optional<int> StoredCocktailIndex(std::initializer_list<size_t> limits = {}) const;

    // Keeps the pictures of the cocktail on show and its two neighbours (those in the background)
    // and releases every other one.
    void PrepareUnitResources(int index);
    // Releases every cocktail picture (on the way to the play screen).
    void UnloadUnitResources();

    // The enumerator's name ("BuyLock").
    static const char* ClassName(Class c);

    // Reads a table from JSON text without resolving overrides; `file` names it in messages.
    static eng::Result<std::unique_ptr<CocktailData>> Parse(std::string_view file, std::string_view text);
    // Reads RESOURCE_PATH and resolves the overrides against the player's first-launch day.
    static eng::Result<std::unique_ptr<CocktailData>> LoadFromResources();

private:
    void Adopt(Unit& unit) { unit.m_owner = this; }
};
