/*
 * Reads the ingredient table from JSON, checks it, and answers which ingredients the bar may
 * offer. Parse builds the units and refuses bad input; InitQueries then sorts the loaded units
 * into shared lists through BuildQueries. FilterByCocktail narrows the full fruit and canape lists
 * to one cocktail, so without BuildQueries before it there is nothing to filter. The lists hold
 * raw pointers into units, which must therefore outlive them.
 */
#include "game/content/IngredientData.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "game/content/ContentReader.h"
#include "game/content/UnitReading.h"

namespace {

// Shoelace formula: half the sum of the cross products of neighbouring points, positive when they
// run counter-clockwise. The unit square (0,0), (1,0), (1,1), (0,1) sums 0 + 1 + 1 + 0 = 2 and
// gives 1. An empty list gives 0, as the loop and its modulo do not run.
float SignedArea(const std::vector<eng::Vec2>& p) {
    float twice = 0;
    for (size_t i = 0; i < p.size(); ++i) twice += eng::Vec2::Cross(p[i], p[(i + 1) % p.size()]);
    return twice * 0.5f;
}

// Box2D asserts on a collider that is not convex or winds clockwise, so the table is checked here.
std::vector<eng::Vec2> ReadCollider(const JsonField& f) {
    std::vector<eng::Vec2> points;
    for (const JsonField& v : f.Elements()) {
        if (v.Size() != 2) v.Fail("expected [x, y]");
        eng::Vec2 p{v.At(0).Float(), v.At(1).Float()};
        if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) v.Fail("outside the sprite (0..1)");
        points.push_back(p);
    }
    if (points.size() < 3 || points.size() > size_t(IngredientData::MAX_COLLIDER_VERTICES))
        f.Fail("needs 3 to " + std::to_string(IngredientData::MAX_COLLIDER_VERTICES) + " vertices, has " +
               std::to_string(points.size()));
    for (size_t i = 0; i < points.size(); ++i) {
        eng::Vec2 a = points[i], b = points[(i + 1) % points.size()], c = points[(i + 2) % points.size()];
        // The turn at b must be to the left. Zero is refused as well, which catches three points
        // in a line and a point repeated next to itself. The message names b, the middle point of
        // the three, hence i + 1.
        if (eng::Vec2::Cross(b - a, c - b) <= 0)
            f.Fail("not convex and counter-clockwise at vertex " + std::to_string((i + 1) % points.size()));
    }
    // Measured in normalized sprite units, so a right triangle with legs of 0.01 has area 0.00005
    // and is refused as a sliver.
    if (SignedArea(points) < 1e-4f) f.Fail("has no area");
    return points;
}

IngredientData::FloaterTemplate ReadFloater(const JsonField& f) {
    f.ExpectObject({"sprite", "width", "height", "pixelsPerUnit", "collider", "mass"});
    IngredientData::FloaterTemplate t;
    t.sprite = f.At("sprite").NonEmptyString();
    t.width = f.At("width").Int();
    t.height = f.At("height").Int();
    if (t.width <= 0) f.At("width").Fail("must be positive");
    if (t.height <= 0) f.At("height").Fail("must be positive");
    t.pixelsPerUnit = f.At("pixelsPerUnit").Float();
    // Written as a negated comparison so that NaN fails too; ColliderLocal divides by this value.
    if (!(t.pixelsPerUnit > 0)) f.At("pixelsPerUnit").Fail("must be positive");
    t.collider = ReadCollider(f.At("collider"));
    t.mass = f.At("mass").Float();
    if (!(t.mass > 0)) f.At("mass").Fail("must be positive");
    return t;
}

}  // namespace

// Moves the origin from the sprite's lower left corner to its centre and turns pixels into units.
// With width 200 and pixelsPerUnit 100, x = 1 becomes 0.5 * 200 / 100 = 1 and x = 0 becomes -1.
std::vector<eng::Vec2> IngredientData::FloaterTemplate::ColliderLocal() const {
    std::vector<eng::Vec2> out;
    out.reserve(collider.size());
    for (eng::Vec2 p : collider)
        out.push_back(
            {(p.x - 0.5f) * float(width) / pixelsPerUnit, (p.y - 0.5f) * float(height) / pixelsPerUnit});
    return out;
}

float IngredientData::FloaterTemplate::Area() const {
    return std::fabs(SignedArea(ColliderLocal()));
}

// A collider that fills a 200 by 200 sprite at 100 pixels per unit covers 4 square units, so a
// mass of 1 gives 0.25. A template without a collider has no area and gets 0 instead of a division
// by zero.
float IngredientData::FloaterTemplate::Density() const {
    float area = Area();
    return area > 0 ? mass / area : 0;
}

bool IngredientData::Unit::IsBasicIce() const {
    return alias == ICE_NORMAL || alias == ICE_RAINBOW;
}

IngredientData::Unit* IngredientData::FindByAlias(std::string_view alias) const {
    for (const auto& u : units)
        if (u->alias == alias) return u.get();
    return nullptr;
}

const char* IngredientData::ClassName(Class c) {
    switch (c) {
        case Class::Undefined:
            return "Undefined";
        case Class::Regular:
            return "Regular";
        case Class::Ice:
            return "Ice";
        case Class::Straw:
            return "Straw";
        case Class::Canape:
            return "Canape";
    }
    return "?";
}

void IngredientData::InitQueries() {
    IngredientData* data = Instance();
    if (!data) {
        eng::Log::Error("CONTENT: ingredient queries not built, the ingredient table is not loaded");
        return;
    }
    data->BuildQueries();
}

