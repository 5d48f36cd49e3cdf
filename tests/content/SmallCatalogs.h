#pragma once
// What the tests of the play screen's parts (the bar, the minigames) stand on: pictures that load
// at once, small catalogs around one cocktail, and a play screen on a null GL device at the
// reference size, built by the test and advanced by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/BalanceData.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "tests/content/ContentTestUtil.h"

namespace contenttest {

// Pictures that load at once: a 4 x 4 texture per path.
class InstantArtwork : public ArtworkLoader {
public:
    std::shared_ptr<Request> StartLoad(const std::string&) override { return nullptr; }
    UnitSprite LoadSprite(const std::string& path) override {
        std::vector<uint8_t> px(4 * 4 * 4, 255);
        return eng::Sprite::FromTexture(
            eng::Texture::Create(4, 4, eng::TextureFormat::RGBA8, px.data(), path));
    }
    void ReleaseSprite(const UnitSprite&) override {}
};

// The mojito (lime, kiwi, umbrella) and its catalogs: ice, lime and kiwi (locked), two straws
// (one locked), an umbrella canape (locked); three stickers (the cat locked); the given glasses
// (none when null) and balance table. The queries are made and filtered for the mojito.
inline void InstallSmallCatalogs(std::unique_ptr<BalanceData> balance,
                                 std::unique_ptr<GlassData> glasses = nullptr) {
    IngredientData::Install(ParseOrFail<IngredientData>(
        R"({"units": [)" + IngredientJson("ice_normal", "Ice") + "," + IngredientJson("lime", "Regular") +
        "," + IngredientJson("kiwi", "Regular", true) + "," + IngredientJson("straw_red", "Straw") + "," +
        IngredientJson("straw_blue", "Straw", true) + "," + IngredientJson("umbrella", "Canape", true) +
        "]}"));
    CocktailData::Install(
        ParseOrFail<CocktailData>(R"({"overrides": [], "units": [)" +
                                  CocktailJson("mojito", "Free", R"("lime", "kiwi", "umbrella")") + "]}"));
    GlassData::Install(glasses ? std::move(glasses) : std::make_unique<GlassData>());
    std::string stickers;
    for (auto [alias, locked] : {std::pair{"heart", false}, {"star", false}, {"cat", true}}) {
        if (!stickers.empty()) stickers += ",";
        stickers += std::string(R"({"class": "Regular", "alias": ")") + alias + R"(", "initialLock": )" +
                    (locked ? "true" : "false") + R"(, "resourceName": ")" + alias + R"("})";
    }
    StickerData::Install(ParseOrFail<StickerData>(R"({"units": [)" + stickers + "]}"));
    BalanceData::Install(std::move(balance));
    IngredientData::InitQueries();
    StickerData::InitQueries();
    const CocktailData::Unit& mojito = *CocktailData::Instance()->units[0];
    IngredientData::Instance()->FilterByCocktail(mojito);
    StickerData::Instance()->FilterByCocktail(mojito);
}

// A fresh engine whose play screen `build` makes, loaded and run for a first frame. The input
// left over from an earlier screen is cleared.
inline std::unique_ptr<eng::Engine> OpenPlayScreen(std::function<void(eng::Scene&)> build) {
    eng::Input::Get().Reset();
    auto engine = std::make_unique<eng::Engine>();
    auto& r = engine->GetSystem<eng::Renderer>();
    r.SetDevice(std::make_shared<eng::NullDevice>());
    r.SetDrawableSize(1080, 1920);
    engine->Scenes().Register(3, {"Play", std::move(build)});
    engine->Scenes().LoadScene(3);
    return engine;
}

}  // namespace contenttest
