// World transforms are kept per node until the node or an ancestor moves: what a query returns
// after any sequence of moves and reparentings must equal the product along the ancestors.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/Core.h"

using namespace eng;

namespace {

// The world transform computed afresh from the ancestors, the way the cache must agree with.
Affine2 WalkToWorld(const Node* n) {
    Affine2 m = n->LocalMatrix();
    // Each ancestor is multiplied on the left, so a point passes through the node's own matrix
    // first and the root's last.
    for (const Node* p = n->Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
    return m;
}

// Depth is a plain sum along the ancestors; rotation and scale do not touch it.
float WalkZ(const Node* n) {
    float z = 0;
    for (; n; n = n->Parent()) z += n->LocalPosition().z;
    return z;
}

// Compares all six matrix terms and the depth with the fresh walk. The matrix tolerance grows with
// the value, so a term of 100 may differ by about 0.1. A failed ASSERT leaves only this helper,
// and the calling test carries on.
void ExpectWorld(const Node* n, const char* when) {
    Affine2 want = WalkToWorld(n), got = n->LocalToWorld();
    for (auto [g, w] : {std::pair{got.a, want.a},
                        {got.b, want.b},
                        {got.c, want.c},
                        {got.d, want.d},
                        {got.tx, want.tx},
                        {got.ty, want.ty}})
        ASSERT_NEAR(g, w, 1e-3f * (1 + std::fabs(w))) << n->Name() << " " << when;
    ASSERT_NEAR(n->Position().z, WalkZ(n), 1e-4f) << n->Name() << " " << when;
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
};

TEST_F(TransformTest, MovingAnAncestorMovesWhatWasReadBefore) {
    Node* grand = engine.CreateNode("grand");
    Node* parent = grand->CreateChild("parent");
    Node* child = parent->CreateChild("child");
    parent->SetLocalPosition({1, 0, 0.5f});
    child->SetLocalPosition({0, 1, 0.25f});
    EXPECT_NEAR(child->Position().x, 1, 1e-5);  // read once, so it is kept
    uint64_t before = child->TransformVersion();
    EXPECT_EQ(child->TransformVersion(), before) << "nothing moved";

    // The steps build on each other, so each expected position includes the moves before it.
    struct Step {
        const char* what;
        void (*apply)(Node* grand);
        Vec3 childWorld;
    };
    // With the parent at (1, 0) and the child at (0, 1), the child sits at (1, 1) in grand's
    // space. Moving grand to x = 10 gives (11, 1); a turn of 90 degrees makes the offset (-1, 1),
    // so (9, 1); scale 2 makes it (-2, 2), so (8, 2); moving to (5, 5) gives (3, 7). Depth is 0.5
    // + 0.25 plus grand's own z.
    const Step steps[] = {
        {"grandparent moves",
         [](Node* g) {
             g->SetLocalPosition({10, 0, 1});
         },
         {11, 1, 1.75f}},
        {"grandparent turns", [](Node* g) { g->SetLocalRotation(90); }, {9, 1, 1.75f}},
        {"grandparent grows",
         [](Node* g) {
             g->SetLocalScale({2, 2});
         },
         {8, 2, 1.75f}},
        {"set twice before a read",
         [](Node* g) {
             g->SetLocalPosition({0, 0, 1});
             g->SetLocalPosition({5, 5, 0});
         },
         {3, 7, 0.75f}},
    };
    for (const Step& s : steps) {
        s.apply(grand);
        // The version is read before the position, so it has to rise from the move alone, without
        // a world query to trigger it.
        uint64_t v = child->TransformVersion();
        EXPECT_GT(v, before) << s.what;
        before = v;
        Vec3 w = child->Position();
        EXPECT_NEAR(w.x, s.childWorld.x, 1e-4) << s.what;
        EXPECT_NEAR(w.y, s.childWorld.y, 1e-4) << s.what;
        EXPECT_NEAR(w.z, s.childWorld.z, 1e-5) << s.what;
        ExpectWorld(child, s.what);
    }
    // A sibling's move leaves the child's version alone.
    Node* aunt = grand->CreateChild("aunt");
    aunt->SetLocalPosition({3, 3, 0});
    EXPECT_EQ(child->TransformVersion(), before);
}

TEST_F(TransformTest, ReparentingKeepsOrMovesTheWorldAndFollowsTheNewParent) {
    // Each round makes its own nodes; those of the first round stay in the engine under the same
    // names.
    for (bool keepWorld : {false, true}) {
        Node* a = engine.CreateNode("a");
        Node* b = engine.CreateNode("b");
        a->SetLocalPosition({1, 0, 0});
        b->SetLocalPosition({0, 5, 0});
        b->SetLocalRotation(90);
        b->SetLocalScale({2, 2});
        Node* n = a->CreateChild("n");
        Node* leaf = n->CreateChild("leaf");
        n->SetLocalPosition({1, 1, 0});
        leaf->SetLocalPosition({1, 0, 0});
        // The leaf starts at (1 + 1 + 1, 1) = (3, 1).
        Vec3 was = leaf->Position();
        uint64_t version = leaf->TransformVersion();

        n->SetParent(b, keepWorld);
        Vec3 now = leaf->Position();
        if (keepWorld) {
            EXPECT_NEAR(now.x, was.x, 1e-4);
            EXPECT_NEAR(now.y, was.y, 1e-4);
        } else {
            // Keeping the local values puts the leaf at (2, 1) in b's space; scaled by 2, turned
            // by 90 degrees and shifted by (0, 5), that is (-2, 9), far from (3, 1).
            EXPECT_GT(std::fabs(now.x - was.x) + std::fabs(now.y - was.y), 1);
        }
        // The version rises even when the world position is kept, so an equal version means
        // unmoved but a higher one does not prove a visible move.
        EXPECT_GT(leaf->TransformVersion(), version) << "keepWorld " << keepWorld;
        ExpectWorld(leaf, keepWorld ? "kept world" : "moved");
        b->SetLocalPosition({-4, 0, 0});
        ExpectWorld(leaf, "after the new parent moved");
        // The old parent is no longer an ancestor, so its move must not reach the leaf.
        a->SetLocalPosition({100, 0, 0});
        ExpectWorld(leaf, "after the old parent moved");
        n->SetParent(nullptr, keepWorld);
        ExpectWorld(leaf, "as a root");
    }
}

TEST_F(TransformTest, AnySequenceOfMovesAgreesWithTheAncestors) {
    // The fixed seed lets one build replay the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto real = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    std::vector<Node*> nodes{engine.CreateNode("root0"), engine.CreateNode("root1")};
    // A parent is drawn from the nodes made so far, which gives 32 nodes in two trees of random
    // depth.
    for (int i = 0; i < 30; ++i) nodes.push_back(nodes[size_t(pick(int(nodes.size())))]->CreateChild("n"));
    // Unique names let a failure message tell which node went wrong.
    for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->SetName("n" + std::to_string(i));
    for (int step = 0; step < 600; ++step) {
        Node* n = nodes[size_t(pick(int(nodes.size())))];
        switch (pick(5)) {
            case 0:
                n->SetLocalPosition({real(-5, 5), real(-5, 5), real(-1, 1)});
                break;
            case 1:
                n->SetLocalRotation(real(-180, 180));
                break;
            case 2:
                // Scales stay between 0.5 and 2: under a zero scale no local value could reach a
                // requested world position, which cases 3 and 4 may need.
                n->SetLocalScale({real(0.5f, 2), real(0.5f, 2)});
                break;
            case 3:
                n->SetPosition({real(-5, 5), real(-5, 5), real(-1, 1)});
                break;
            case 4: {
                Node* p = nodes[size_t(pick(int(nodes.size())))];
                // Hanging a node under itself or its own descendant would close a loop, and the
                // walk to the root would not end. One accepted move in four makes the node a root.
                if (p != n && !p->IsChildOf(n)) n->SetParent(pick(4) == 0 ? nullptr : p, pick(2) == 0);
                break;
            }
        }
        // Read a few nodes so some are kept and others stay dirty into the next change.
        for (int r = 0; r < 3; ++r) ExpectWorld(nodes[size_t(pick(int(nodes.size())))], "mid-sequence");
    }
    // This also reaches nodes that the random reads happened to miss since their last change.
    for (Node* n : nodes) ExpectWorld(n, "at the end");
}

}  // namespace
