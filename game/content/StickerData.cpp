/*
 * Reads the sticker table, keeps the lists of stickers on offer and manages the loading and
 * release of their pictures. Parse fills units, BuildQueries derives the lists, and
 * FilterByCocktail picks the regular stickers for a cocktail, drops the pictures that fell out and
 * loads those needed. BuildQueries has to run first, or there is nothing to pick from.
 * FreeResources lets the pictures go but keeps the lists, so a later FilterByCocktail can load
 * them again.
 */
#include "game/content/StickerData.h"

#include <algorithm>
#include <random>
#include <utility>

#include "engine/core/Log.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/ContentReader.h"
#include "game/content/UnitReading.h"

// The path is cached at the first call; a resourceName changed after that has no effect on it.
const std::string& StickerData::Unit::ResourcePath() const {
    if (m_resourcePath.empty()) m_resourcePath = std::string(ART_FOLDER) + resourceName;
    return m_resourcePath;
}

// Without a loader, or when the loader returns null, sprite stays null and the next call tries
// again.
void StickerData::Unit::LoadSprite() {
    if (sprite) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) sprite = loader->LoadSprite(ResourcePath());
}

void StickerData::Unit::UnloadSprite() {
    if (!sprite) return;
    // The loader needs the handle to free the texture, so the release precedes the reset. The
    // handle is dropped even when no loader is installed.
    if (ArtworkLoader* loader = ArtworkLoader::Current()) loader->ReleaseSprite(sprite);
    sprite.reset();
}

StickerData::Unit* StickerData::FindByAlias(std::string_view alias) const {
    for (const auto& u : units)
        if (u->alias == alias) return u.get();
    return nullptr;
}

const char* StickerData::ClassName(Class c) {
    switch (c) {
        case Class::Undefined:
            return "Undefined";
        case Class::Regular:
            return "Regular";
        case Class::Golden:
            return "Golden";
    }
    return "?";
}

void StickerData::InitQueries() {
    StickerData* data = Instance();
    if (!data) {
        eng::Log::Error("CONTENT: sticker queries not built, the sticker table is not loaded");
        return;
    }
    data->BuildQueries();
}

void StickerData::BuildQueries() {
    std::vector<Unit*> golden, regular;
    for (const auto& u : units) {
        if (u->unitClass == Class::Golden && !u->IsLocked()) golden.push_back(u.get());
        if (u->unitClass == Class::Regular) regular.push_back(u.get());
    }
    m_queryGolden = content_detail::MakeUnitList(std::move(golden));
    m_allRegular = content_detail::MakeUnitList(std::move(regular));
}

void StickerData::FilterByCocktail(const CocktailData::Unit& cocktail, eng::RandomStream& random) {
    std::vector<Unit*> offered;
    if (cocktail.initialClass == CocktailData::Class::AdLock) {
        offered = *m_allRegular;
    } else {
        // A uniform key per sticker, sorted: a fair shuffle that keeps the draw count fixed.
        std::uniform_real_distribution<float> key(0.0f, 1.0f);
        std::vector<std::pair<float, Unit*>> keyed;
        for (Unit* u : *m_allRegular) keyed.emplace_back(key(random.Generator()), u);
        // Keys alone are compared, and the stable sort leaves equal keys in catalog order, so the
        // same random values give the same offer. With 30 stickers 30 keys are drawn and the 10
        // lowest win; with fewer than 10 the whole list is offered.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < keyed.size() && i < OFFERED_REGULAR; ++i) offered.push_back(keyed[i].second);
    }
    // Keeps the old list alive past the swap, since m_queryRegular may have been its last owner
    // and the loop below still walks it.
    UnitList previous = std::exchange(m_queryRegular, content_detail::MakeUnitList(std::move(offered)));
    // Choosing again without leaving the play screen must not leave the old offer's pictures loaded.
    for (Unit* u : *previous)
        if (!content_detail::ListContains(m_queryRegular, u) &&
            !content_detail::ListContains(m_queryGolden, u))
            u->UnloadSprite();
    // LoadSprite returns at once for stickers still loaded from the previous offer, so those are
    // not loaded twice.
    for (Unit* u : *m_queryRegular) u->LoadSprite();
    for (Unit* u : *m_queryGolden) u->LoadSprite();
}

void StickerData::UnlockGolden() {
    bool any = false;
    for (const auto& u : units)
        if (u->unitClass == Class::Golden && u->IsLocked()) {
            u->SetIsLocked(false);
            any = true;
        }
    if (!any) return;
    // No golden sticker is locked at this point, so the list is rebuilt without a lock test, in
    // catalog order. Pictures of the new ones are left to the next FilterByCocktail.
    std::vector<Unit*> golden;
    for (const auto& u : units)
        if (u->unitClass == Class::Golden) golden.push_back(u.get());
    m_queryGolden = content_detail::MakeUnitList(std::move(golden));
}

void StickerData::FreeResources() {
    for (Unit* u : *m_queryRegular) u->UnloadSprite();
    for (Unit* u : *m_queryGolden) u->UnloadSprite();
}

eng::Result<std::unique_ptr<StickerData>> StickerData::Parse(std::string_view file, std::string_view text) {
    return ContentReader::Read<std::unique_ptr<StickerData>>(file, text, [](const JsonField& root) {
        root.ExpectObject({"units"});
        auto table = std::make_unique<StickerData>();
        JsonField unitsField = root.At("units");
        for (const JsonField& f : content_detail::NonEmptyArray(unitsField)) {
            f.ExpectObject({"class", "alias", "aliasLegacy", "initialLock", "resourceName"});
            auto unit = std::make_unique<Unit>();
            unit->unitClass =
                f.At("class").Enum<Class>({{"Regular", Class::Regular}, {"Golden", Class::Golden}});
            content_detail::ReadLockFields(f, *unit);
            unit->resourceName = f.At("resourceName").NonEmptyString();
            table->units.push_back(std::move(unit));
        }
        content_detail::ExpectUniqueAliases(unitsField, table->units);
        return table;
    });
}

eng::Result<std::unique_ptr<StickerData>> StickerData::LoadFromResources() {
    std::string file;
    eng::Result<std::string> text = ContentReader::LoadTableText(RESOURCE_PATH, &file);
    if (!text) return eng::Result<std::unique_ptr<StickerData>>::Fail(text.ErrorMessage());
    return Parse(file, text.Value());
}
