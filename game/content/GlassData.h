#pragma once
// The glass catalog: every glass the bar offers, in bar order.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "game/content/ContentSingleton.h"
#include "game/content/IDataUnit.h"

class JsonField;

class GlassData : public ContentSingleton<GlassData> {
public:
    static constexpr const char* RESOURCE_PATH = "Data/GlassData";
    static constexpr const char* ART_FOLDER = "Art/Glasses/";
    // Most points a glass's cavity outline may have.
    static constexpr size_t MAX_CAVITY_POINTS = 32;

    class Unit : public LockableDataUnit {
    public:
        // Resource path of the small picture on the bar card.
        std::string shopSpritePath;
        // The bar-card picture once loaded; this is the unit's MainSprite.
        UnitSprite shopSprite;
        // The full-size glass picture while loaded.
        UnitSprite gameSprite;
        // File name of the full-size picture inside ART_FOLDER (no extension).
        std::string resourceName;
        // The inside of the glass, which holds the drink: its outline in the full-size picture's
        // normalized coordinates (x 0 at the left, 1 at the right; y 0 at the bottom, 1 at the top),
        // from the left rim down to the bottom and up to the right rim. Empty when the table gives
        // none; the play screen then keeps the walls it has.
        std::vector<eng::Vec2> cavity;

        UnitSprite MainSprite() const override { return shopSprite; }
        // ART_FOLDER + resourceName, built on first use.
        const std::string& ResourcePath() const;
        // Loads the full-size picture and waits; a picture already held is kept, not loaded twice.
        void LoadSprite();
        // Releases the full-size picture.
        void UnloadSprite();

    private:
        mutable std::string m_resourcePath;
    };

    // The glasses in bar order; owned here for the whole run.
    std::vector<std::unique_ptr<Unit>> units;

    // Loads the target's picture (when given) and releases every other glass's.
    void SetResource(Unit* target);
    // Releases every glass picture.
    void FreeResources() { SetResource(nullptr); }

    // The first glass with this alias, or null.
    Unit* FindByAlias(std::string_view alias) const;

    // Reads a table from JSON text; `file` names it in messages.
    static eng::Result<std::unique_ptr<GlassData>> Parse(std::string_view file, std::string_view text);
    // Reads RESOURCE_PATH.
    static eng::Result<std::unique_ptr<GlassData>> LoadFromResources();
};
