// How the drink moves and shows itself around the fill, on the glass rig of the fill's tests:
// the ripple sources and the slosh, the pour in and out, the first-time hints and additions
// that spill out of the glass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "engine/ui/Groups.h"
#include "game/drink/FirstTimeHints.h"
#include "game/drink/Floater.h"
#include "game/drink/LiquidMotion.h"
#include "game/drink/PourStream.h"
#include "game/drink/SpillWatcher.h"
#include "tests/drink/LiquidRig.h"

using namespace eng;

namespace {
class LiquidLookTest : public LiquidRigTest {
protected:
    // The glass eased to `degrees` (counter-clockwise positive) by the tilt.
    void TiltTo(float degrees) {
        // Gravity as the device would read it, with x negated so that a negative angle leans
        // right: -30 feeds about (0.495, -0.866), and 0 feeds (0, -1).
        float a = degrees * kDeg2Rad;
        Accelerometer::Get().Feed({-std::sin(a) * 0.99f, -std::cos(a), 0});
    }
    // Gives the largest speed on the surface whatever its sign, so a result under a small bound
    // means that each vertex is at rest. A surface without vertices gives 0.
    float Stillest() const {
        float most = 0;
        for (float v : body->Velocities()) most = std::max(most, std::fabs(v));
        return most;
    }
};
}  // namespace