void IngredientData::BuildQueries() {
    std::vector<Unit*> ices, straws, decorations, fruits;
    for (const auto& u : units) {
        // Locked basic ices are left out, whereas the other groups ignore the lock.
        if (u->unitClass == Class::Ice && u->IsBasicIce() && !u->IsLocked()) ices.push_back(u.get());
        if (u->unitClass == Class::Straw) straws.push_back(u.get());
        if (u->unitClass == Class::Canape) decorations.push_back(u.get());
        if (u->unitClass == Class::Regular) fruits.push_back(u.get());
    }
    // A second pass, so that the special ices come after the fruits whatever their place in the
    // catalog.
    for (const auto& u : units)
        if (u->unitClass == Class::Ice && !u->IsBasicIce() &&
            std::find(fruits.begin(), fruits.end(), u.get()) == fruits.end())
            fruits.push_back(u.get());
    m_queryIces = content_detail::MakeUnitList(std::move(ices));
    m_queryStraws = content_detail::MakeUnitList(std::move(straws));
    m_allDecorations = content_detail::MakeUnitList(std::move(decorations));
    m_allFruits = content_detail::MakeUnitList(std::move(fruits));
}

void IngredientData::FilterByCocktail(const CocktailData::Unit& cocktail) {
    using C = CocktailData::Class;
    // The initial class decides: a cocktail bought free still offers every fruit and canape.
    if (cocktail.initialClass != C::Free && cocktail.initialClass != C::Hidden) {
        m_queryDecorations = m_allDecorations;
        m_queryFruits = m_allFruits;
        return;
    }
    // Matches by alias while walking the catalog lists, so the result keeps catalog order, and a
    // name in freeIngredients that fits no fruit or canape is passed over without a message.
    auto offered = [&](const Unit* u) {
        return std::find(cocktail.freeIngredients.begin(), cocktail.freeIngredients.end(), u->alias) !=
               cocktail.freeIngredients.end();
    };
    std::vector<Unit*> decorations, fruits;
    std::copy_if(m_allDecorations->begin(), m_allDecorations->end(), std::back_inserter(decorations),
                 offered);
    std::copy_if(m_allFruits->begin(), m_allFruits->end(), std::back_inserter(fruits), offered);
    m_queryDecorations = content_detail::MakeUnitList(std::move(decorations));
    m_queryFruits = content_detail::MakeUnitList(std::move(fruits));
}

void IngredientData::UnlockRainbow() {
    auto it = std::find_if(units.begin(), units.end(), [](const auto& u) {
        return u->unitClass == Class::Ice && u->alias == ICE_RAINBOW;
    });
    if (it == units.end()) {
        eng::Log::Warning("CONTENT: no ice \"{}\" to unlock", ICE_RAINBOW);
        return;
    }
    Unit* rainbow = it->get();
    if (!rainbow->IsLocked()) return;
    rainbow->SetIsLocked(false);
    if (content_detail::ListContains(m_queryIces, rainbow)) return;
    // The current list may be held elsewhere, so the rainbow ice goes into a copy. It lands at the
    // end here, whereas BuildQueries would put it at its catalog position.
    std::vector<Unit*> ices(*m_queryIces);
    ices.push_back(rainbow);
    m_queryIces = content_detail::MakeUnitList(std::move(ices));
}

// Decides the group by list membership. Special ices are in m_allFruits and so report as Fruit;
// basic ices are in none of the three lists and give an empty string. The group is returned even
// when no sink is set.
std::string IngredientData::UnlockForAnalytics(const IDataUnit* unit) const {
    std::string group;
    // The cast turns away null as well as units of other catalogs.
    if (!dynamic_cast<const Unit*>(unit)) return group;
    if (content_detail::ListContains(m_allFruits, unit))
        group = "Fruit";
    else if (content_detail::ListContains(m_allDecorations, unit))
        group = "Canape";
    else if (content_detail::ListContains(m_queryStraws, unit))
        group = "Straw";
    if (!group.empty() && analytics.UnlockIngredient) analytics.UnlockIngredient(group);
    return group;
}

eng::Result<std::unique_ptr<IngredientData>> IngredientData::Parse(std::string_view file,
                                                                   std::string_view text) {
    return ContentReader::Read<std::unique_ptr<IngredientData>>(file, text, [](const JsonField& root) {
        root.ExpectObject({"units"});
        auto table = std::make_unique<IngredientData>();
        JsonField unitsField = root.At("units");
        for (const JsonField& f : content_detail::NonEmptyArray(unitsField)) {
            f.ExpectObject({"class", "alias", "aliasLegacy", "initialLock", "shopSpritePath", "floaters"});
            auto unit = std::make_unique<Unit>();
            unit->unitClass = f.At("class").Enum<Class>({{"Regular", Class::Regular},
                                                         {"Ice", Class::Ice},
                                                         {"Straw", Class::Straw},
                                                         {"Canape", Class::Canape}});
            content_detail::ReadLockFields(f, *unit);
            unit->shopSpritePath = f.At("shopSpritePath").NonEmptyString();
            for (const JsonField& t : f.At("floaters").Elements()) unit->floaters.push_back(ReadFloater(t));
            table->units.push_back(std::move(unit));
        }
        // Runs after the loop because it pairs units[i] with array entry i to point at the
        // offending one; skipping an entry above would shift that pairing.
        content_detail::ExpectUniqueAliases(unitsField, table->units);
        return table;
    });
}

eng::Result<std::unique_ptr<IngredientData>> IngredientData::LoadFromResources() {
    std::string file;
    eng::Result<std::string> text = ContentReader::LoadTableText(RESOURCE_PATH, &file);
    if (!text) return eng::Result<std::unique_ptr<IngredientData>>::Fail(text.ErrorMessage());
    return Parse(file, text.Value());
}
