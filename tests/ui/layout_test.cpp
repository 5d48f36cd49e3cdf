// Rect layout and canvas scaling.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/UiFixture.h"

using namespace eng;

namespace {

// Places rectangles on a test canvas and compares sizes, positions and drawn geometry with figures
// worked out by hand. The tests build small node trees under the fixture's root, change them
// through RectTransform or component setters, and then either read geometry back directly or run a
// frame and inspect what the device recorded. At the fixture's starting screen size one canvas
// unit is half a pixel and the canvas centre is pixel (270, 480), which many expected values rest
// on. The last test keeps one screen alive through a series of changes and compares it after each
// with a screen newly built from the same changes.
class LayoutTest : public testui::UiFixture {};

// Size is the parent's size times the anchor span, plus the size delta: "stretched with margins"
// gives 200 * 1 - 20 = 180 wide. Position is counted from the anchor point to the pivot. For "top
// left corner" the anchor is (-100, 50), so the pivot lands at (-95, 45), and as the pivot is the
// rectangle's own top left, its bottom is at 45 - 30 = 15.
TEST_F(LayoutTest, AnchorsPivotPositionAndSizePlaceTheRectangle) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Vec2 bottomLeft, extent;  // in the parent's space (parent 200 x 100, pivot at its centre)
    };
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 5}, {40, 20}, {-10, -5}, {40, 20}},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-90, -45}, {180, 90}},
        {"top left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 30}, {-95, 15}, {50, 30}},
        {"right edge, full height", {1, 0}, {1, 1}, {1, 0.5f}, {0, 0}, {30, 0}, {70, -50}, {30, 100}},
        {"bottom stretched", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 20}, {-100, -40}, {200, 20}},
    };
    Node* parent = Element(root, "parent", {}, {200, 100});
    for (auto& c : cases) {
        Node* n = parent->CreateChild(c.name);
        auto* rt = n->AddComponent<RectTransform>();
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetSizeDelta(c.size);
        rt->SetAnchoredPosition(c.position);
        Rect r = rt->GetRect();
        EXPECT_FLOAT_EQ(r.width, c.extent.x) << c.name;
        EXPECT_FLOAT_EQ(r.height, c.extent.y) << c.name;
        // GetRect is relative to the node's own pivot, so the local position has to be added to
        // reach the parent's space. For "right edge, full height" the node sits at (100, 0) and
        // its rectangle starts at (-30, -50), which gives (70, -50).
        Vec2 bl = n->LocalPosition().xy() + Vec2{r.x, r.y};
        EXPECT_FLOAT_EQ(bl.x, c.bottomLeft.x) << c.name;
        EXPECT_FLOAT_EQ(bl.y, c.bottomLeft.y) << c.name;
    }
}

TEST_F(LayoutTest, OffsetsAndWorldCornersFollowTheParentThroughResizeAndRotation) {
    Node* parent = Element(root, "parent", {100, 0}, {200, 100});
    Node* child = parent->CreateChild("child");
    auto* rt = child->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    // With fully stretched anchors the offsets are insets from the parent's edges: 10 from the
    // left, 20 from the bottom, 30 from the right and 40 from the top. That leaves 200 - 10 - 30 =
    // 160 by 100 - 20 - 40 = 40.
    rt->SetOffsetMin({10, 20});
    rt->SetOffsetMax({-30, -40});
    Rect r = rt->GetRect();
    EXPECT_FLOAT_EQ(r.width, 160);
    EXPECT_FLOAT_EQ(r.height, 40);
    EXPECT_EQ(rt->OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rt->OffsetMax(), (Vec2{-30, -40}));

    // Canvas world space is screen pixels: the canvas centre is (270, 480), half a pixel a unit.
    auto c = rt->GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. In the parent's space the child runs
    // from (-100 + 10, -50 + 20) = (-90, -30) to (100 - 30, 50 - 40) = (70, 10); the parent's own
    // x of 100 is added before halving to pixels.
    EXPECT_NEAR(c[0].x, 270 + (100 - 90) * 0.5f, 1e-3);
    EXPECT_NEAR(c[0].y, 480 + (-30) * 0.5f, 1e-3);
    EXPECT_NEAR(c[2].x, 270 + (100 + 70) * 0.5f, 1e-3);
    EXPECT_NEAR(c[2].y, 480 + 10 * 0.5f, 1e-3);

    // Resizing the parent moves and resizes the stretched child.
    parent->GetComponent<RectTransform>()->SetSizeDelta({300, 100});
    // No frame runs between the resize and these reads, so the child's rectangle must follow the
    // parent at once. The offsets stay as set: 300 - 10 - 30 = 260.
    EXPECT_FLOAT_EQ(rt->GetRect().width, 260);
    c = rt->GetWorldCorners();
    EXPECT_NEAR(c[0].x, 270 + (100 - 150 + 10) * 0.5f, 1e-3);

    // Rotating the parent by 90 degrees turns the corners about its pivot.
    parent->SetLocalRotation(90);
    c = rt->GetWorldCorners();
    Vec2 pivotWorld{270 + 100 * 0.5f, 480};
    // The child's bottom-left corner, (-140, -30) from the parent's pivot, turns to (30, -140).
    EXPECT_NEAR(c[0].x, pivotWorld.x + 30 * 0.5f, 1e-3);
    EXPECT_NEAR(c[0].y, pivotWorld.y - 140 * 0.5f, 1e-3);
    // After the turn the child covers -5 to 15 pixels across and -70 to 60 pixels up from the
    // pivot. Without the turn it would cover -70 to 60 across and -15 to 5 up, so both answers
    // would be reversed if the rotation were ignored.
    EXPECT_TRUE(rt->ContainsWorldPoint(pivotWorld + Vec2{0, -30}));
    EXPECT_FALSE(rt->ContainsWorldPoint(pivotWorld + Vec2{-40, 0}));
}

