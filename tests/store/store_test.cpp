/*
 * Checks the key-value store by writing through one store object, closing it and reading through
 * another, so that what passes has really been in the file. Where the store itself would never
 * produce the content, plain SQLite calls or raw bytes put it there first. Three themes run
 * through the tests: values keep their kind and survive reopening, commits are whole and outlast a
 * killed process, and an unusable save is either moved aside or left alone while the run goes on
 * in memory. Closing matters to the order of steps, because it folds the journal into the file and
 * frees the file for the next open.
 */
#include "engine/store/Store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <regex>
#include <set>

#include "engine/core/Log.h"
#include "tests/platform/TempDir.h"
#include "tests/store/SaveFiles.h"

namespace {
using eng::Store;
using testutil::RawSql;
using testutil::TempDir;
namespace fs = std::filesystem;

// The inner block destroys the first store before the second opens, so the values compared below
// cannot come from anything still held by the writer.
TEST(Store, ValuesSurviveReopen) {
    TempDir dir;
    // The length is given because a string built from the literal alone would stop at the zero
    // byte and hold just "a".
    const std::string nul("a\0b", 3);
    {
        auto store = Store::OpenFolder(dir.Path());
        EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
        EXPECT_EQ(store->FilePath(), dir / "prefs.db");
        ASSERT_TRUE(store->SetInt("Coins", 1234));
        ASSERT_TRUE(store->SetInt("Min", std::numeric_limits<int>::min()));
        ASSERT_TRUE(store->SetFloat("Volume", 0.1f));
        // The smallest positive float, the infinity and 0.1f can be compared exactly after
        // reopening: SQLite keeps a real as a double, and each float value has an exact double.
        ASSERT_TRUE(store->SetFloat("Tiny", std::numeric_limits<float>::denorm_min()));
        ASSERT_TRUE(store->SetFloat("Inf", std::numeric_limits<float>::infinity()));
        ASSERT_TRUE(store->SetString("Date", "2026-12-23"));
        ASSERT_TRUE(store->SetString("Empty", ""));
        ASSERT_TRUE(store->SetString("Nul", nul));
        // The key holds a quote and a whole SQL statement. It reads back, and the other keys
        // survive, only if keys reach SQLite as data and not as part of the statement text.
        ASSERT_TRUE(store->SetString("Quote'; DROP TABLE prefs; --", "\xE3\x82\xAB\xE3\x82\xAF"));
        ASSERT_TRUE(store->SetInt("Coins", 99));  // the last write wins
    }
    auto store = Store::OpenFolder(dir.Path());
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    EXPECT_EQ(store->GetInt("Coins", -1), 99);
    EXPECT_EQ(store->GetInt("Min", -1), std::numeric_limits<int>::min());
    EXPECT_EQ(store->GetFloat("Volume", -1), 0.1f);
    EXPECT_EQ(store->GetFloat("Tiny", -1), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store->GetFloat("Inf", -1), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store->GetString("Date"), "2026-12-23");
    EXPECT_EQ(store->GetString("Empty"), "");
    EXPECT_EQ(store->GetString("Nul"), nul);
    EXPECT_EQ(store->GetString("Quote'; DROP TABLE prefs; --"), "\xE3\x82\xAB\xE3\x82\xAF");
    // An empty text is a stored value, so it must not be confused with a key that was never
    // written.
    EXPECT_TRUE(store->HasKey("Empty"));
    EXPECT_FALSE(store->HasKey("Never"));
}

// Each value is read back only by the getter of its own kind; every other getter gives its default.
TEST(Store, ValuesKeepTheirKind) {
    auto store = Store::OpenMemory();
    ASSERT_TRUE(store->SetInt("i", 7));
    ASSERT_TRUE(store->SetFloat("f", 2.5f));
    ASSERT_TRUE(store->SetFloat("whole", 3.0f));  // a whole float is still a float
    ASSERT_TRUE(store->SetString("s", "12"));     // a numeric text is still a text

    // What each way of asking about one key should answer.
    struct Row {
        const char* key;
        std::optional<Store::Kind> kind;
        int asInt;
        float asFloat;
        std::optional<std::string> asString;
    };
    // The loop passes -1, -1.0f and "def" as defaults, so those cells mean that the getter found
    // nothing of its kind. For "whole", GetInt must give -1 and not 3, although the number would
    // fit an integer.
    const Row rows[] = {
        {"i", Store::Kind::Int, 7, -1.0f, "def"},       {"f", Store::Kind::Float, -1, 2.5f, "def"},
        {"whole", Store::Kind::Float, -1, 3.0f, "def"}, {"s", Store::Kind::String, -1, -1.0f, "12"},
        {"missing", std::nullopt, -1, -1.0f, "def"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(store->KindOf(r.key), r.kind);
        EXPECT_EQ(store->HasKey(r.key), r.kind.has_value());
        EXPECT_EQ(store->GetInt(r.key, -1), r.asInt);
        EXPECT_EQ(store->GetFloat(r.key, -1.0f), r.asFloat);
        EXPECT_EQ(store->GetString(r.key, "def"), r.asString);
    }
    // Without a default, GetString answers a missing key with nullopt, which keeps it apart from a
    // stored empty text.
    EXPECT_EQ(store->GetString("missing"), std::nullopt);

    // Writing another kind replaces the entry, kind and all.
    ASSERT_TRUE(store->SetString("i", "seven"));
    // The integer 7 must be gone and not lie hidden under the new text: GetInt now gives its
    // default, -1.
    EXPECT_EQ(store->KindOf("i"), Store::Kind::String);
    EXPECT_EQ(store->GetInt("i", -1), -1);
}

// SQLite turns a NaN bound to a statement into NULL, and a NULL row counts as no key at all. A
// write let through would therefore wipe the old value, so the refusal has to come before the
// entry is touched.
TEST(Store, NanIsRefusedAndTheOldValueStays) {
    auto store = Store::OpenMemory();
    ASSERT_TRUE(store->SetFloat("f", 1.5f));
    eng::LogCapture log;
    EXPECT_FALSE(store->SetFloat("f", std::nanf("")));
    EXPECT_TRUE(log.Contains("STORE: refused to write NaN to \"f\""));
    EXPECT_EQ(store->GetFloat("f", 0), 1.5f);
}

// Values put there by something other than this store (a hand-edited save) are checked.
TEST(Store, ForeignValuesAreCheckedOnRead) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    // The returned store is a temporary that closes at the end of this statement. It leaves behind
    // a file with the prefs table, ready for the plain inserts that follow.
    Store::OpenFile(file);
    RawSql(file,
           "INSERT INTO prefs VALUES ('wide', 9000000000), ('huge', 1e300), ('blob', x'00ff'), "
           "('null', NULL), ('neg', -9000000000)");
    auto store = Store::OpenFile(file);
    // An integer too wide for int is clamped to the nearer end: 9000000000 reads as the largest
    // int and -9000000000 as the smallest, instead of wrapping round to an unrelated number.
    EXPECT_EQ(store->GetInt("wide", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(store->GetInt("neg", 0), std::numeric_limits<int>::min());
    // A real outside the float range is treated differently from a wide integer: 1e300 is far
    // above the largest float, about 3.4e38, and gives the default, not infinity.
    EXPECT_EQ(store->GetFloat("huge", -1.0f), -1.0f);
    // The rows are in the table, yet a blob and a NULL are kinds the store does not have, so both
    // keys count as absent.
    EXPECT_FALSE(store->HasKey("blob"));
    EXPECT_FALSE(store->HasKey("null"));
    EXPECT_EQ(store->GetString("blob", "def"), "def");
}

// A value of another kind than the getter's reads as the default, and the line says what was found,
// so a coin balance that reads 0 is never a mystery.
TEST(Store, ValuesOfAnotherKindAreLoggedAndReadAsTheDefault) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    Store::OpenFile(file);
    RawSql(file,
           "INSERT INTO prefs VALUES ('Scores', '120'), ('Coins', x'0078'), ('Level', 2.5), ('Gone', NULL), "
           "('Count', 3), ('Name', 'bar')");
    auto store = Store::OpenFile(file);
    enum class Getter { Int, Float, String };
    // One read: the key, the getter to use on it and the exact line it should log.
    struct Row {
        const char* key;
        Getter getter;
        const char* line;  // empty: a value of the getter's own kind, read without a line
    };
    const Row rows[] = {
        {"Scores", Getter::Int, "STORE: \"Scores\" holds text, not an integer; using the default"},
        {"Coins", Getter::Int, "STORE: \"Coins\" holds a blob, not an integer; using the default"},
        {"Level", Getter::Int, "STORE: \"Level\" holds a float, not an integer; using the default"},
        {"Gone", Getter::Int, "STORE: \"Gone\" holds null, not an integer; using the default"},
        {"Count", Getter::Float, "STORE: \"Count\" holds an integer, not a float; using the default"},
        {"Name", Getter::Float, "STORE: \"Name\" holds text, not a float; using the default"},
        {"Count", Getter::String, "STORE: \"Count\" holds an integer, not text; using the default"},
        {"Coins", Getter::String, "STORE: \"Coins\" holds a blob, not text; using the default"},
        {"Count", Getter::Int, ""},
        {"Missing", Getter::Int, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + " " + r.line);
        // A new capture for each row lets the check below compare the complete list of lines, not
        // just look for one among those of earlier rows.
        eng::LogCapture log;
        switch (r.getter) {
            case Getter::Int:
                // "Count" is the one integer read as an integer, so it gives 3. The default is -7
                // rather than 0, so a value wrongly converted to 0 would show.
                EXPECT_EQ(store->GetInt(r.key, -7), std::string(r.key) == "Count" ? 3 : -7);
                break;
            case Getter::Float:
                EXPECT_EQ(store->GetFloat(r.key, -7.0f), -7.0f);
                break;
            case Getter::String:
                EXPECT_EQ(store->GetString(r.key, "def"), "def");
                break;
        }
        // A mismatch logs exactly one line, and a good read or a missing key logs none. A key not
        // written yet is normal and must not look like a broken save.
        if (*r.line)
            EXPECT_EQ(log.Lines(), std::vector<std::string>{r.line});
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}

TEST(Store, TransactionsCommitAllOrNothing) {
    TempDir dir;
    {
        auto store = Store::OpenFolder(dir.Path());
        ASSERT_TRUE(store->SetInt("Coins", 10));
        {
            // The destructor does the rollback: leaving the block without Commit undoes what was
            // written since this line, so Coins goes from 0 back to 10 and the new key disappears.
            Store::Transaction tx(*store);
            store->SetInt("Coins", 0);
            store->SetInt("Lock_Glass_3", 0);
            // Not committed: both writes go.
        }
        EXPECT_EQ(store->GetInt("Coins", -1), 10);
        EXPECT_FALSE(store->HasKey("Lock_Glass_3"));
        {
            Store::Transaction outer(*store);
            store->SetInt("Coins", 5);
            {
                // A transaction opened inside another one joins it. Its Commit succeeds, but the
                // writes become final with the outer Commit.
                Store::Transaction inner(*store);
                store->SetInt("Lock_Glass_3", 0);
                EXPECT_TRUE(inner.Commit());
            }
            EXPECT_TRUE(outer.Commit());
            // A second Commit has nothing left to commit and reports false, so a caller cannot
            // take it for another successful save.
            EXPECT_FALSE(outer.Commit());  // once only
        }
    }
    // Reopening proves that the outer commit reached the file: Coins is 5 from the outer block and
    // the lock is 0 from the inner one.
    auto store = Store::OpenFolder(dir.Path());
    EXPECT_EQ(store->GetInt("Coins", -1), 5);
    EXPECT_EQ(store->GetInt("Lock_Glass_3", -1), 0);
}

// The listener hears of a write when it is in the file as committed: a write on its own at once,
// writes inside a transaction only at the outermost commit, a rolled-back or failed one never.
TEST(Store, TheCommitListenerHearsOfEachCommittedWriteOnly) {
    TempDir dir;
    auto store = Store::OpenFolder(dir.Path());
    int heard = 0;
    // Counting the calls shows both missing and surplus notices; the expected total moves from 0
    // to 1 to 2 over the test.
    store->SetOnCommitted([&heard] { ++heard; });
    ASSERT_TRUE(store->SetInt("Coins", 10));
    EXPECT_EQ(heard, 1);
    EXPECT_FALSE(store->SetFloat("Volume", std::nanf("")));
    EXPECT_EQ(heard, 1) << "a refused write is not committed";
    {
        Store::Transaction tx(*store);
        store->SetInt("Coins", 0);
    }
    EXPECT_EQ(heard, 1) << "a rolled-back transaction is not committed";
    {
        Store::Transaction outer(*store);
        store->SetInt("Coins", 5);
        {
            Store::Transaction inner(*store);
            store->SetInt("Lock_Glass_3", 0);
            EXPECT_TRUE(inner.Commit());
        }
        EXPECT_EQ(heard, 1) << "nothing is in the file before the outermost commit";
        EXPECT_TRUE(outer.Commit());
    }
    // The listener is called per commit and not per write: the two writes of the nested
    // transactions add one call, taking the count from 1 to 2.
    EXPECT_EQ(heard, 2);
}

// A writer killed with SIGKILL in the middle of a stream of writes keeps every write that had
// returned: the child reports each returned write through a pipe before going on.
TEST(Store, KilledWriterLosesNoReturnedWrite) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a build for the browser has no other processes to kill";
#endif
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The child opens its own store after the fork, since an SQLite connection must not be carried
    // from one process into another.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        auto store = Store::OpenFolder(dir.Path());
        // The count is just a bound that the child should not reach, as the parent kills it far
        // earlier. Numbers divisible by 7 (0, 7, 14) become long texts under "s" keys, the others
        // integers under "k" keys; the check at the end repeats the same split.
        for (int i = 0; i < 1000000; ++i) {
            // A longer text every few writes makes the journal checkpoint during the stream.
            bool ok = i % 7 == 0 ? store->SetString("s" + std::to_string(i), std::string(3000, 'x')).Ok()
                                 : store->SetInt("k" + std::to_string(i), i).Ok();
            // The number goes out only after the write has returned, so whatever the parent reads
            // was already promised as saved. _exit leaves at once, without running the test
            // framework's cleanup in the child.
            if (!ok || write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
        }
        _exit(0);
    }
    // The parent must give up its own writing end, or read would wait for ever after the child's
    // death instead of seeing the end of the pipe.
    close(fds[1]);
    std::vector<int> reported;
    int value = 0;
    // The loop goes on after the kill until the pipe is empty. Numbers still waiting in it belong
    // to returned writes too, so more than 3000 may be reported and each one is checked.
    while (read(fds[0], &value, sizeof value) == sizeof value) {
        reported.push_back(value);
        // Comparing for equality sends the signal once, while later numbers are still being
        // drained.
        if (reported.size() == 3000) kill(pid, SIGKILL);
    }
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Any other ending, such as exit code 3 after a failed write, would mean that the kill did not
    // interrupt the stream and the test proved nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it was killed";
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(reported.size(), 3000u);

    auto store = Store::OpenFolder(dir.Path());
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    int lost = 0;
    // Only reported writes are looked up. One that finished just before the kill but was not yet
    // reported may be present or not, and neither counts as an error.
    for (int i : reported) {
        bool present = i % 7 == 0 ? store->GetString("s" + std::to_string(i)) == std::string(3000, 'x')
                                  : store->GetInt("k" + std::to_string(i), -1) == i;
        if (!present) ++lost;
    }
    EXPECT_EQ(lost, 0) << "of " << reported.size() << " returned writes";
}

// The journal of a store whose last writes were never checkpointed, as a killed process leaves it;
// the writes touch no page but the table's, so the journal cannot mend a damaged first page.
std::string HotJournalBytes(const TempDir& dir) {
    std::string file = dir / "hot.db";
    // RawSql closes its connection, which checkpoints the new table into the file. The journal
    // made afterwards therefore holds the insert and not the creation of the table.
    RawSql(
        file,
        "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; INSERT INTO prefs VALUES ('fromJournal', 1)", nullptr,
                 nullptr, nullptr);
    // The journal has to be read while the connection is open: closing the last connection
    // checkpoints it and deletes the file.
    std::string wal = testutil::ReadAll(file + "-wal");
    sqlite3_close(db);
    return wal;
}

// Writes that many texts of 100 bytes through the store in one transaction and returns the bytes
// of the closed file, a genuine save for the tests to cut up.
std::string RealDatabaseBytes(const TempDir& dir, int keys) {
    std::string file = dir / "source.db";
    {
        auto store = Store::OpenFile(file);
        // Declared after the store, the transaction is destroyed before it, so it never outlives
        // the store it refers to.
        Store::Transaction tx(*store);
        for (int i = 0; i < keys; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
        tx.Commit();
    }  // closing checkpoints the journal into the file
    return testutil::ReadAll(file);
}

// A damaged save is moved aside intact and a fresh store takes its place.
TEST(Store, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
    TempDir src;
    const std::string realDb = RealDatabaseBytes(src, 400);
    const std::string smallDb = RealDatabaseBytes(src, 30);
    // Makes sure that half of the file is still more than 4096 bytes, so the cut loses content but
    // leaves the file header whole.
    ASSERT_GT(realDb.size(), 8192u);
    const std::string hotJournal = HotJournalBytes(src);
    ASSERT_GT(hotJournal.size(), 0u);
    std::string garbage(5000, '\0');
    // A fixed formula gives the same bytes in each run: 13, then 151, then 38, each remainder
    // below 251.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919 + 13) % 251);

    struct Case {
        const char* name;
        std::string bytes;
        std::string wal;  // a journal left beside the file, or empty
    };
    // The cut stores still begin with a real SQLite header, so looking at the start of the file is
    // not enough to find the damage. The last case keeps just the 100 bytes of that header and
    // nothing after it.
    const Case cases[] = {
        {"garbage bytes", garbage, ""},
        {"garbage with a journal beside it", garbage, hotJournal},
        {"text file", "{\"Coins\": 12}\n", ""},
        {"real store cut in half", realDb.substr(0, realDb.size() / 2), ""},
        {"small store cut in half", smallDb.substr(0, smallDb.size() / 2), ""},
        {"header only", realDb.substr(0, 100), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir / "prefs.db";
        testutil::WriteAll(file, c.bytes);
        if (!c.wal.empty()) testutil::WriteAll(file + "-wal", c.wal);

        eng::LogCapture log;
        auto store = Store::OpenFolder(dir.Path());
        EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Recreated);
        EXPECT_FALSE(store->InMemory());
        EXPECT_TRUE(log.Contains("STORE: " + file + " is damaged"));
        const std::string& aside = store->MovedAsidePath();
        // The name carries a stamp of eight and six digits, with a further number allowed at the
        // end for when a name is already taken.
        EXPECT_TRUE(std::regex_match(aside, std::regex(".*/prefs\\.db\\.corrupt-\\d{8}-\\d{6}(-\\d+)?")))
            << aside;
        EXPECT_EQ(testutil::ReadAll(aside), c.bytes) << "the damaged file is kept as it was";
        if (!c.wal.empty()) {
            // SQLite finds a journal by the database's name plus "-wal", so the moved pair must
            // keep matching names to stay usable together.
            EXPECT_EQ(testutil::ReadAll(aside + "-wal"), c.wal) << "the journal goes with its file";
        }
        EXPECT_FALSE(store->HasKey("key1"));
        EXPECT_FALSE(store->HasKey("fromJournal")) << "the old journal must not reach the fresh store";
        ASSERT_TRUE(store->SetInt("Coins", 3));
        // Closes the old store first. In the assignment alone, the right side would open the file
        // while the old store still held it.
        store.reset();
        store = Store::OpenFolder(dir.Path());
        // Opened, not Recreated: the fresh store must be accepted as a good save by the next
        // start.
        EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
        EXPECT_EQ(store->GetInt("Coins", 0), 3);
    }
}

TEST(Store, ForeignTableShapeIsMovedAside) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    // The table has the expected name but other columns, and the file carries no mark, so the
    // layout alone has to give it away.
    RawSql(file, "CREATE TABLE prefs (name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('Coins', 5)");
    auto store = Store::OpenFile(file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Recreated);
    EXPECT_TRUE(store->SetInt("Coins", 1));
    EXPECT_EQ(store->GetInt("Coins", 0), 1);
}

TEST(Store, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    testutil::WriteAll(file, "not a database, first");
    // The path is copied into a string before the temporary store closes at the end of the
    // statement. After that the file is free to be overwritten with the second damaged content.
    std::string first = Store::OpenFile(file)->MovedAsidePath();
    testutil::WriteAll(file, "not a database, second");
    std::string second = Store::OpenFile(file)->MovedAsidePath();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    // Reading both files back shows that the second move did not replace the first one, which
    // different names alone would not prove.
    EXPECT_EQ(testutil::ReadAll(first), "not a database, first");
    EXPECT_EQ(testutil::ReadAll(second), "not a database, second");
}

// Where no file can be written the run goes on with a store in memory.
TEST(Store, FallsBackToMemoryWhenNoFileCanBeMade) {
    TempDir dir;
    // A plain file in place of a parent folder stops the creation even for a user whom permission
    // bits do not hold back.
    testutil::WriteAll(dir / "file", "x");
    eng::LogCapture log;
    auto store = Store::OpenFolder(dir / "file/save");  // a folder inside a plain file
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Memory);
    EXPECT_TRUE(store->InMemory());
    EXPECT_TRUE(log.Contains("STORE: cannot create"));
    ASSERT_TRUE(store->SetInt("Coins", 4));
    EXPECT_EQ(store->GetInt("Coins", 0), 4);
}

TEST(Store, ReadOnlyFolderGivesAMemoryStore) {
    TempDir dir;
    std::string folder = dir / "save";
    fs::create_directory(folder);
    // The flag is used because permission bits do not stop root. Where it cannot be set, the
    // folder would stay writable and the checks would mean nothing, so the test is skipped.
    if (!TempDir::SetImmutable(folder, true)) GTEST_SKIP() << "no immutable flag on this file system";
    eng::LogCapture log;
    auto store = Store::OpenFolder(folder);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Memory);
    EXPECT_TRUE(log.Contains("STORE: cannot create"));
    EXPECT_TRUE(store->SetString("Date", "today"));
    EXPECT_EQ(store->GetString("Date"), "today");
}

