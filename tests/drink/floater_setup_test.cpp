// Dropping floaters: every floater of a template draws the template's one loaded picture, and
// the picture goes once the screen that dropped them and the floaters are gone.
#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "game/content/IngredientData.h"
#include "game/drink/Floater.h"
#include "game/drink/FloaterSetup.h"
#include "tests/platform/TempDir.h"

using namespace eng;

namespace {

// A 2x2 RGBA picture.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                              0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                              0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44,
                              0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x41, 0x08,
                              0x0c, 0x01, 0x45, 0xcc, 0x07, 0xf9, 0xca, 0x27, 0x19, 0xcf, 0x00, 0x00, 0x00,
                              0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(FloaterSetupTest, FloatersOfATemplateShareItsLoadedPicture) {
    testutil::TempDir dir;
    std::filesystem::create_directories(dir / "Art");
    testutil::WriteAll(dir / "Art/ice.png", std::string(reinterpret_cast<const char*>(kPng), sizeof kPng));
    Resources::SetRoot(dir.Path());
    Engine engine;
    engine.GetSystem<Renderer>().SetDevice(std::make_shared<NullDevice>());
    int live = Texture::LiveCount();

    IngredientData::Unit unit;
    unit.alias = "ice";
    IngredientData::FloaterTemplate tpl;
    tpl.sprite = "Art/ice.png";
    tpl.width = tpl.height = 2;
    tpl.collider = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    unit.floaters.push_back(tpl);

    Node* screen = engine.CreateNode("Floaters");
    auto* setup = screen->AddComponent<FloaterSetup>();
    engine.Frame(1.0f / 60);
    Floater* first = setup->CreateFloater(unit);
    // The file may change or go: later floaters do not read it.
    testutil::WriteAll(dir / "Art/ice.png", "not a picture any more");
    Floater* second = setup->CreateFloater(unit);
    ASSERT_TRUE(first && second);
    auto* a = first->GetComponent<SpriteRenderer>();
    auto* b = second->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(a && b && a->GetSprite());
    EXPECT_EQ(a->GetSprite(), b->GetSprite());
    EXPECT_EQ(unit.floaters[0].loadedSprite, a->GetSprite());
    EXPECT_EQ(Texture::LiveCount(), live + 1);

    // The floaters outlive the setup for a moment (the screen fades out): they still draw.
    std::shared_ptr<Sprite> held = a->GetSprite();
    screen->SetParent(nullptr);
    first->node().SetParent(nullptr, true);
    second->node().SetParent(nullptr, true);
    engine.DestroyImmediate(screen);
    EXPECT_FALSE(unit.floaters[0].loadedSprite) << "the template lets go with the screen";
    EXPECT_TRUE(held->Drawable());
    engine.DestroyImmediate(&first->node());
    engine.DestroyImmediate(&second->node());
    held.reset();
    EXPECT_EQ(Texture::LiveCount(), live) << "the last floater freed the picture";
    Resources::SetRoot("");
}

}  // namespace