TEST_F(LayoutTest, MovingTheNodeDirectlyMovesTheAnchoredPosition) {
    Node* n = Element(root, "moved", {10, 20}, {50, 50});
    auto* rt = n->GetComponent<RectTransform>();
    n->SetLocalPosition({40, -5, 0});  // a tween moving the node
    // The anchored position must already agree before any layout has run. If the direct move were
    // not carried over to it, the next layout would put the node back at (10, 20).
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{40, -5}));
    Frame();  // the canvas' layout keeps it there
    EXPECT_EQ(n->LocalPosition().xy(), (Vec2{40, -5}));
    // The opposite direction: setting the anchored position moves the node immediately, again
    // without a frame.
    rt->SetAnchoredPosition({0, 0});
    EXPECT_EQ(n->LocalPosition().xy(), (Vec2{0, 0}));
}

// In between the two matches the scale is the geometric mean of the width and height ratios, not
// the plain average. For the tablet they are 1536 / 1080 = 1.4222 and 2048 / 1920 = 1.0667: the
// geometric mean is 1.2317, while the average, 1.2444, would fall outside the tolerance.
TEST_F(LayoutTest, CanvasScalesFromTheReferenceResolution) {
    struct Case {
        int w, h;
        float match;
        float scale;
        Vec2 canvasSize;
    };
    const Case cases[] = {
        {540, 960, 0.5f, 0.5f, {1080, 1920}},
        {1080, 1920, 0.5f, 1, {1080, 1920}},
        {1200, 1920, 0, 1200.0f / 1080, {1080, 1728}},  // match the width: a wider screen is shorter in units
        {1200, 1920, 1, 1, {1200, 1920}},               // match the height
        {1536, 2048, 0.5f, 1.2316f, {1536 / 1.2316f, 2048 / 1.2316f}},  // a tablet, in between
    };
    for (auto& c : cases) {
        // One canvas goes through all the rows, so each layout must also drop the scale and size
        // left by the row before.
        renderer.SetDrawableSize(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        canvas->UpdateLayout();
        EXPECT_NEAR(canvas->ScaleFactor(), c.scale, 1e-3) << c.w << "x" << c.h << " match " << c.match;
        Vec2 size = canvas->Rect()->Size();
        // Half a unit of slack is allowed because the tablet's expected size is divided by a scale
        // rounded to four decimals.
        EXPECT_NEAR(size.x, c.canvasSize.x, 0.5) << c.w << "x" << c.h;
        EXPECT_NEAR(size.y, c.canvasSize.y, 0.5) << c.w << "x" << c.h;
        auto corners = canvas->Rect()->GetWorldCorners();
        EXPECT_NEAR(corners[2].x, float(c.w), 1e-2);  // the canvas covers the screen
        EXPECT_NEAR(corners[2].y, float(c.h), 1e-2);
    }
    // In this mode the factor is taken as it stands. The screen is still 1536 x 2048 with a match
    // of 0.5, so scaling from the reference resolution would give about 1.23 instead of 2.
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 2;
    canvas->UpdateLayout();
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 2);
}

