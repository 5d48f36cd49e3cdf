// A bar card's lock look across activations, a card without check boxes, and the two-sided
// card's turn on a hand-advanced clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/bar/BarItem.h"
#include "game/bar/CardItem.h"

namespace {

// Drives bar cards and a two-sided card without a scene file, building nodes by hand and stepping
// the engine's clock with Frame. A bar card shows its lock through an animator flag and its check
// boxes; the flag waits while the card is hidden, and the boxes do not. The two-sided card turns
// over several frames, swaps its sprite half way and reports through callbacks. Nothing moves
// between frames, so each state can be checked at a known time.
class CardsTest : public ::testing::Test {
protected:
    BarItem* Bar(bool withBoxes) {
        eng::Node* n = engine.CreateNode("Bar Item");
        n->AddComponent<eng::RectTransform>();
        auto* item = n->AddComponent<BarItem>();
        item->animator = n->AddComponent<eng::Animator>();
        item->BindButton(n->AddComponent<eng::Button>());
        // The boxes are optional parts. Leaving both handles empty gives the kind of card that
        // must take the same calls without them.
        if (withBoxes) {
            item->checkBox = n->CreateChild("Check Box");
            item->checkBoxFilled = n->CreateChild("Check Box Filled");
        }
        return item;
    }
    std::shared_ptr<eng::Sprite> Sprite(const char* name) {
        // 4 by 4 pixels with 4 bytes each, 64 in all. The content does not matter, as the tests
        // compare sprites by identity.
        std::vector<uint8_t> px(4 * 4 * 4, 255);
        return eng::Sprite::FromTexture(
            eng::Texture::Create(4, 4, eng::TextureFormat::RGBA8, px.data(), name));
    }
    eng::Engine engine;
};

}  // namespace

TEST_F(CardsTest, TheLockLookFollowsOneFrameAfterAHiddenCardIsShown) {
    BarItem* card = Bar(true);
    eng::Animator* animator = card->animator.Get();
    card->SetIsLocked(false);
    engine.Frame(0.02f);
    EXPECT_FALSE(animator->GetBool(BarItem::ANIMATOR_FLAG_LOCKED));
    EXPECT_TRUE(card->checkBox.Get()->ActiveSelf());

    card->node().SetActive(false);
    card->SetIsLocked(true);
    // The box is switched at once even on a hidden card; just the animator flag is held back.
    EXPECT_FALSE(card->checkBox.Get()->ActiveSelf()) << "no empty box on a locked card";
    EXPECT_FALSE(animator->GetBool(BarItem::ANIMATOR_FLAG_LOCKED)) << "a hidden card's look waits";
    card->node().SetActive(true);
    EXPECT_FALSE(animator->GetBool(BarItem::ANIMATOR_FLAG_LOCKED));
    engine.Frame(0.02f);
    // Being shown does not set the flag by itself, as the check above proves. These two frames
    // give the deferred look its chance to be applied.
    engine.Frame(0.02f);
    EXPECT_TRUE(animator->GetBool(BarItem::ANIMATOR_FLAG_LOCKED)) << "the frame after it was shown";

    // A shown card takes the look at once.
    card->SetIsLocked(false);
    EXPECT_FALSE(animator->GetBool(BarItem::ANIMATOR_FLAG_LOCKED));
}

TEST_F(CardsTest, ACardWithoutCheckBoxesAcceptsEverythingAndReadsUnticked) {
    BarItem* card = Bar(false);
    int clicks = 0;
    card->OnClickCallback = [&] { ++clicks; };
    card->SetIsLocked(true);
    card->SetIsChecked(true);
    // Without a box there is nothing to show a tick, so the request is accepted and dropped. The
    // boxed card below reads true after the same call.
    EXPECT_FALSE(card->IsChecked());
    card->SetItemPrice(1250);
    card->SetTextShadowColor(eng::Color::White());  // no price text: nothing to colour
    card->button.Get()->Press();
    EXPECT_EQ(clicks, 1);
    card->SetIsActive(false);
    card->button.Get()->Press();
    EXPECT_EQ(clicks, 1) << "an inactive card takes no click";

    BarItem* boxed = Bar(true);
    boxed->SetIsChecked(true);
    EXPECT_TRUE(boxed->IsChecked());
}

TEST_F(CardsTest, AFlipTurnsOnceAndASecondFlipIsIgnored) {
    eng::Node* n = engine.CreateNode("Card");
    n->AddComponent<eng::RectTransform>();
    auto* base = n->AddComponent<eng::Image>();
    auto* card = n->AddComponent<CardItem>();
    card->faceSprite = Sprite("face");
    card->backSprite = Sprite("back");
    card->cardImage = n->CreateChild("Inner")->AddComponent<eng::Image>();
    // Sets a known starting side, so the first flip is a reveal.
    card->ShowBack();
    std::vector<std::string> heard;
    card->OnFlip = [&] { heard.push_back("flip"); };
    card->OnFlippedFace = [&] { heard.push_back("face"); };
    card->OnFlippedBack = [&] { heard.push_back("back"); };

    card->Flip();
    card->Flip();
    EXPECT_EQ(heard, std::vector<std::string>{"flip"});
    EXPECT_TRUE(card->IsRevealing());
    // The first Flip clears CanFlip, which is what makes the second one do nothing: a single
    // "flip" was heard.
    EXPECT_FALSE(card->CanFlip);
    // Timeline: squashed at the half, the face shows from there, and the turn ends at FLIP_TIME.
    struct Row {
        float advance;
        bool revealed;
        const char* sprite;
    };
    // Each advance is added to those before it: 0.1, 0.15 and 0.275 seconds. The sprite changes at
    // 0.15, and the last row stops one frame short of the end.
    const Row rows[] = {{0.1f, false, "back"}, {0.05f, true, "face"}, {0.125f, true, "face"}};
    for (const Row& row : rows) {
        // The small margin keeps float rounding in t from adding an extra frame, which would shift
        // the rows that follow.
        for (float t = 0; t < row.advance - 1e-5f; t += 0.025f) engine.Frame(0.025f);
        EXPECT_EQ(card->IsRevealed(), row.revealed) << row.advance;
        EXPECT_EQ(base->GetSprite(), row.revealed ? card->faceSprite : card->backSprite) << row.advance;
    }
    // The twelfth frame of 0.025 brings the turn to 0.3 seconds and ends it.
    engine.Frame(0.025f);
    EXPECT_EQ(heard, (std::vector<std::string>{"flip", "face"}));
    EXPECT_FALSE(card->IsRevealing());
    EXPECT_TRUE(card->cardImage.Get()->node().ActiveSelf());
    // The turn squeezes the card along x, so it has to be back at full width once it is over.
    EXPECT_FLOAT_EQ(n->LocalScale().x, 1);

    // The owner allows the next flip; a turn from face up is not "revealing".
    card->CanFlip = true;
    card->Flip();
    EXPECT_FALSE(card->IsRevealing());
    // Showing a side stops the turn and says nothing.
    for (int i = 0; i < 3; ++i) engine.Frame(0.025f);
    card->ShowFace();
    // Half a second is longer than a whole turn. One that was still running would finish here and
    // add "back" to the list.
    for (int i = 0; i < 20; ++i) engine.Frame(0.025f);
    EXPECT_EQ(heard, (std::vector<std::string>{"flip", "face", "flip"}));
    EXPECT_TRUE(card->IsRevealed());
    EXPECT_EQ(base->GetSprite(), card->faceSprite);
    EXPECT_FLOAT_EQ(n->LocalScale().x, 1);
}
