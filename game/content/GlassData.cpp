#include "game/content/GlassData.h"

#include "game/content/ArtworkLoader.h"
#include "game/content/ContentReader.h"
#include "game/content/UnitReading.h"

const std::string& GlassData::Unit::ResourcePath() const {
    if (m_resourcePath.empty()) m_resourcePath = std::string(ART_FOLDER) + resourceName;
    return m_resourcePath;
}

GlassData::Unit* GlassData::FindByAlias(std::string_view alias) const {
    for (const auto& u : units)
        if (u->alias == alias) return u.get();
    return nullptr;
}

eng::Result<std::unique_ptr<GlassData>> GlassData::Parse(std::string_view file, std::string_view text) {
    return ContentReader::Read<std::unique_ptr<GlassData>>(file, text, [](const JsonField& root) {
        root.ExpectObject({"units"});
        auto table = std::make_unique<GlassData>();
        for (const JsonField& f : content_detail::NonEmptyArray(root.At("units"))) {
            f.ExpectObject({"alias", "aliasLegacy", "initialLock", "resourceName", "shopSpritePath"});
            auto unit = std::make_unique<Unit>();
            content_detail::ReadLockFields(f, *unit);
            unit->resourceName = f.At("resourceName").NonEmptyString();
            unit->shopSpritePath = f.At("shopSpritePath").NonEmptyString();
            table->units.push_back(std::move(unit));
        }
        content_detail::ExpectUniqueAliases(root.At("units"), table->units);
        return table;
    });
}

eng::Result<std::unique_ptr<GlassData>> GlassData::LoadFromResources() {
    std::string file;
    eng::Result<std::string> text = ContentReader::LoadTableText(RESOURCE_PATH, &file);
    if (!text) return eng::Result<std::unique_ptr<GlassData>>::Fail(text.ErrorMessage());
    return Parse(file, text.Value());
}

// ---- Artwork: only the selected glass's full-size picture is held ----

void GlassData::Unit::LoadSprite() {
    // Loading again over a held picture would orphan its texture; keep the one we have.
    if (gameSprite) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) gameSprite = loader->LoadSprite(ResourcePath());
}

void GlassData::Unit::UnloadSprite() {
    if (!gameSprite) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) loader->ReleaseSprite(gameSprite);
    gameSprite.reset();
}

void GlassData::SetResource(Unit* target) {
    if (target) target->LoadSprite();
    for (auto& unit : units)
        if (unit.get() != target) unit->UnloadSprite();
}
