/*
 * Builds the glass catalog from JSON and manages the full-size pictures. Parse validates every
 * unit, including the optional cavity outline, before the table is handed out, and a mismatch
 * anywhere yields a failure instead of a partial table. SetResource drives the units' own load and
 * release calls so that the selected glass keeps its picture.
 */
#include "game/content/GlassData.h"

#include <string>

#include "game/content/ArtworkLoader.h"
#include "game/content/ContentReader.h"
#include "game/content/UnitReading.h"

const std::string& GlassData::Unit::ResourcePath() const {
    // An empty cache means not built yet; a later change to resourceName is not picked up.
    if (m_resourcePath.empty()) m_resourcePath = std::string(ART_FOLDER) + resourceName;
    return m_resourcePath;
}

GlassData::Unit* GlassData::FindByAlias(std::string_view alias) const {
    for (const auto& u : units)
        if (u->alias == alias) return u.get();
    return nullptr;
}

namespace {

// The walls are built down one side and up the other, so each side must fall or rise steadily: a
// side that folds back would hold the drink in a pocket the walls cannot follow.
std::vector<eng::Vec2> ReadCavity(const JsonField& f) {
    std::vector<eng::Vec2> points;
    for (const JsonField& v : f.Elements()) {
        if (v.Size() != 2) v.Fail("expected [x, y]");
        eng::Vec2 p{v.At(0).Float(), v.At(1).Float()};
        if (p.x < 0 || p.x > 1 || p.y < 0 || p.y > 1) v.Fail("outside the picture (0..1)");
        points.push_back(p);
    }
    if (points.size() < 3 || points.size() > GlassData::MAX_CAVITY_POINTS)
        f.Fail("needs 3 to " + std::to_string(GlassData::MAX_CAVITY_POINTS) + " points, has " +
               std::to_string(points.size()));
    // The strict comparison keeps the first of several equally low points. With heights 0.9, 0.1,
    // 0.1, 0.9 the lowest is index 1, and index 2 already belongs to the rising side.
    size_t lowest = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].y < points[lowest].y) lowest = i;
    for (size_t i = 1; i < points.size(); ++i) {
        bool goesDown = i <= lowest;
        // Equal heights pass on both sides, so flat stretches are allowed; only a step in the
        // wrong direction fails, reported at the point that makes it.
        if (goesDown ? points[i].y > points[i - 1].y : points[i].y < points[i - 1].y)
            f.At(i).Fail("must run down from the left rim to the bottom and up to the right rim");
    }
    // Rims at the same x are refused too.
    if (!(points.front().x < points.back().x)) f.Fail("the left rim must lie left of the right rim");
    return points;
}

}  // namespace

eng::Result<std::unique_ptr<GlassData>> GlassData::Parse(std::string_view file, std::string_view text) {
    return ContentReader::Read<std::unique_ptr<GlassData>>(file, text, [](const JsonField& root) {
        root.ExpectObject({"units"});
        auto table = std::make_unique<GlassData>();
        for (const JsonField& f : content_detail::NonEmptyArray(root.At("units"))) {
            f.ExpectObject(
                {"alias", "aliasLegacy", "initialLock", "resourceName", "shopSpritePath", "cavity"});
            auto unit = std::make_unique<Unit>();
            content_detail::ReadLockFields(f, *unit);
            unit->resourceName = f.At("resourceName").NonEmptyString();
            unit->shopSpritePath = f.At("shopSpritePath").NonEmptyString();
            // An absent cavity leaves the outline empty, but one given as null fails because it is
            // not an array.
            if (auto cavity = f.Find("cavity")) unit->cavity = ReadCavity(*cavity);
            table->units.push_back(std::move(unit));
        }
        // Needs the finished list, since an alias can only be compared once the other units are
        // read.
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
    // Without a current loader the picture stays null, and a later call tries again.
    if (ArtworkLoader* loader = ArtworkLoader::Current()) gameSprite = loader->LoadSprite(ResourcePath());
}

void GlassData::Unit::UnloadSprite() {
    if (!gameSprite) return;
    if (ArtworkLoader* loader = ArtworkLoader::Current()) loader->ReleaseSprite(gameSprite);
    // Our reference is dropped even when no loader is there to release the picture.
    gameSprite.reset();
}

void GlassData::SetResource(Unit* target) {
    // The new picture is loaded before the old one is released, so both are held for a moment. A
    // null target matches no unit, so every picture goes.
    if (target) target->LoadSprite();
    for (auto& unit : units)
        if (unit.get() != target) unit->UnloadSprite();
}
