/*
 * Builds the cocktail table from JSON, tracks which cocktails are unlocked and keeps pictures only
 * around the one on show. LoadFromResources parses first and then lets ResolveOverrides swap in
 * replacement units; this has to happen before others hold unit pointers, since a swap drops the
 * table's old unit. PrepareUnitResources drives the pictures through three unit methods that share
 * the sprite and spriteRequest fields.
 */
#include "game/content/CocktailData.h"

#include <algorithm>
#include <limits>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "game/content/ContentReader.h"
#include "game/content/UnitReading.h"

namespace {

// Also reads the newUnit of an override, so an override has to spell out a complete unit and not
// just the fields that change.
std::unique_ptr<CocktailData::Unit> ReadUnit(const JsonField& f) {
    using C = CocktailData::Class;
    f.ExpectObject({"resourceName", "labelIndex", "labelSprite", "liquidTexture", "liquidTextureShaken",
                    "initialClass", "freeIngredients"});
    auto unit = std::make_unique<CocktailData::Unit>();
    unit->resourceName = f.At("resourceName").NonEmptyString();
    unit->labelIndex = f.At("labelIndex").Int();
    unit->labelSprite = f.At("labelSprite").NonEmptyString();
    unit->liquidTexture = f.At("liquidTexture").NonEmptyString();
    unit->liquidTextureShaken = f.At("liquidTextureShaken").NonEmptyString();
    // Undefined only marks a class not computed yet; a table never authors it.
    unit->initialClass =
        f.At("initialClass")
            .Enum<C>(
                {{"Free", C::Free}, {"AdLock", C::AdLock}, {"BuyLock", C::BuyLock}, {"Hidden", C::Hidden}});
    unit->freeIngredients = f.At("freeIngredients").Strings();
    return unit;
}

}  // namespace

// The class is worked out once and cached in m_class. A unit that starts Free does not consult the
// store; for the others a missing key reads as 1, still locked, and another value, such as the 0
// written by SetFree, turns an AdLock unit Free.
CocktailData::Class CocktailData::Unit::GetClass() const {
    if (m_class != Class::Undefined) return m_class;
    m_class = initialClass;
    if (m_class == Class::Free) return m_class;
    std::string key = m_owner ? m_owner->GetPrefsName(*this) : std::string(LOCK_PREFIX) + "-1";
    if (eng::Store::Current().GetInt(key, 1) != 1) m_class = Class::Free;
    return m_class;
}

// The store and the cache are both updated before the signal, so a listener calling GetClass
// already gets Free.
void CocktailData::Unit::SetFree() {
    std::string key = m_owner ? m_owner->GetPrefsName(*this) : std::string(LOCK_PREFIX) + "-1";
    eng::Store::Current().SetInt(key, 0);
    m_class = Class::Free;
    OnSetFree.Emit();
}

const std::string& CocktailData::Unit::ResourcePath() const {
    if (m_resourcePath.empty()) m_resourcePath = std::string(ART_FOLDER) + resourceName;
    return m_resourcePath;
}

int CocktailData::IndexOf(const Unit& unit) const {
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i].get() == &unit) return int(i);
    return -1;
}

// The key uses the position, so inserting or reordering units would attach stored unlocks to
// different cocktails.
std::string CocktailData::GetPrefsName(const Unit& unit) const {
    return std::string(LOCK_PREFIX) + std::to_string(IndexOf(unit));
}

CocktailData::Unit* CocktailData::At(int index) const {
    if (index < 0 || size_t(index) >= units.size()) return nullptr;
    return units[size_t(index)].get();
}

CocktailData::Unit* CocktailData::FindByResourceName(std::string_view resourceName) const {
    for (const auto& u : units)
        if (u->resourceName == resourceName) return u.get();
    return nullptr;
}

// A replacement takes the slot of the unit it is like, so the index and the lock key stay the
// same. When several overrides match one slot, the last wins. Moving newUnit out leaves it null,
// which makes a second call skip that override.
void CocktailData::ResolveOverrides(const std::function<bool(NewPlayerFeatures::FeatureDate)>& applies) {
    for (UnitOverride& o : overrides) {
        if (!o.newUnit || !applies(o.overrideFromDate)) continue;
        auto like =
            std::find_if(units.begin(), units.end(), [&](const auto& u) { return u->IsLike(*o.newUnit); });
        if (like == units.end()) continue;
        *like = std::move(o.newUnit);
        // Parse adopted only the units of the main list, not those inside overrides.
        Adopt(**like);
    }
}

// The limits are further counts the index must fit. With 12 units and limits 10 and 8 the range is
// 0..7, so a stored 9 becomes 7 and a stored -3 becomes 0; the store itself keeps the old value.
std::optional<int> CocktailData::StoredCocktailIndex(std::initializer_list<size_t> limits) const {
    size_t count = units.size();
    for (size_t l : limits) count = std::min(count, l);
    int stored = eng::Store::Current().GetInt(LAST_SELECTED_COCKTAIL, 0);
    // Has to come before count - 1, which would wrap around for an unsigned zero.
    if (count == 0) {
        eng::Log::Error("COCKTAILS: no cocktail can be shown for stored index {}", stored);
        return std::nullopt;
    }
    int last = int(std::min<size_t>(count - 1, size_t(std::numeric_limits<int>::max())));
    if (stored < 0 || stored > last) {
        int clamped = std::clamp(stored, 0, last);
        eng::Log::Warning("COCKTAILS: stored \"{}\" {} is out of range 0..{}; using {}",
                          LAST_SELECTED_COCKTAIL, stored, last, clamped);
        return clamped;
    }
    return stored;
}