TEST_F(LiquidLookTest, RippleSourcesStayInTheGlassAndATurnSloshesTheLowSide) {
    body->SetSubdivisionsCountPerUnit(24);  // as the play screen has it
    body->SetActivateConstantRipples(true);
    body->SetConstantRipplesDisturbance(0);  // sources that move nothing: only the slosh shows
    auto* motion = body->node().AddComponent<LiquidMotion>(LiquidMotionDef{.liquid = body, .glass = glass});
    Until(3.5f);
    auto corners = glass->Rt()->GetWorldCorners();
    ASSERT_EQ(motion->SourcePositions().size(), 3u);
    for (float x : motion->SourcePositions()) {
        EXPECT_GT(x, corners[0].x);
        EXPECT_LT(x, corners[3].x);
    }
    EXPECT_EQ(body->ConstantRipplesSourcesIndices().size(), 3u) << "each on a vertex of its own";
    EXPECT_LT(Stillest(), 1e-4f) << "upright and still: nothing moves";

    // Turned clockwise, its right side goes down: the push is there, and the sources follow.
    std::vector<float> upright = motion->SourcePositions();
    TiltTo(-30);
    for (int i = 0; i < 6; ++i) Frame();
    EXPECT_GT(Stillest(), 0.01f) << "the turn sloshes the surface";
    // The index of the vertex with the largest speed by size; comparing plain values would miss a
    // fast one that is negative. The iterators must belong to one container, so this relies on
    // Velocities() returning a reference.
    int fastest = int(std::max_element(body->Velocities().begin(), body->Velocities().end(),
                                       [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                      body->Velocities().begin());
    // There are two vertices for each velocity, hence the 2: velocity 5 belongs to vertex 10. Its
    // x is local to the liquid and must be turned into world space before it can be compared with
    // the glass.
    float fastestX = body->node().LocalToWorld().Apply({body->Vertices()[2 * size_t(fastest)].x, 0}).x;
    EXPECT_GT(fastestX, glass->node().Position().x) << "at the low side";
    Until(6.0f);
    EXPECT_NE(motion->SourcePositions(), upright) << "the sources moved with the glass";
    corners = glass->Rt()->GetWorldCorners();
    // Corners 0 and 3 bound just an upright glass. After a clockwise turn of less than 90 degrees
    // the bottom left corner 0 is leftmost and the top right corner 2 rightmost, so the limits are
    // taken over all four.
    float lo = std::min({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    float hi = std::max({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    for (float x : motion->SourcePositions()) {
        EXPECT_GT(x, lo);
        EXPECT_LT(x, hi);
    }
}

// The counterpart of the slosh test: the same turn with turnDisturbance at 0 must leave the
// surface still. It shows that the speed measured there comes from the push, not from the turning
// of the glass itself.
TEST_F(LiquidLookTest, NoSloshWhenItIsSwitchedOff) {
    body->node().AddComponent<LiquidMotion>(
        LiquidMotionDef{.liquid = body, .glass = glass, .turnDisturbance = 0});
    Until(3.5f);
    TiltTo(-30);
    Until(4.5f);
    EXPECT_LT(Stillest(), 1e-4f);
}

TEST_F(LiquidLookTest, TheStreamFallsInWhileItFillsAndDropsLeaveTheRimWhileItPours) {
    // The systems must not start by themselves, or their emission in the rows below would say
    // nothing about PourStream.
    ParticleSystem::Settings settings;
    settings.playOnAwake = false;
    auto* in = engine.CreateNode("in")->AddComponent<ParticleSystem>(settings);
    auto* out = engine.CreateNode("out")->AddComponent<ParticleSystem>(settings);
    auto* pour = engine.CreateNode("pour")->AddComponent<PourStream>(
        PourStreamDef{.liquid = manager, .glass = glass, .detector = detector, .pourOut = out, .pourIn = in});
    struct Row {
        float until;
        bool pouring;  // the detector over the liquid
        bool in, out;
        const char* what;
    };
    // The rows share one clock, and each is read at the end of its span. At 2.3 s an out-quad fill
    // of 3 s stands at 1 - (0.7 / 3)^2, about 94.6 % of its level: the inflow is already off but
    // the fill is not over, so a detector that reports pouring still brings no drops.
    const Row rows[] = {
        {0.5f, false, true, false, "filling: the stream falls in"},
        {2.3f, true, false, false, "the fill's slow end: the stream has stopped; no pour while filling"},
        {3.0f, false, false, false, "full and upright"},
        {3.5f, true, false, true, "pouring: drops leave the rim"},
        {4.0f, false, false, false, "upright again"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Pour(r.pouring);
        Until(r.until);
        EXPECT_EQ(in->IsEmitting(), r.in);
        EXPECT_EQ(out->IsEmitting(), r.out);
        EXPECT_EQ(pour->PouringOut(), r.out);
    }
    // The lip is the lower of the two mouth corners, where the liquid of a tilted glass runs over.
    auto corners = glass->Rt()->GetWorldCorners();
    EXPECT_NEAR(out->node().Position().y, std::min(corners[1].y, corners[2].y), 1e-3f)
        << "at the mouth's lip";
    EXPECT_GT(in->node().Position().y, corners[1].y) << "the stream starts above the glass";
}

TEST_F(LiquidLookTest, EachFirstTimeHintShowsUntilThePlayerHasDoneItOnceEver) {
    auto hintNode = [&](const char* name) {
        Node* n = engine.CreateNode(name);
        n->AddComponent<CanvasGroup>();
        return n;
    };
    Node* add = hintNode("add");
    Node* drink = hintNode("drink");
    auto* hints = engine.CreateNode("hints")->AddComponent<FirstTimeHints>(
        FirstTimeHintsDef{.liquid = manager, .detector = detector, .addHint = add, .drinkHint = drink});
    struct Row {
        float until;
        bool addShown, drinkShown;
        const char* what;
    };
    // The glass becomes full between 2 and 3 s and the hint waits 3 s from there, so it is due
    // between 5 and 6 s; the last two rows stand on either side of that.
    const Row rows[] = {
        {2.0f, false, false, "filling"},
        {5.0f, false, false, "full for less than the delay"},
        {6.0f, true, false, "full for the delay: how to add something"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Until(r.until);
        EXPECT_EQ(add->ActiveSelf(), r.addShown);
        EXPECT_EQ(drink->ActiveSelf(), r.drinkShown);
    }
    hints->AdditionMade();
    Until(6.1f);
    EXPECT_FALSE(add->ActiveSelf()) << "added: the hint goes";
    EXPECT_TRUE(drink->ActiveSelf()) << "and how to drink follows";
    Pour(true);
    Until(6.5f);
    EXPECT_FALSE(drink->ActiveSelf());
    EXPECT_TRUE(hints->AddDone() && hints->DrinkDone());
    Pour(false);
    // Pouring has lowered the level. It is put back so that the second visit meets the conditions
    // under which the hints appeared before; otherwise their absence would prove nothing.
    manager->SetLiquidLevel(LiquidManager::BASE_LIQUID_LEVEL);

    // The next visit knows: neither hint comes back.
    engine.Destroy(hints);
    engine.CreateNode("hints again")
        ->AddComponent<FirstTimeHints>(
            FirstTimeHintsDef{.liquid = manager, .detector = detector, .addHint = add, .drinkHint = drink});
    // Counted from 6.5 s this is 4 s, longer than the 3 s delay. The first component has been
    // destroyed, so what the player has done must be kept outside it.
    Until(10.5f);
    EXPECT_FALSE(add->ActiveSelf());
    EXPECT_FALSE(drink->ActiveSelf());
}

TEST_F(LiquidLookTest, AHintWaitsWhileAWindowIsOpenAndGoesOnWhereItStood) {
    Node* add = engine.CreateNode("add");
    add->AddComponent<CanvasGroup>();
    bool window = false;
    engine.CreateNode("hints")->AddComponent<FirstTimeHints>(FirstTimeHintsDef{
        .liquid = manager, .detector = detector, .addHint = add, .windowOpen = [&] { return window; }});
    struct Row {
        bool window;  // over the screen until `until`
        float until;
        bool shown;
        const char* what;
    };
    // The glass is full between 2 and 3 seconds in; the hint waits 3 seconds of a full glass.
    const Row rows[] = {
        {false, 3.5f, false, "full: the clock runs"},
        {true, 8.0f, false, "a window is open: the clock stands, nothing shows behind it"},
        {false, 9.4f, false, "closed: the rest of the delay, 1.5 to 2.5 seconds, still to wait"},
        {false, 10.6f, true, "the rest waited: the hint"},
        {true, 10.8f, false, "a window over the hint: it steps aside"},
        {false, 11.0f, true, "and comes back once the window has gone"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        window = r.window;
        Until(r.until);
        EXPECT_EQ(add->ActiveSelf(), r.shown);
    }
}

TEST_F(LiquidLookTest, AFloaterBesideTheGlassFallsAwayAndOneInItFloats) {
    Node* floaters = engine.CreateNode("floaters");
    floaters->AddComponent<SpillWatcher>(SpillWatcherDef{.glass = glass, .liquid = body});
    // A floater's density is 0.6 against 1.6 here, so it comes to rest with 37.5 % of its area
    // submerged, close to the surface line.
    buoyancy->SetDensity(1.6f);
    buoyancy->SetLinearDrag(2.5f);
    Until(3.5f);  // full: the buoyant surface is near the glass's top
    float surface = buoyancy->SurfaceWorldY();
    // Starts a small box 0.2 below the surface, so that the two floaters differ just in their x.
    // The Ref lets the test notice a node that has been destroyed meanwhile.
    auto drop = [&](const char* name, float x) {
        Node* n = floaters->CreateChild(name);
        n->SetPosition({x, surface - 0.2f, 0});
        n->AddComponent<Rigidbody2D>(RigidbodyType2D::Dynamic);
        n->AddComponent<BoxCollider2D>(Vec2{0.2f, 0.2f})->SetDensity(0.6f);
        n->AddComponent<Floater>();
        return Ref<Node>(n);
    };
    Ref<Node> inside = drop("in the glass", glass->node().Position().x);
    Ref<Node> beside = drop("beside the glass", glass->LowestPoint().x + 1.3f);  // in the hidden liquid
    Until(5.5f);
    ASSERT_TRUE(inside && beside);
    EXPECT_NEAR(inside->Position().y, surface, 0.15f) << "floats at the surface";
    EXPECT_FALSE(inside->GetComponent<Floater>()->ThisCollider()->IsTrigger());
    EXPECT_LT(beside->Position().y, surface - 3) << "nothing held it up: it fell away";
    EXPECT_EQ(floaters->GetComponent<SpillWatcher>()->Spilled(), 1);
}
