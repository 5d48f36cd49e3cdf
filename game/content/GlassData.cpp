#include "game/content/GlassData.h"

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