const char* CocktailData::ClassName(Class c) {
    switch (c) {
        case Class::Undefined:
            return "Undefined";
        case Class::Free:
            return "Free";
        case Class::AdLock:
            return "AdLock";
        case Class::BuyLock:
            return "BuyLock";
        case Class::Hidden:
            return "Hidden";
    }
    return "?";
}

// Overrides are only collected here, so applying them, which depends on the player, is left to
// ResolveOverrides.
eng::Result<std::unique_ptr<CocktailData>> CocktailData::Parse(std::string_view file, std::string_view text) {
    return ContentReader::Read<std::unique_ptr<CocktailData>>(file, text, [](const JsonField& root) {
        root.ExpectObject({"units", "overrides"});
        auto table = std::make_unique<CocktailData>();
        JsonField unitsField = root.At("units");
        for (const JsonField& f : content_detail::NonEmptyArray(unitsField)) {
            table->units.push_back(ReadUnit(f));
            table->Adopt(*table->units.back());
        }
        // The resourceName is what overrides match by, so a second unit with one would never be reached.
        for (size_t i = 0; i < table->units.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (table->units[i]->resourceName == table->units[j]->resourceName)
                    unitsField.At(i)
                        .At("resourceName")
                        .Fail("\"" + table->units[i]->resourceName + "\" is used twice");
        using D = NewPlayerFeatures::FeatureDate;
        for (const JsonField& f : root.At("overrides").Elements()) {
            f.ExpectObject({"overrideFromDate", "newUnit"});
            UnitOverride o;
            o.overrideFromDate =
                f.At("overrideFromDate")
                    .Enum<D>({{"_Release_Day", D::_Release_Day}, {"_23_Jan_2019", D::_23_Jan_2019}});
            o.newUnit = ReadUnit(f.At("newUnit"));
            table->overrides.push_back(std::move(o));
        }
        return table;
    });
}

eng::Result<std::unique_ptr<CocktailData>> CocktailData::LoadFromResources() {
    std::string file;
    eng::Result<std::string> text = ContentReader::LoadTableText(RESOURCE_PATH, &file);
    if (!text) return eng::Result<std::unique_ptr<CocktailData>>::Fail(text.ErrorMessage());
    auto table = Parse(file, text.Value());
    if (table) table.Value()->ResolveOverrides(&NewPlayerFeatures::WasPlayerFirstLaunchLaterThan);
    return table;
}

// ---- Artwork: a window of three pictures around the cocktail on show ----

void CocktailData::Unit::ValidateSprite() {
    if (sprite) return;
    ArtworkLoader* loader = ArtworkLoader::Current();
    // A finished preload is taken over without loading again. If it failed, sprite stays null and,
    // with the request cleared below, the next call loads afresh.
    if (spriteRequest && spriteRequest->IsDone()) {
        sprite = spriteRequest->Asset();
    } else {
        // Not waited for: a background load still pending is dropped, and its picture freed when
        // it lands, so it cannot leak.
        if (spriteRequest) spriteRequest->Abandon();
        if (loader) sprite = loader->LoadSprite(ResourcePath());
    }
    spriteRequest.reset();
}

void CocktailData::Unit::LoadSprite() {
    if (sprite || spriteRequest) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) spriteRequest = loader->StartLoad(ResourcePath());
}

// A load still under way is left alone: its request stays, so LoadSprite will not start a second
// one, and a later call frees the picture once it has landed.
void CocktailData::Unit::UnloadSprite() {
    ArtworkLoader* loader = ArtworkLoader::Current();
    if (sprite && !spriteRequest) {
        if (loader) loader->ReleaseSprite(sprite);
    } else if (!sprite && spriteRequest && spriteRequest->IsDone()) {
        if (loader) loader->ReleaseSprite(spriteRequest->Asset());
    } else {
        return;  // nothing held, or a load still under way
    }
    sprite.reset();
    spriteRequest.reset();
}

// With 8 units and index 3, unit 3 is made ready at once, 2 and 4 load in the background, and 0, 1
// and 5 to 7 are unloaded. The ends do not wrap: index 0 has only a right neighbour.
void CocktailData::PrepareUnitResources(int index) {
    Unit* shown = At(index);
    if (!shown) {
        eng::Log::Error("RES: no cocktail at index {}", index);
        return;
    }
    shown->ValidateSprite();
    int count = int(units.size());
    if (index > 0) {
        units[size_t(index - 1)]->LoadSprite();
        for (int i = index - 2; i >= 0; --i) units[size_t(i)]->UnloadSprite();
    }
    if (index < count - 1) {
        units[size_t(index) + 1]->LoadSprite();
        for (int i = index + 2; i < count; ++i) units[size_t(i)]->UnloadSprite();
    }
}

void CocktailData::UnloadUnitResources() {
    eng::Log::Info("RES: Unload All");
    for (auto& unit : units) unit->UnloadSprite();
}