TEST_F(LayoutTest, GraphicsDrawInTreeOrderWithGroupAlphaAndSkipWhatIsHidden) {
    auto* back = Box(root, "back", {0, 0}, {400, 400});
    back->SetColor(Color(1, 0, 0, 1));
    Node* group = Element(root, "group", {0, 0}, {100, 100});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    auto* inGroup = Box(group, "in group", {0, 0}, {100, 100});
    inGroup->SetColor(Color(1, 1, 1, 0.8f));
    Box(root, "hidden", {0, 0}, {10, 10})->node().SetActive(false);
    Box(root, "transparent", {0, 0}, {10, 10})->SetAlpha(0);
    Frame();
    // Untextured graphics share the white texture and merge; the vertices show order and alpha.
    ASSERT_EQ(Device().Draws().size(), 1u);
    const auto& v = Device().Draws()[0].vertices;
    // Two quads of four vertices: "back" fills 0 to 3 and "in group" 4 to 7. The inactive box and
    // the one with zero alpha must add none, or the count would be higher.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(UnpackColor(v[0].color).r, 1.0f);
    // The group's alpha multiplies the graphic's own: 0.5 * 0.8 = 0.4. The tolerance is one step
    // of an 8-bit colour channel.
    EXPECT_NEAR(UnpackColor(v[4].color).a, 0.4f, 1.0f / 255);
    // Screen pixels: the 400-unit box is 200 pixels wide around the centre.
    EXPECT_FLOAT_EQ(v[0].position.x, 170);
    EXPECT_FLOAT_EQ(v[0].position.y, 380);
}

TEST_F(LayoutTest, ImagesBuildSlicedFilledAndRawGeometry) {
    std::vector<uint8_t> px(64 * 32 * 4, 255);
    auto tex = Texture::Create(64, 32, TextureFormat::RGBA8, px.data(), "ninepatch");
    auto sprite = Sprite::Create(tex, {0, 0, 64, 32}, {0.5f, 0.5f}, 100, {8, 4, 8, 4});
    auto* sliced = Box(root, "sliced", {0, 0}, {200, 100});
    sliced->SetSprite(sprite);
    sliced->SetType(Image::Type::Sliced);
    const auto& g = sliced->Geometry(1);
    ASSERT_EQ(g.vertices.size(), 36u);  // nine quads
    // The left column keeps the border's 8 units; its texture coordinates stop at 8 / 64.
    EXPECT_FLOAT_EQ(g.vertices[3].position.x - g.vertices[0].position.x, 8);
    EXPECT_FLOAT_EQ(g.vertices[3].uv.x, 8.0f / 64);

    struct FillCase {
        Image::FillMethod method;
        int origin;
        float amount;
        Rect expected;  // covered local rectangle (the box is 200 x 100 around its pivot)
    };
    // Origin 0 fills from the left or the bottom, 1 from the right or the top. A quarter of 200 is
    // 50 units, so from the right the filled part starts at 100 - 50 = 50.
    const FillCase fills[] = {
        {Image::FillMethod::Horizontal, 0, 0.25f, {-100, -50, 50, 100}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {50, -50, 50, 100}},
        {Image::FillMethod::Vertical, 0, 0.5f, {-100, -50, 200, 50}},
        {Image::FillMethod::Vertical, 1, 0.5f, {-100, 0, 200, 50}},
    };
    auto* filled = Box(root, "filled", {0, 0}, {200, 100});
    filled->SetType(Image::Type::Filled);
    for (auto& f : fills) {
        filled->SetFillMethod(f.method);
        filled->SetFillOrigin(f.origin);
        filled->SetFillAmount(f.amount);
        // The geometry is asked for straight after the setters with no frame between, so a changed
        // method, origin or amount must show in the next call. Two opposite corners are enough to
        // fix the rectangle.
        const auto& fg = filled->Geometry(1);
        ASSERT_EQ(fg.vertices.size(), 4u);
        EXPECT_FLOAT_EQ(fg.vertices[0].position.x, f.expected.x);
        EXPECT_FLOAT_EQ(fg.vertices[0].position.y, f.expected.y);
        EXPECT_FLOAT_EQ(fg.vertices[2].position.x, f.expected.xMax());
        EXPECT_FLOAT_EQ(fg.vertices[2].position.y, f.expected.yMax());
    }
    filled->SetFillAmount(7);  // clamped
    EXPECT_FLOAT_EQ(filled->FillAmount(), 1);
    filled->SetFillAmount(0);
    // An empty fill gives no vertices at all rather than a quad of zero width.
    EXPECT_TRUE(filled->Geometry(1).vertices.empty());
    // Radial: a quarter from the top, clockwise, covers the top-right quarter.
    filled->SetFillMethod(Image::FillMethod::Radial360);
    filled->SetFillOrigin(2);
    // A quarter of the full turn is 90 degrees, here from the top to the right, covering x from 0
    // to 100 and y from 0 upwards. Turning the other way would bring minX to -100, and starting at
    // the bottom would bring minY to -50.
    filled->SetFillAmount(0.25f);
    float maxX = -1e9f, minX = 1e9f, minY = 1e9f;
    for (auto& v : filled->Geometry(1).vertices) {
        maxX = std::max(maxX, v.position.x);
        minX = std::min(minX, v.position.x);
        minY = std::min(minY, v.position.y);
    }
    EXPECT_NEAR(minX, 0, 1e-3);
    EXPECT_NEAR(maxX, 100, 1e-3);
    EXPECT_NEAR(minY, 0, 1e-3);

    auto* raw = Element(root, "raw", {0, 0}, {100, 100})->AddComponent<RawImage>(tex);
    raw->SetUvRect({0.25f, 0.5f, 0.5f, 0.25f});
    const auto& rg = raw->Geometry(1);
    EXPECT_FLOAT_EQ(rg.vertices[0].uv.x, 0.25f);
    // The rectangle is x, y, width, height, so the top edge's coordinate is 0.5 + 0.25 = 0.75.
    EXPECT_FLOAT_EQ(rg.vertices[2].uv.y, 0.75f);
}

