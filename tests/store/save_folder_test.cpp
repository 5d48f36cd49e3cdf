// What can lie in the save folder besides a good save, and how each keeps the player's progress.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "tests/platform/TempDir.h"
#include "tests/store/SaveFiles.h"

namespace {
using eng::Store;
using testutil::RawInt;
using testutil::TempDir;
namespace fs = std::filesystem;

// A save folder holding a copy of the save that the game wrote before saves were marked.
struct UnmarkedSave {
    TempDir dir;
    std::string file = dir / "prefs.db";
    UnmarkedSave() { fs::copy_file(testutil::UnmarkedSaveFixture(), file); }
};

void ExpectFixtureValues(const Store& store) {
    EXPECT_EQ(store.GetInt("Scores", -1), 4321);
    EXPECT_EQ(store.GetInt("LastSelectedCocktail", -1), 2);
    EXPECT_EQ(store.GetInt("Vibration_Enabled", -1), 1);
    EXPECT_EQ(store.GetInt("PrivacyPolicyAccepted", -1), 1);
    EXPECT_EQ(store.GetString("First_Launch"), "24/12/2026");
}

TEST(SaveFolder, UnmarkedSaveKeepsItsValues) {
    UnmarkedSave save;
    auto store = Store::OpenFile(save.file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    ExpectFixtureValues(*store);
}

}  // namespace
