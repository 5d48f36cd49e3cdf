// The artwork window of the cocktail carousel, the single held glass, and the loader's contract,
// checked with a loader whose background loads land only when the test says so.
#include <gtest/gtest.h>

#include <map>

#include "ContentTestUtil.h"
#include "game/content/ArtworkLoader.h"
#include "game/content/CocktailData.h"
#include "game/content/GlassData.h"

using contenttest::CocktailJson;
using contenttest::ParseOrFail;

namespace {
// Pictures are stand-ins never drawn: only their identity and count matter.
UnitSprite FakePicture() {
    auto owner = std::make_shared<int>(0);
    return UnitSprite(owner, reinterpret_cast<eng::Sprite*>(owner.get()));
}

class WindowLoader : public ArtworkLoader {
public:
    struct Pending : Request {
        WindowLoader* loader;
        std::string path;
        bool done = false, abandoned = false;
        UnitSprite picture;
        bool IsDone() override { return done; }
        UnitSprite Asset() override { return picture; }
        void Abandon() override {
            abandoned = true;
            if (done) loader->ReleaseSprite(picture);
        }
        void Land() {  // the decode finished
            done = true;
            picture = FakePicture();
            ++loader->live;
            if (abandoned) loader->ReleaseSprite(picture);
        }
    };

    WindowLoader() : previous_(ArtworkLoader::SetCurrent(this)) {}
    ~WindowLoader() override { ArtworkLoader::SetCurrent(previous_); }

    UnitSprite LoadSprite(const std::string& path) override {
        ++syncLoads[path];
        ++live;
        return FakePicture();
    }
    void ReleaseSprite(const UnitSprite& sprite) override {
        ASSERT_TRUE(sprite);
        --live;
        ++releases;
    }
    std::shared_ptr<Request> StartLoad(const std::string& path) override {
        auto r = std::make_shared<Pending>();
        r->loader = this;
        r->path = path;
        pending[path] = r;
        return r;
    }
    void LandAll() {
        for (auto& [path, r] : pending)
            if (!r->done) r->Land();
    }

    std::map<std::string, int> syncLoads;
    std::map<std::string, std::shared_ptr<Pending>> pending;
    int live = 0, releases = 0;

private:
    ArtworkLoader* previous_;
};

std::unique_ptr<CocktailData> FiveCocktails() {
    std::string units;
    for (int i = 0; i < 5; ++i) units += (i ? "," : "") + CocktailJson("c" + std::to_string(i), "Free");
    return ParseOrFail<CocktailData>(R"({"units": [)" + units + R"(], "overrides": []})");
}

// What each unit holds: 'S' a picture, 'R' a background request, '-' nothing.
std::string Holdings(const CocktailData& data) {
    std::string out;
    for (auto& u : data.units) out += u->sprite ? 'S' : u->spriteRequest ? 'R' : '-';
    return out;
}
}  // namespace

TEST(ArtworkTest, TheCarouselKeepsAWindowOfThree) {
    WindowLoader loader;
    auto data = FiveCocktails();
    struct Row {
        int index;
        bool landBefore;  // the background loads finished before the move
        const char* holdings;
        int live;
    };
    const Row rows[] = {
        {0, false, "SR---", 1},  // shown + the next one requested; nothing before 0 touched
        {1, true, "SSR--", 2},   // the landed neighbour is taken, not loaded again
        {4, true, "---RS", 1},   // far jump: 0..2 released (2 had landed), 3 requested
        {3, false, "--RSS", 2},  // 3 was still pending: loaded now, its request abandoned
    };
    for (const Row& row : rows) {
        if (row.landBefore) loader.LandAll();
        data->PrepareUnitResources(row.index);
        EXPECT_EQ(Holdings(*data), row.holdings) << "at index " << row.index;
        EXPECT_EQ(loader.live, row.live) << "at index " << row.index;
    }
    EXPECT_EQ(loader.syncLoads["Art/Cocktails/c1"], 0) << "a finished background load is used as it is";
    EXPECT_EQ(loader.syncLoads["Art/Cocktails/c3"], 1);

    // The abandoned request for c3 lands later: its picture is freed at once, not leaked.
    int releasesBefore = loader.releases;
    loader.LandAll();
    EXPECT_EQ(loader.releases, releasesBefore + 1);
    EXPECT_EQ(loader.live, 3) << "c3, c4 and the landed request for c2";
    data->UnloadUnitResources();
    EXPECT_EQ(Holdings(*data), "-----");
    EXPECT_EQ(loader.live, 0);
}

TEST(ArtworkTest, UnloadingLeavesAPendingLoadAlone) {
    WindowLoader loader;
    auto data = FiveCocktails();
    data->units[2]->LoadSprite();
    data->units[2]->UnloadSprite();
    EXPECT_EQ(Holdings(*data), "--R--");
    EXPECT_EQ(loader.releases, 0);
    loader.LandAll();
    data->units[2]->UnloadSprite();
    EXPECT_EQ(Holdings(*data), "-----");
    EXPECT_EQ(loader.live, 0);
}

TEST(ArtworkTest, OnlyTheSelectedGlassIsHeldAndItIsNotLoadedTwice) {
    WindowLoader loader;
    auto glasses = ParseOrFail<GlassData>(R"({"units": [
        {"alias": "tall", "initialLock": false, "resourceName": "tall", "shopSpritePath": "Art/Glasses/tall_card.png"},
        {"alias": "wide", "initialLock": false, "resourceName": "wide", "shopSpritePath": "Art/Glasses/wide_card.png"}]})");
    GlassData::Unit& tall = *glasses->units[0];
    GlassData::Unit& wide = *glasses->units[1];
    glasses->SetResource(&tall);
    glasses->SetResource(&tall);
    EXPECT_EQ(loader.syncLoads["Art/Glasses/tall"], 1) << "a held picture is kept, not loaded over";
    EXPECT_EQ(loader.releases, 0);
    glasses->SetResource(&wide);
    EXPECT_FALSE(tall.gameSprite);
    EXPECT_TRUE(wide.gameSprite);
    glasses->FreeResources();
    EXPECT_EQ(loader.live, 0);
}

TEST(ArtworkTest, WithoutALoaderPicturesStayAbsent) {
    auto data = FiveCocktails();
    data->PrepareUnitResources(2);
    EXPECT_EQ(Holdings(*data), "-----");
    data->PrepareUnitResources(9);  // out of range: logged, nothing touched
}