TEST_F(LayoutTest, ReleasedPictureDrawsNothingWhileTheScreenGoesOn) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    auto tex = Texture::Create(4, 4, TextureFormat::RGBA8, px.data(), "screen art");
    auto* img = Box(root, "picture", {0, 0}, {100, 100});
    img->SetSprite(Sprite::FromTexture(tex));
    Box(root, "plain", {0, 0}, {50, 50});
    Frame();
    // The picture has its own texture while the plain box uses the shared white one, so the two
    // cannot merge into a single draw.
    EXPECT_EQ(Device().Draws().size(), 2u);
    // The image and its sprite stay in place and are not told about the release; the next frame
    // has to find out by itself and leave the picture out.
    tex->Release();
    Frame();
    ASSERT_EQ(Device().Draws().size(), 1u);
    EXPECT_EQ(Device().Draws()[0].label, "plain");
}

TEST_F(LayoutTest, MasksClipThroughTheStencilAndNest) {
    Node* outer = Element(root, "outer", {0, 0}, {300, 300});
    outer->AddComponent<Image>();
    outer->AddComponent<Mask>()->showMaskGraphic = false;
    Node* inner = Element(outer, "inner", {0, 0}, {200, 200});
    inner->AddComponent<Image>();
    inner->AddComponent<Mask>();
    Box(inner, "content", {0, 0}, {500, 500});
    Frame();
    std::vector<std::pair<std::string, StencilState>> seen;
    for (auto& d : Device().Draws()) seen.emplace_back(d.label, d.stencil);
    // The five draws are the outer mask, the inner mask, the content, and then one undo for each
    // mask. Where all of them overlap the stencil counts 0, 1, 2, stays at 2 under the content,
    // and goes back through 1 to 0, so graphics drawn later are not affected by these masks.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].first, "outer");  // writes 1 where it covers, draws no colour
    EXPECT_EQ(seen[0].second.pass, StencilOp::Increment);
    EXPECT_EQ(seen[0].second.ref, 0);
    EXPECT_FALSE(Device().Draws()[0].colorWrite);
    EXPECT_EQ(seen[1].first, "inner");  // inside the outer mask, shows itself
    EXPECT_EQ(seen[1].second.ref, 1);
    EXPECT_TRUE(Device().Draws()[1].colorWrite);
    EXPECT_EQ(seen[2].first, "content");  // only where both masks wrote
    EXPECT_EQ(seen[2].second.ref, 2);
    // A write mask of 0 keeps the content from changing the count that the undo draws still depend
    // on.
    EXPECT_EQ(seen[2].second.writeMask, 0);
    EXPECT_EQ(seen[3].second.pass, StencilOp::Decrement);  // inner undone, then outer
    EXPECT_EQ(seen[4].second.pass, StencilOp::Decrement);
    EXPECT_EQ(seen[4].second.ref, 1);
}

