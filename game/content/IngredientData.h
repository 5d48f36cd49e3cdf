#pragma once
// The ingredient catalog: fruits, ices, straws and canapes, each with the floating objects that stand
// for it in the glass, plus the lists the bar shows for the cocktail being made.
//
// Query lists are shared, immutable snapshots: a query is replaced, never edited, so whoever holds an
// old list keeps a stable one. Every list exists from the start (empty until computed).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "game/content/CocktailData.h"
#include "game/content/ContentAnalytics.h"
#include "game/content/ContentSingleton.h"
#include "game/content/IDataUnit.h"

class IngredientData : public ContentSingleton<IngredientData> {
public:
    static constexpr const char* RESOURCE_PATH = "Data/IngredientData";
    // The two basic ices, with a fixed meaning.
    static constexpr const char* ICE_NORMAL = "ice_normal";
    static constexpr const char* ICE_RAINBOW = "ice_rainbow";
    // Floaters are authored to float in a liquid of this density (mass per square unit); the
    // liquid's buoyancy area must be at least this dense.
    static constexpr float LIQUID_DENSITY = 1.0f;
    // Box2D's limit on polygon vertices.
    static constexpr int MAX_COLLIDER_VERTICES = 8;

    enum class Class : int32_t { Undefined = 0, Regular = 1, Ice = 2, Straw = 3, Canape = 4 };

    // One floating object that can stand for an ingredient in the glass.
    struct FloaterTemplate {
        // Resource path of the sprite.
        std::string sprite;
        // Sprite size in pixels and its scale; the sprite's pivot is its centre.
        int width = 0;
        int height = 0;
        float pixelsPerUnit = 100;
        // Convex, counter-clockwise collider in the sprite's normalized coordinates (x 0 at the left,
        // 1 at the right; y 0 at the bottom, 1 at the top), 3 to MAX_COLLIDER_VERTICES vertices.
        std::vector<eng::Vec2> collider;
        // Mass of the body in kilograms.
        float mass = 1;
        // The sprite once loaded, shared by every floater made from the template (filled in
        // by whoever spawns them first, which is why a const template may take it).
        mutable UnitSprite loadedSprite;

        // The collider in local units around the sprite's centre.
        std::vector<eng::Vec2> ColliderLocal() const;
        // Area of the collider in square units.
        float Area() const;
        // mass / Area(); below LIQUID_DENSITY the body floats.
        float Density() const;
    };

    class Unit : public LockableDataUnit {
    public:
        // The table's `class`.
        Class unitClass = Class::Undefined;
        // Resource path of the bar-card picture.
        std::string shopSpritePath;
        // The bar-card picture once loaded; this is the unit's MainSprite.
        UnitSprite shopSprite;
        // What may be spawned for one addition (one picked at random).
        std::vector<FloaterTemplate> floaters;

        UnitSprite MainSprite() const override { return shopSprite; }
        // "ice_normal" or "ice_rainbow".
        bool IsBasicIce() const;
    };

    using UnitList = std::shared_ptr<const std::vector<Unit*>>;

    // Every ingredient in catalog order; owned here for the whole run.
    std::vector<std::unique_ptr<Unit>> units;

    // Basic ices that are unlocked (the bar's ice line).
    const UnitList& QueryIces() const { return m_queryIces; }
    // Every straw.
    const UnitList& QueryStraws() const { return m_queryStraws; }
    // The canapes offered with the cocktail being made (empty until FilterByCocktail).
    const UnitList& QueryDecorations() const { return m_queryDecorations; }
    // The fruits (and special ices) offered with the cocktail being made (empty until FilterByCocktail).
    const UnitList& QueryFruits() const { return m_queryFruits; }
    // Every canape.
    const UnitList& AllDecorations() const { return m_allDecorations; }
    // Every fruit, followed by the ices that are not basic ices.
    const UnitList& AllFruits() const { return m_allFruits; }

    // Computes the start-up queries of the loaded catalog (after the first scene has loaded).
    static void InitQueries();
    // Offers the fruits and canapes of a cocktail: a Free or Hidden one (by its initial class) offers
    // those named in its freeIngredients, any other offers all of them.
    void FilterByCocktail(const CocktailData::Unit& cocktail);
    // Daily reward: unlocks the rainbow ice and adds it to the ice line (once).
    void UnlockRainbow();
    // Reports an unlocked ingredient to the analytics sink by group (Fruit, Canape or Straw); ices
    // and units of other catalogs report nothing. Returns the group reported, or empty.
    std::string UnlockForAnalytics(const IDataUnit* unit) const;
    // Where UnlockForAnalytics reports; given by whoever loads the table (ContentTables::LoadAll).
    ContentAnalytics analytics;

    // The first unit with this alias, or null.
    Unit* FindByAlias(std::string_view alias) const;
    // The enumerator's name ("Regular").
    static const char* ClassName(Class c);

    // Reads a table from JSON text; `file` names it in messages.
    static eng::Result<std::unique_ptr<IngredientData>> Parse(std::string_view file, std::string_view text);
    // Reads RESOURCE_PATH.
    static eng::Result<std::unique_ptr<IngredientData>> LoadFromResources();

private:
    void BuildQueries();
    static UnitList Empty() { return std::make_shared<const std::vector<Unit*>>(); }

    UnitList m_queryIces = Empty();
    UnitList m_queryStraws = Empty();
    UnitList m_queryDecorations = Empty();
    UnitList m_queryFruits = Empty();
    UnitList m_allDecorations = Empty();
    UnitList m_allFruits = Empty();
};
