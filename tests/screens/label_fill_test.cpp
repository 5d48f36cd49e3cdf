// LabelFill: the mask, the mirrored copy and the fill over time.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/ui/UI.h"
#include "game/screens/LabelFill.h"
#include "tests/layout/CanvasTestBase.h"

using namespace eng;

namespace {

class LabelFillBase : public testutil::CanvasTestBase {};

class LabelFillTest : public LabelFillBase {
protected:
    // Builds a new canvas with a centred label on it and returns before any frame has run, so a
    // test can check the state before the mask exists. The default size is the source of the 400
    // and 100 in the expected positions.
    LabelFill* MakeLabel(LabelFill::FillDirection dir, Vec2 size = {400, 100}) {
        Node* canvas = MakeCanvas({1080, 1920});
        Node* n = canvas->CreateChild("Label");
        n->AddComponent<RectTransform>()->SetSizeDelta(size);
        // Four bytes for each of the 8 x 8 pixels, 256 in all, as RGBA8 needs.
        std::vector<uint8_t> px(8 * 8 * 4, 200);
        n->AddComponent<Image>(
            Sprite::FromTexture(Texture::Create(8, 8, TextureFormat::RGBA8, px.data(), "label")));
        auto* lf = n->AddComponent<LabelFill>();
        lf->fillDirection = dir;
        return lf;
    }
};

TEST_F(LabelFillTest, BuildsTheMaskAndTheMirroredCopyOnItsFirstFrame) {
    auto* lf = MakeLabel(LabelFill::FillDirection::LeftToRight);
    // Adding the component is enough to turn the picture into an empty filled image; the inverse
    // image is null until a frame has run.
    EXPECT_EQ(lf->ThisImage()->GetType(), Image::Type::Filled);
    EXPECT_FLOAT_EQ(lf->ThisImage()->FillAmount(), 0);
    EXPECT_EQ(lf->InverseImage(), nullptr);
    Frame();
    Node* mask = lf->node().Find("Auto_Mask");
    ASSERT_TRUE(mask);
    Node* inv = lf->node().Find("Auto_Mask/Auto_Inverse");
    ASSERT_TRUE(inv);
    EXPECT_EQ(lf->InverseImage(), inv->GetComponent<Image>());
    EXPECT_EQ(lf->InverseImage()->GetSprite(), lf->ThisImage()->GetSprite());
    EXPECT_EQ(mask->GetComponent<Image>()->GetSprite(), nullptr);
    ASSERT_TRUE(mask->GetComponent<Mask>());
    EXPECT_FALSE(mask->GetComponent<Mask>()->showMaskGraphic);
    // A LabelFill on the mask would go on to build a mask of its own.
    EXPECT_EQ(mask->GetComponent<LabelFill>(), nullptr);
    // Anchors at opposite corners stretch the mask over the label, hence the label's own size.
    auto* mrt = mask->GetComponent<RectTransform>();
    EXPECT_EQ(mrt->AnchorMin(), (Vec2{0, 0}));
    EXPECT_EQ(mrt->AnchorMax(), (Vec2{1, 1}));
    EXPECT_EQ(mrt->Size(), (Vec2{400, 100}));
    EXPECT_EQ(inv->GetComponent<RectTransform>()->Size(), (Vec2{400, 100}));
    EXPECT_EQ(inv->LocalScale(), (Vec2{-1, 1}));  // turned about y: mirrored left to right
    // At 0 the mirrored copy lies one width out on the side the fill starts from.
    EXPECT_FLOAT_EQ(inv->GetComponent<RectTransform>()->AnchoredPosition().x, -400);
    // The two fill amounts add up to 1, so an empty picture goes with a full copy.
    EXPECT_FLOAT_EQ(lf->InverseImage()->FillAmount(), 1);
    Frame();
    EXPECT_EQ(lf->node().ChildCount(), 1u);  // made once
}

// For each direction the picture and its copy share a fill method but start from opposite origins.
// The copy moves along the fill axis by (2v - 1) times the size, with the sign turned for
// TopToBottom and RightToLeft. LeftToRight at 0.25 gives (0.5 - 1) * 400 = -200, and TopToBottom
// gives +0.5 * 100 = 50.
TEST_F(LabelFillTest, DirectionTable) {
    struct Case {
        LabelFill::FillDirection dir;
        Image::FillMethod method;
        int pictureOrigin, inverseOrigin;
        Vec2 mirror;
        Vec2 positionAtQuarter;  // the inverse's position at v = 0.25 (factor +-0.5 of 400 x 100)
    };
    const Case cases[] = {
        {LabelFill::FillDirection::TopToBottom, Image::FillMethod::Vertical, 1, 0, {1, -1}, {0, 50}},
        {LabelFill::FillDirection::BottomToTop, Image::FillMethod::Vertical, 0, 1, {1, -1}, {0, -50}},
        {LabelFill::FillDirection::RightToLeft, Image::FillMethod::Horizontal, 1, 0, {-1, 1}, {200, 0}},
        {LabelFill::FillDirection::LeftToRight, Image::FillMethod::Horizontal, 0, 1, {-1, 1}, {-200, 0}},
    };
    for (auto& c : cases) {
        auto* lf = MakeLabel(c.dir);
        Frame();
        Image* pic = lf->ThisImage();
        Image* inv = lf->InverseImage();
        ASSERT_TRUE(inv);
        EXPECT_EQ(pic->GetFillMethod(), c.method);
        EXPECT_EQ(inv->GetFillMethod(), c.method);
        EXPECT_EQ(pic->FillOrigin(), c.pictureOrigin);
        EXPECT_EQ(inv->FillOrigin(), c.inverseOrigin);
        EXPECT_EQ(inv->node().LocalScale(), c.mirror);
        lf->SetFillValue(0.25f);
        EXPECT_FLOAT_EQ(pic->FillAmount(), 0.25f);
        EXPECT_FLOAT_EQ(inv->FillAmount(), 0.75f);
        // The direction's number is printed to show which row failed.
        EXPECT_EQ(inv->GetRectTransform()->AnchoredPosition(), c.positionAtQuarter) << int(c.dir);
        // Clears this row's objects at once so that they don't run beside the next row's. The
        // pointers lf, pic and inv must not be used after this.
        engine.DestroyImmediate(&lf->node().Root()[0]);
    }
}

TEST_F(LabelFillTest, HalfwayLeftToRightShowsTheLeftHalfWithTheCopyCentred) {
    auto* lf = MakeLabel(LabelFill::FillDirection::LeftToRight);
    Frame();
    lf->SetFillValue(0.5f);
    Frame();
    // The picture's geometry covers its left half; the copy sits on the picture, showing half.
    const auto& g = lf->ThisImage()->Geometry(1);
    // The label is 400 wide about its centre, so it spans -200 to 200 and its left half ends at 0.
    EXPECT_FLOAT_EQ(g.vertices[0].position.x, -200);
    EXPECT_FLOAT_EQ(g.vertices[2].position.x, 0);
    // The offset (2 * 0.5 - 1) * 400 is 0, the point where the copy passes over the picture.
    EXPECT_EQ(lf->InverseImage()->GetRectTransform()->AnchoredPosition(), (Vec2{0, 0}));
    EXPECT_FLOAT_EQ(lf->InverseImage()->FillAmount(), 0.5f);
}

TEST_F(LabelFillTest, FillRunsOverItsDurationAndCompletesOnce) {
    auto* lf = MakeLabel(LabelFill::FillDirection::TopToBottom);
    Frame();
    int done = 0;
    lf->Fill(1.0f, [&] { ++done; });
    EXPECT_FLOAT_EQ(lf->fillDuration, 1);
    struct Row {
        float advance;
        float value;
        int done;
    };
    // The advances add up while the values are totals: 0.25, 0.5, 0.8, then 1.1 held at 1. The
    // last row runs one more frame after the end to show that the callback isn't called again.
    const Row timeline[] = {{0.25f, 0.25f, 0}, {0.25f, 0.5f, 0}, {0.3f, 0.8f, 0}, {0.3f, 1, 1}, {0.3f, 1, 1}};
    for (auto& r : timeline) {
        Frame(r.advance);
        // A tolerance is used because the value comes from summed float steps.
        EXPECT_NEAR(lf->FillValue(), r.value, 1e-5);
        EXPECT_EQ(done, r.done);
    }
    EXPECT_EQ(lf->fillDuration, 0);

    // A new fill restarts from 0 and its callback replaces the old one.
    int second = 0;
    // This fill is cut off at 0.5 of its 2 seconds, so its callback must never run; done stays at
    // the 1 left by the first fill.
    lf->Fill(2, [&] { ++done; });
    Frame(0.5f);
    lf->Fill(0.5f, [&] { ++second; });
    EXPECT_FLOAT_EQ(lf->FillValue(), 0);
    // 0.3 of 0.5 seconds is 60 percent, not yet complete. The next 0.3 passes the end.
    Frame(0.3f);
    EXPECT_EQ(second, 0);
    Frame(0.3f);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(LabelFillTest, ZeroDurationCompletesInTheNextFrame) {
    auto* lf = MakeLabel(LabelFill::FillDirection::BottomToTop);
    Frame();
    int done = 0;
    lf->Fill(0, [&] { ++done; });
    // Zero is raised to a thousandth of a second, so the fill still goes through a frame and the
    // callback comes from there, not from inside Fill.
    EXPECT_FLOAT_EQ(lf->fillDuration, 0.001f);
    EXPECT_EQ(done, 0);
    Frame();
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(lf->FillValue(), 1);
    lf->Fill(-5);  // a negative duration is as quick as it gets, with no callback
    Frame();
    EXPECT_FLOAT_EQ(lf->FillValue(), 1);
}

TEST_F(LabelFillTest, WrittenValuesAreClampedAndNeverComplete) {
    auto* lf = MakeLabel(LabelFill::FillDirection::RightToLeft);
    Frame();
    int done = 0;
    // Set directly, without Fill, so no timed fill is running. Reaching 1 through SetFillValue
    // must then leave the callback alone, even after a frame.
    lf->OnCompleteCallback = [&] { ++done; };
    lf->SetFillValue(3);
    EXPECT_FLOAT_EQ(lf->FillValue(), 1);
    lf->SetFillValue(-1);
    EXPECT_FLOAT_EQ(lf->FillValue(), 0);
    lf->SetFillValue(1);
    Frame();
    EXPECT_EQ(done, 0);
}

TEST_F(LabelFillTest, AnInverseImageGivenInTheSceneIsKept) {
    Node* canvas = MakeCanvas({1080, 1920});
    engine.BeginBatch();
    Node* n = canvas->CreateChild("Label");
    n->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
    n->AddComponent<Image>();
    Node* other = canvas->CreateChild("Given");
    other->AddComponent<RectTransform>();
    auto* given = other->AddComponent<Image>();
    auto* lf = n->AddComponent<LabelFill>();
    // The image has to be given before the first frame, which is when a label without one builds
    // its own.
    lf->SetInverseImage(given);
    engine.EndBatch();
    Frame();
    EXPECT_EQ(lf->InverseImage(), given);
    // No Auto_Mask was made under the label.
    EXPECT_EQ(n->ChildCount(), 0u);
    lf->SetFillValue(0.3f);
    // The given image is a sibling of the label, not its child, and is still driven as the
    // inverse: 1 - 0.3 = 0.7.
    EXPECT_FLOAT_EQ(given->FillAmount(), 0.7f);
}

}  // namespace