// After a layout every rectangle has the size and place its values and its parent's rectangle
// give, whatever was kept from earlier layouts.
void ExpectPlacedBelow(Node* n, const char* when) {
    for (size_t i = 0; i < n->ChildCount(); ++i) {
        Node* child = n->Child(i);
        // This skips the hidden child's whole subtree as well, so rectangles below an inactive
        // node are not checked until it is shown again.
        if (!child->ActiveSelf()) continue;
        auto* rt = child->GetComponent<RectTransform>();
        auto* parent = n->GetComponent<RectTransform>();
        if (rt && parent) {
            Rect pr = parent->GetRect(), r = rt->GetRect();
            Vec2 amin = rt->AnchorMin(), amax = rt->AnchorMax(), pivot = rt->Pivot();
            // For example, "stretched" in a 500 x 300 group has an anchor span of 1 and a size
            // delta of -20, which gives 480 x 280.
            Vec2 size{pr.width * (amax.x - amin.x) + rt->SizeDelta().x,
                      pr.height * (amax.y - amin.y) + rt->SizeDelta().y};
            EXPECT_NEAR(r.width, size.x, 1e-3f) << when << ": " << child->Name();
            EXPECT_NEAR(r.height, size.y, 1e-3f) << when << ": " << child->Name();
            // The reference point lies between the two anchors at the fraction given by the
            // child's pivot. The parent's pivot comes in through pr.x and pr.y: a 300 x 200 group
            // with pivot (0, 1) has its rectangle start at (0, -200), so a child anchored at (1,
            // 1) is measured from (300, 0).
            Vec2 at{pr.x + pr.width * (amin.x + (amax.x - amin.x) * pivot.x) + rt->AnchoredPosition().x,
                    pr.y + pr.height * (amin.y + (amax.y - amin.y) * pivot.y) + rt->AnchoredPosition().y};
            EXPECT_NEAR(child->LocalPosition().x, at.x, 1e-3f) << when << ": " << child->Name();
            EXPECT_NEAR(child->LocalPosition().y, at.y, 1e-3f) << when << ": " << child->Name();
        }
        ExpectPlacedBelow(child, when);
    }
}