TEST(Store, SaveInAReadOnlyFolderIsReadIntoMemory) {
    TempDir dir;
    std::string folder = dir / "save";
    fs::create_directory(folder);
    // The balance must be saved and the store closed before the folder is locked; the temporary
    // store does both within this statement.
    Store::OpenFolder(folder)->SetInt("Coins", 250);
    if (!TempDir::SetImmutable(folder, true)) GTEST_SKIP() << "no immutable flag on this file system";
    eng::LogCapture log;
    auto store = Store::OpenFolder(folder);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::ReadOnlyCopy);
    EXPECT_TRUE(log.Contains("cannot be opened for writing"));
    // A save that cannot be written is still good. Calling it damaged would lead towards moving it
    // aside.
    EXPECT_FALSE(log.Contains("damaged"));
    EXPECT_EQ(store->GetInt("Coins", 0), 250);
    EXPECT_TRUE(store->SetInt("Coins", 300));
    EXPECT_EQ(store->GetInt("Coins", 0), 300);
}

TEST(Store, DamagedFileThatCannotBeMovedGivesAMemoryStore) {
    TempDir dir;
    std::string folder = dir / "save";
    fs::create_directory(folder);
    testutil::WriteAll(folder + "/prefs.db", "garbage garbage garbage");
    if (!TempDir::SetImmutable(folder, true)) GTEST_SKIP() << "no immutable flag on this file system";
    eng::LogCapture log;
    auto store = Store::OpenFolder(folder);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Memory);
    // The words in brackets are SQLite's own message for a file that is not a database, so this
    // check depends on that wording.
    EXPECT_TRUE(log.Contains("STORE: " + folder +
                             "/prefs.db is damaged (file is not a database) and could not be "
                             "moved aside"));
    // With no way to keep a copy, the damaged file must stay as it is and not be overwritten by a
    // fresh store.
    EXPECT_EQ(testutil::ReadAll(folder + "/prefs.db"), "garbage garbage garbage");
    EXPECT_TRUE(store->SetInt("Coins", 1));
}

