// The card pool: filling one copy a frame, lending before it is full, giving back, and copies
// that someone else destroyed.
#include "game/bar/Pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Core.h"

namespace {

using Label = Pool::ItemLabel;

// Index 0 in poolMap is the ingredient setup with five copies, index 1 the glass setup with two.
// No frame has run when a test starts, so nothing is filled yet.
class PoolTest : public ::testing::Test {
protected:
    PoolTest() {
        engine = std::make_unique<eng::Engine>();
        engine->BeginBatch();
        pool = engine->CreateNode("Pool")->AddComponent<Pool>();
        // Builds a factory for one kind of copy. Each copy starts inactive, and made counts the
        // copies of both kinds together.
        auto make = [this](const char* name) {
            return [this, name](eng::Node* parent) {
                ++made;
                eng::Node* n = parent->CreateChild(name);
                n->SetActive(false);
                return n;
            };
        };
        pool->setups = {{Label::BarItemIngredient, make("ingredient"), 5},
                        {Label::BarItemGlass, make("glass"), 2}};
        engine->EndBatch();
    }
    // Counts lent and destroyed copies too, since their slots stay in the map empty; Filled counts
    // only slots that still hold a copy.
    size_t Slots(size_t setup) const { return pool->poolMap[setup].size(); }
    size_t Filled(size_t setup) const {
        size_t n = 0;
        for (auto& s : pool->poolMap[setup]) n += s.Get() != nullptr;
        return n;
    }

    std::unique_ptr<eng::Engine> engine;
    Pool* pool = nullptr;
    int made = 0;
    eng::LogCapture log;
};

TEST_F(PoolTest, LendingBeforeTheFillMakesCopiesAndTheFillCountsLentSlots) {
    // Passed to all three loans. Each adds its own return to it, so the single call below gives
    // back all three and Filled goes from 2 to 5.
    std::function<void()> giveBack;
    eng::Node* a = pool->ObtainItem(Label::BarItemIngredient, giveBack);
    eng::Node* b = pool->ObtainItem(Label::BarItemIngredient, giveBack);
    eng::Node* c = pool->ObtainItem(Label::BarItemIngredient, giveBack);
    ASSERT_TRUE(a && b && c);
    EXPECT_NE(a, b);
    EXPECT_EQ(made, 3) << "made on demand";
    EXPECT_EQ(Slots(0), 3u);
    EXPECT_EQ(Filled(0), 0u);
    // Six frames are more than the fill needs, so the numbers below also show that it stops at the
    // setup's size.
    for (int frame = 0; frame < 6; ++frame) engine->Frame(0.016f);
    EXPECT_EQ(Slots(0), 5u) << "the lent three count: two more copies, one a frame";
    EXPECT_EQ(Filled(0), 2u);
    EXPECT_EQ(Slots(1), 2u);
    EXPECT_EQ(made, 3 + 2 + 2);

    a->SetParent(nullptr);  // the borrower placed it elsewhere
    giveBack();
    EXPECT_EQ(Filled(0), 5u);
    EXPECT_EQ(a->Parent(), &pool->node()) << "back under the pool";
    EXPECT_FALSE(log.Contains("non-obtained"));
    EXPECT_EQ(pool->ObtainItem(Label::Undefined, giveBack), nullptr);
    EXPECT_TRUE(log.Contains("POOL: no setup"));
}

TEST_F(PoolTest, GivingBackTwiceIsLoggedAndADestroyedCopyIsNeverLent) {
    for (int frame = 0; frame < 3; ++frame) engine->Frame(0.016f);
    ASSERT_EQ(Filled(1), 2u);
    std::function<void()> giveBack;
    eng::Node* first = pool->ObtainItem(Label::BarItemGlass, giveBack);
    giveBack();
    EXPECT_FALSE(log.Contains("POOL: disposal of non-obtained item!"));
    // Running the callback does not empty it, so the same copy is stored again in a third slot.
    giveBack();
    EXPECT_EQ(log.Count("POOL: disposal of non-obtained item!"), 1);
    EXPECT_EQ(Slots(1), 3u) << "stored anyway";

    // Someone destroys the first prepared copy: lending skips it.
    engine->DestroyImmediate(first);
    std::function<void()> other;
    eng::Node* lent = pool->ObtainItem(Label::BarItemGlass, other);
    ASSERT_NE(lent, nullptr);
    // The destroyed copy's pointer is only compared here, never followed.
    EXPECT_NE(lent, first);
    EXPECT_EQ(lent->Name(), "glass");
}

}  // namespace