// A screen laid out frame after frame while it changes must look like the same screen built with
// those changes and laid out once: what the canvas keeps between layouts never goes stale.
TEST_F(LayoutTest, ALaidOutScreenFollowsEveryChangeLikeAFreshOne) {
    // Both screens are built by this one function, so a difference between them can come only from
    // what happened afterwards.
    auto build = [&](Node* canvasRoot) {
        Node* panel = Element(canvasRoot, "panel", {0, 100}, {600, 400});
        panel->AddComponent<Image>();
        Node* group = Element(panel, "group", {0, 0}, {500, 300});
        group->AddComponent<CanvasGroup>();
        auto* stretched = Box(group, "stretched", {0, 0}, {-20, -20});
        stretched->GetRectTransform()->SetAnchors({0, 0}, {1, 1});
        auto* corner = Box(group, "corner", {0, 0}, {40, 40});
        corner->GetRectTransform()->SetAnchors({1, 1}, {1, 1});
        Box(group, "icon", {-100, 0}, {50, 50});
        Box(canvasRoot, "other", {0, -300}, {200, 100});
    };
    using Step = std::function<void(Node * canvasRoot)>;
    // The lookup goes by path from the root it is given, because a step is applied to two separate
    // trees. The result is used unchecked, so a path must exist at that point in the sequence.
    auto rect = [](Node* canvasRoot, const char* path) {
        return canvasRoot->Find(path)->GetComponent<RectTransform>();
    };
    // The steps add up and their order matters: "corner" is reached under the group before it is
    // reparented, and the icon is hidden before it is shown again. A new step should reach nodes
    // through the root passed to it, or the fresh screen will miss the change.
    const std::vector<std::pair<const char*, Step>> steps = {
        {"panel resized",
         [&](Node* r) {
             rect(r, "panel")->SetSizeDelta({800, 500});
         }},
        {"group resized",
         [&](Node* r) {
             rect(r, "panel/group")->SetSizeDelta({300, 200});
         }},
        {"pivot moved",
         [&](Node* r) {
             rect(r, "panel/group")->SetPivot({0, 1});
         }},
        {"anchored position",
         [&](Node* r) {
             rect(r, "panel/group/icon")->SetAnchoredPosition({30, 30});
         }},
        {"node moved directly",
         [&](Node* r) {
             r->Find("panel")->SetLocalPosition({-50, 0, 0});
         }},
        {"node turned", [&](Node* r) { r->Find("panel/group")->SetLocalRotation(30); }},
        {"group fades", [&](Node* r) { r->Find("panel/group")->GetComponent<CanvasGroup>()->alpha = 0.25f; }},
        {"element hidden", [&](Node* r) { r->Find("panel/group/icon")->SetActive(false); }},
        {"element added",
         [&](Node* r) {
             Box(r->Find("panel/group"), "added", {10, -10}, {20, 20});
         }},
        {"graphic disabled", [&](Node* r) { r->Find("other")->GetComponent<Image>()->SetEnabled(false); }},
        {"element shown", [&](Node* r) { r->Find("panel/group/icon")->SetActive(true); }},
        {"sibling order", [&](Node* r) { r->Find("panel/group/icon")->SetAsFirstSibling(); }},
        {"reparented", [&](Node* r) { r->Find("panel/group/corner")->SetParent(r->Find("panel")); }},
        {"mask added", [&](Node* r) { r->Find("panel")->AddComponent<Mask>(); }},
        {"element destroyed", [&](Node* r) { engine.DestroyImmediate(r->Find("panel/group/stretched")); }},
        {"screen resized", [&](Node*) { renderer.SetDrawableSize(600, 900); }},
        {"nothing", [&](Node*) {}},
    };
    build(root);
    // This first frame gives the canvas something to keep before any step changes the screen.
    Frame();
    for (size_t done = 0; done < steps.size(); ++done) {
        const char* what = steps[done].first;
        steps[done].second(root);
        Node* freshRoot = engine.CreateNode("Fresh");
        freshRoot->AddComponent<Canvas>();
        freshRoot->AddComponent<CanvasScaler>()->referenceResolution = {1080, 1920};
        build(freshRoot);
        // All steps so far are replayed before the fresh canvas has had a frame. The screen resize
        // is left out because both canvases share the renderer, which the kept screen's step has
        // already resized.
        for (size_t i = 0; i <= done; ++i)
            if (steps[i].first != std::string("screen resized")) steps[i].second(freshRoot);
        Frame();
        // Comparing the two screens would miss a mistake they share, so the kept one is also
        // checked against the placement formula.
        ExpectPlacedBelow(root, what);
        const auto& kept = canvas->DrawOrder();
        const auto& fresh = freshRoot->GetComponent<Canvas>()->DrawOrder();
        // Stopping here keeps the loop below from reading past the end of the shorter list.
        ASSERT_EQ(kept.size(), fresh.size()) << what;
        for (size_t i = 0; i < kept.size(); ++i) {
            const Canvas::Entry &k = kept[i], &f = fresh[i];
            ASSERT_EQ(k.graphic->node().Name(), f.graphic->node().Name()) << what;
            const char* name = k.graphic->node().Name().c_str();
            // The first pair names its type because the bare braces after it have none from which
            // the list's type could be deduced.
            for (auto [a, b] : {std::pair{k.world.a, f.world.a},
                                {k.world.b, f.world.b},
                                {k.world.c, f.world.c},
                                {k.world.d, f.world.d},
                                {k.world.tx, f.world.tx},
                                {k.world.ty, f.world.ty}})
                EXPECT_NEAR(a, b, 1e-3f) << what << ": " << name;
            EXPECT_FLOAT_EQ(k.alpha, f.alpha) << what << ": " << name;
            EXPECT_EQ(k.clip, f.clip) << what << ": " << name;
            Rect kr = k.graphic->GetRectTransform()->GetRect(), fr = f.graphic->GetRectTransform()->GetRect();
            EXPECT_TRUE(kr == fr) << what << ": " << name;
        }
        // The references to the fresh canvas and its draw order end here. Removing it also keeps
        // fresh screens from piling up over the passes.
        engine.DestroyImmediate(freshRoot);
    }
}

}  // namespace
