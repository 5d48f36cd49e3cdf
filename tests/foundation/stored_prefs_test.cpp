/*
 * Checks typed settings kept in a key-value store through StoredPrefsUtility, and the in-process
 * GameStaticData cache beside it. The fixture opens a store in a temporary folder and makes it
 * current, so the static Get and Set calls reach it without being handed a store. The type of the
 * default selects how a value is read, and a value of another kind gives the default back, except
 * that bools and ints share one form. Reopen plays the part of a restart by opening the same
 * folder again.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "engine/store/Store.h"
#include "game/foundation/GameStaticData.h"
#include "game/foundation/StoredPrefsUtility.h"
#include "tests/platform/TempDir.h"

namespace {
using eng::Store;

// A store in a temporary folder, installed as the current one.
class StoredPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = Store::OpenFolder(dir.Path());
        scope = std::make_unique<Store::ScopedCurrent>(*store);
    }
    void TearDown() override {
        // The scope was built from *store, so it goes before the store it refers to.
        scope.reset();
        store.reset();
    }
    void Reopen() {
        scope.reset();
        // The right side runs first: the new store opens on the folder while the old one still
        // exists, and the assignment then frees the old one.
        store = Store::OpenFolder(dir.Path());
        scope = std::make_unique<Store::ScopedCurrent>(*store);
    }

    testutil::TempDir dir;
    std::unique_ptr<Store> store;
    std::unique_ptr<Store::ScopedCurrent> scope;
};

using Value = std::variant<bool, int, float, std::string>;

// One row: what was written to key "k" (nothing for a missing key) and what a typed read gives.
struct EncodingCase {
    const char* name;
    std::function<void()> write;
    std::function<Value()> read;
    // Variant equality compares the held type as well as the value, so a read that gave true where
    // int 1 is expected would fail.
    Value expected;
};

TEST_F(StoredPrefsTest, EncodingTable) {
    using P = StoredPrefsUtility;
    // A bool is held as int 1 or 0, and only 1 reads back as true: int 2 gives false even with a
    // default of true, so the default plays no part there. Other kind mismatches do fall back: int
    // 3 read as a float gives 1.5, and the text "1" is not parsed as a number.
    const EncodingCase cases[] = {
        {"true reads as int 1", [] { P::Set("k", true); }, [] { return Value(P::Get("k", 7)); }, 1},
        {"false reads as int 0", [] { P::Set("k", false); }, [] { return Value(P::Get("k", 7)); }, 0},
        {"int 1 reads as true", [] { P::Set("k", 1); }, [] { return Value(P::Get("k", false)); }, true},
        {"int 2 reads as false", [] { P::Set("k", 2); }, [] { return Value(P::Get("k", true)); }, false},
        {"int -1 reads as false", [] { P::Set("k", -1); }, [] { return Value(P::Get("k", true)); }, false},
        {"missing bool, default true", [] {}, [] { return Value(P::Get("k", true)); }, true},
        {"missing bool, default false", [] {}, [] { return Value(P::Get("k", false)); }, false},
        {"int round trip", [] { P::Set("k", -123456); }, [] { return Value(P::Get("k", 0)); }, -123456},
        {"float round trip", [] { P::Set("k", 0.35f); }, [] { return Value(P::Get("k", 0.0f)); }, 0.35f},
        {"string round trip", [] { P::Set("k", std::string("12/23/2026")); },
         [] { return Value(P::Get<std::string>("k", "")); }, std::string("12/23/2026")},
        {"literal string round trip", [] { P::Set("k", "abc"); }, [] { return Value(P::Get("k", "def")); },
         std::string("abc")},
        {"int read as float is the default", [] { P::Set("k", 3); }, [] { return Value(P::Get("k", 1.5f)); },
         1.5f},
        {"float read as int is the default", [] { P::Set("k", 2.0f); }, [] { return Value(P::Get("k", 9)); },
         9},
        {"float read as bool is the default", [] { P::Set("k", 1.0f); },
         [] { return Value(P::Get("k", false)); }, false},
        {"string read as int is the default", [] { P::Set("k", "1"); }, [] { return Value(P::Get("k", 4)); },
         4},
        {"int read as string is the default", [] { P::Set("k", 1); },
         [] { return Value(P::Get("k", "none")); }, std::string("none")},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row runs on its own empty store, which replaces the fixture's as the current one
        // until the end of the loop body. The rows share the key "k", so the missing-key rows
        // depend on this.
        auto fresh = Store::OpenMemory();
        Store::ScopedCurrent use(*fresh);
        c.write();
        EXPECT_EQ(c.read(), c.expected);
    }
}

TEST_F(StoredPrefsTest, AbsentStringDefaultStaysAbsent) {
    // An optional default comes back as nullopt, not as an empty string, which lets a caller tell
    // a missing key from stored text.
    EXPECT_EQ(StoredPrefsUtility::Get<std::optional<std::string>>("Quest_0", std::nullopt), std::nullopt);
    StoredPrefsUtility::Set<std::optional<std::string>>("Quest_0", std::nullopt);
    EXPECT_FALSE(store->HasKey("Quest_0")) << "an absent text writes nothing";
    StoredPrefsUtility::Set("Quest_0", "0|3|5");
    EXPECT_EQ(StoredPrefsUtility::Get<std::optional<std::string>>("Quest_0", std::nullopt), "0|3|5");
}

TEST_F(StoredPrefsTest, StrictKeyIsThePlainKey) {
    StrictKey<int> total = "Event_Drink_Total";
    StoredPrefsUtility::Set(total, 5);
    EXPECT_EQ(StoredPrefsUtility::Get("Event_Drink_Total", 0), 5);
    StoredPrefsUtility::Set("Event_Drink_Total", 6);
    EXPECT_EQ(StoredPrefsUtility::Get(total, 0), 6);

    // A table of strict keys, as counters are declared, and values that outlive a restart.
    const StrictKey<bool> flags[] = {"Music", std::string("Sounds")};
    StoredPrefsUtility::Set(flags[0], false);
    StoredPrefsUtility::Set(flags[1], true);
    Reopen();
    // Each default is the opposite of the stored flag, so a key lost in the reopen would fail
    // here.
    EXPECT_FALSE(StoredPrefsUtility::Get(flags[0], true));
    EXPECT_TRUE(StoredPrefsUtility::Get(flags[1], false));
    EXPECT_EQ(StoredPrefsUtility::Get(total, 0), 6);
}

const char* const kTail =
    " are NOT SUPPORTED. Feel free to fix this issue by improving the StoredPrefsUtility.";

// Every other type is refused before the store is touched, with the type's name in the message.
TEST_F(StoredPrefsTest, UnsupportedTypesAreRejectedAndTheStoreIsUnchanged) {
    StoredPrefsUtility::Set("Coins", 10);
    struct Case {
        std::string typeName;
        std::function<void()> call;
    };
    // Names are matched letter for letter, down to the space in "> >". long and long long are
    // refused although they are integers, with no narrowing to int.
    const std::vector<Case> cases = {
        {"double", [] { StoredPrefsUtility::Get("Coins", 1.0); }},
        {"double", [] { StoredPrefsUtility::Set("Coins", 2.0); }},
        {"long", [] { StoredPrefsUtility::Set("Coins", 3L); }},
        {"long long", [] { StoredPrefsUtility::Get("Coins", 4LL); }},
        {"unsigned int", [] { StoredPrefsUtility::Set("Coins", 5u); }},
        {"char", [] { StoredPrefsUtility::Set("Coins", 'x'); }},
        {"std::vector<int, std::allocator<int> >",
         [] { StoredPrefsUtility::Set("Coins", std::vector<int>{1}); }},
        {"double", [] { StoredPrefsUtility::Set(StrictKey<double>("Coins"), 6.0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        try {
            c.call();
            // ADD_FAILURE records the failure and carries on, so the store checks below still run
            // for this row.
            ADD_FAILURE() << "no error raised";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), "StoredPrefs for type " + c.typeName + kTail);
        }
        EXPECT_EQ(store->GetInt("Coins", -1), 10);
        EXPECT_EQ(store->KindOf("Coins"), Store::Kind::Int);
    }
    EXPECT_NO_THROW(StoredPrefsUtility::AssertType(typeid(bool)));
    EXPECT_NO_THROW(StoredPrefsUtility::AssertType(typeid(std::string)));
    EXPECT_THROW(StoredPrefsUtility::AssertType(typeid(int64_t)), std::invalid_argument);
}

// The cache lives for the process and is never written to the store.
TEST_F(StoredPrefsTest, GameStaticDataIsTypedAndNeverStored) {
    // Needs a key that nothing earlier in the process has set, as the fixture does not empty the
    // cache.
    EXPECT_FALSE(GameStaticData::Get("GoldenTools", false));
    GameStaticData::Set("GoldenTools", true);
    EXPECT_TRUE(GameStaticData::Get("GoldenTools", false));
    EXPECT_EQ(GameStaticData::Get("GoldenTools", 7), 7) << "a bool is not an int";
    EXPECT_FALSE(store->HasKey("GoldenTools"));

    GameStaticData::Set("Label", "text");  // a literal is kept as a std::string
    EXPECT_EQ(GameStaticData::Get<std::string>("Label", ""), "text");
    EXPECT_EQ(GameStaticData::Get("Label", "none"), "text");
    GameStaticData::Set("Label", 3);  // replaced, type and all
    EXPECT_EQ(GameStaticData::Get("Label", "none"), "none");
    EXPECT_EQ(GameStaticData::Get("Label", 0), 3);
    // The held int 3 is not widened to long, so the default comes back.
    EXPECT_EQ(GameStaticData::Get("Label", 0L), 0L);
    EXPECT_EQ(GameStaticData::StaticCache().count("Label"), 1u);
}

}  // namespace
