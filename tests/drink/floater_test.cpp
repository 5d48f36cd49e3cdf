// A floater's own reports, through the real physics: which contacts count as the dry glass,
// when it asks to be blended, and that it leaves the drink once.
#include "game/drink/Floater.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "tests/physics/PhysicsFixture.h"

using namespace eng;

namespace {

class FloaterTest : public physics_test::PhysicsTest {
protected:
    // A small dynamic floater at `pos` whose reports land in the counters below.
    Floater* MakeFloater(const std::string& name, Vec2 pos) {
        Node* n = Box(name, pos, {0.2f, 0.2f});
        auto* f = n->AddComponent<Floater>();
        f->OnDryGlassContact = [this](float speedSquared) { contacts.push_back(speedSquared); };
        f->OnPoured = [this] { ++poured; };
        f->WasReallyMixed = [this] {
            ++blendsAsked;
            return blendAccepted;
        };
        return f;
    }
    std::vector<float> contacts;
    int poured = 0, blendsAsked = 0;
    bool blendAccepted = false;
};

TEST_F(FloaterTest, OnlyTheGlassMakesADryContactAndOnlyUntilItIsIgnored) {
    struct Row {
        const char* what;
        bool glass, ignored;
        size_t reports;
    };
    const Row rows[] = {
        {"falls onto the glass", true, false, 1},
        {"falls onto something else", false, false, 0},
        {"falls onto the glass, reports switched off", true, true, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.what);
        contacts.clear();
        float x = 10.0f * float(i);
        Node* ledge = MakeNode("ledge", {x, 0});
        auto* ledgeBox = ledge->AddComponent<BoxCollider2D>(Vec2{1, 0.2f});
        Floater* f = MakeFloater("floater", {x, 1});
        Ref<Collider2D> glass(ledgeBox);
        bool isGlass = r.glass;
        f->IsGlassCollider = [glass, isGlass](Collider2D& c) { return isGlass && glass.Get() == &c; };
        f->ignoreDryGlassContact = r.ignored;
        Steps(40);
        ASSERT_EQ(contacts.size(), r.reports);
        // Fallen about 0.8 units: the squared speed at the contact is about 2 g h.
        if (r.reports) {
            EXPECT_NEAR(contacts[0], 2 * 9.81f * 0.8f, 4.0f);
        }
    }
}

TEST_F(FloaterTest, OnlyTheMixerIsAskedToBlendAndARefusedBlendLeavesTheDrinkLater) {
    // The floater falls through another trigger, then the mixer, which refuses (a straw), then
    // out of the play area.
    Node* outside = TriggerBox("outside", {0, 2}, {2, 4});
    Node* other = TriggerBox("other", {0, 3}, {2, 0.3f});
    Node* mixer = TriggerBox("mixer", {0, 2}, {2, 0.3f});
    Floater* f = MakeFloater("straw", {0, 3.8f});
    Ref<Collider2D> outsideBox(outside->GetComponent<Collider2D>());
    Ref<Collider2D> mixerBox(mixer->GetComponent<Collider2D>());
    f->IsOutsideCollider = [outsideBox](Collider2D& c) { return outsideBox.Get() == &c; };
    f->IsMixerCollider = [mixerBox](Collider2D& c) { return mixerBox.Get() == &c; };
    Ref<Floater> floater(f);
    (void)other;
    Steps(35);  // 0.7 s: through both triggers, still inside the play area
    ASSERT_TRUE(floater.Get());
    EXPECT_LT(floater->node().Position().y, 1.8f);
    EXPECT_EQ(blendsAsked, 1) << "asked once, by the mixer only";
    EXPECT_EQ(poured, 0) << "a refused blend is not a pour";
    EXPECT_FALSE(floater->everPoured);
    Steps(60);  // out of the bottom of the play area
    EXPECT_EQ(poured, 1);
    EXPECT_FALSE(floater.Get()) << "gone once it left the drink";
}

TEST_F(FloaterTest, ABlendedFloaterIsPouredOnceAndLeavingAfterwardsAddsNothing) {
    blendAccepted = true;
    Node* outside = TriggerBox("outside", {0, 2}, {2, 4});
    Node* mixer = TriggerBox("mixer", {0, 2}, {2, 0.3f});
    Floater* f = MakeFloater("lime", {0, 3.8f});
    Ref<Collider2D> outsideBox(outside->GetComponent<Collider2D>());
    Ref<Collider2D> mixerBox(mixer->GetComponent<Collider2D>());
    f->IsOutsideCollider = [outsideBox](Collider2D& c) { return outsideBox.Get() == &c; };
    f->IsMixerCollider = [mixerBox](Collider2D& c) { return mixerBox.Get() == &c; };
    Steps(90);
    EXPECT_EQ(blendsAsked, 1);
    EXPECT_EQ(poured, 1) << "the blend poured it; falling out of the area later does not again";
}

TEST_F(FloaterTest, LeavingThePlayAreaTwiceInOneFramePoursOnce) {
    Node* outside = TriggerBox("outside", {0, 0}, {1, 1});
    Floater* f = MakeFloater("cherry", {5, 5});
    Ref<Collider2D> outsideBox(outside->GetComponent<Collider2D>());
    f->IsOutsideCollider = [outsideBox](Collider2D& c) { return outsideBox.Get() == &c; };
    Ref<Floater> floater(f);
    auto& area = *outside->GetComponent<Collider2D>();
    f->OnTriggerExit2D(area);
    f->OnTriggerExit2D(area);  // the node is destroyed at the end of the frame, not at once
    EXPECT_EQ(poured, 1);
    Steps(1);
    EXPECT_FALSE(floater.Get());
}

}  // namespace