// A save we may read but not write keeps its values for the run and is left untouched.
TEST(Store, ReadOnlyFileIsCopiedIntoMemory) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    Store::OpenFile(file)->SetInt("Coins", 250);
    // Taken after the store has closed, so the bytes include the saved balance and nothing is left
    // waiting in a journal.
    const std::string before = testutil::ReadAll(file);
    if (!TempDir::SetImmutable(file, true)) GTEST_SKIP() << "no immutable flag on this file system";
    eng::LogCapture log;
    auto store = Store::OpenFile(file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::ReadOnlyCopy);
    EXPECT_TRUE(log.Contains("cannot be opened for writing"));
    EXPECT_EQ(store->GetInt("Coins", 0), 250);
    EXPECT_TRUE(store->SetInt("Coins", 300));
    EXPECT_EQ(store->GetInt("Coins", 0), 300);
    // Closing comes before the comparison so that anything written back at close would be noticed
    // as well: the 300 stays in memory and the file keeps its 250.
    store.reset();
    EXPECT_EQ(testutil::ReadAll(file), before);
}

// A save locked by another process is not damaged: it must not be moved aside.
TEST(Store, LockedFileIsLeftInPlace) {
    TempDir dir;
    std::string file = dir / "prefs.db";
    // Built without marks but in the store's own layout, so it is accepted as a save once the lock
    // is gone.
    RawSql(file,
           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
           "INSERT INTO prefs VALUES ('Coins', 8)");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // SQLite's locks also hold between two connections of one process, so no second process is
    // needed. The file is in the default rollback-journal mode, where an exclusive transaction
    // keeps out readers as well as writers.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    eng::LogCapture log;
    auto store = Store::OpenFile(file);
    // Memory and not ReadOnlyCopy, because under this lock the values cannot even be read.
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Memory);
    EXPECT_TRUE(log.Contains("is locked by another process"));
    EXPECT_TRUE(store->MovedAsidePath().empty());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    store = Store::OpenFile(file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    EXPECT_EQ(store->GetInt("Coins", 0), 8);
}

TEST(Store, CurrentIsTheInstalledStoreOrAMemoryStandIn) {
    // SetCurrent hands back the store that was installed before; it is kept so the last line can
    // put it back for the tests that follow.
    Store* before = Store::SetCurrent(nullptr);
    Store& standIn = Store::Current();
    EXPECT_TRUE(standIn.InMemory());
    EXPECT_TRUE(standIn.SetInt("x", 1));
    {
        auto mine = Store::OpenMemory();
        // Declared after the store, the scope ends first and takes the store out of use while it
        // still exists.
        Store::ScopedCurrent scope(*mine);
        EXPECT_EQ(&Store::Current(), mine.get());
    }
    EXPECT_EQ(&Store::Current(), &standIn);
    {
        auto mine = Store::OpenMemory();
        // Installed without a scope, so nothing but the store's own destructor can keep Current
        // from referring to a destroyed object.
        Store::SetCurrent(mine.get());
    }  // a store that goes away uninstalls itself
    EXPECT_EQ(&Store::Current(), &standIn);
    Store::SetCurrent(before);
}

}  // namespace
