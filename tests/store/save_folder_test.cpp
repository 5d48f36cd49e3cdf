// What can lie in the save folder besides a good save, and how each keeps the player's progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>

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

// Where a journal that is not the save's own is moved to.
const std::string kStrangerJournal = "prefs\\.db\\.foreign-\\d{8}-\\d{6}(-\\d+)?-wal";

// The files in a folder whose names match a pattern.
std::vector<std::string> Matching(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (std::regex_match(entry.path().filename().string(), std::regex(pattern)))
            found.push_back(entry.path().string());
    return found;
}

// The journal another SQLite database leaves behind when its program is killed: the database is
// built by setup and checkpointed, then change is written to the journal only.
struct Journal {
    std::string wal, shm;
};
Journal StrangersJournal(const std::string& setup, const std::string& change) {
    TempDir dir;
    std::string file = dir / "other.db";
    testutil::RawSql(file, "PRAGMA journal_mode=WAL;" + setup);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, ("PRAGMA wal_autocheckpoint=0;" + change).c_str(), nullptr, nullptr, nullptr);
    Journal j{testutil::ReadAll(file + "-wal"), testutil::ReadAll(file + "-shm")};
    sqlite3_close(db);
    return j;
}

TEST(SaveFolder, UnmarkedSaveKeepsItsValuesAndIsMarkedOnFirstOpen) {
    UnmarkedSave save;
    {
        eng::LogCapture log;
        auto store = Store::OpenFile(save.file);
        EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
        EXPECT_TRUE(log.Contains("STORE: marked " + save.file + " as this game's save"));
        ExpectFixtureValues(*store);
    }
    EXPECT_EQ(RawInt(save.file, "PRAGMA application_id"), Store::kApplicationId);
    EXPECT_EQ(RawInt(save.file, "PRAGMA user_version"), Store::kSchemaVersion);
    eng::LogCapture log;
    auto store = Store::OpenFile(save.file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    EXPECT_FALSE(log.Contains("marked"));
    ExpectFixtureValues(*store);
}

// The game killed with writes still in its own journal: they are the player's latest progress.
TEST(SaveFolder, UnmarkedSavesOwnJournalIsReplayed) {
    UnmarkedSave save;
    const std::string before = testutil::ReadAll(save.file);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(save.file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA wal_autocheckpoint=0; UPDATE prefs SET value = 5000 WHERE key = 'Scores'",
                 nullptr, nullptr, nullptr);
    const std::string wal = testutil::ReadAll(save.file + "-wal");
    sqlite3_close(db);
    testutil::WriteAll(save.file, before);  // as the killed run left it: the change only in the journal
    testutil::WriteAll(save.file + "-wal", wal);
    ASSERT_GT(wal.size(), 0u);

    eng::LogCapture log;
    auto store = Store::OpenFile(save.file);
    EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
    EXPECT_EQ(store->GetInt("Scores", -1), 5000);
    EXPECT_FALSE(log.Contains("journal of"));
    EXPECT_TRUE(Matching(save.dir.Path(), ".*foreign.*").empty());
}

// Another database's journal left beside the save (a restored backup, a copied folder) must not be
// replayed into it: it would replace the player's pages with its own.
TEST(SaveFolder, ForeignJournalBesideTheSaveIsMovedAsideAndTheCoinsStay) {
    struct Case {
        const char* name;
        Journal journal;
    };
    const Case cases[] = {
        {"another program's tables", StrangersJournal("CREATE TABLE t (a); INSERT INTO t VALUES (1)",
                                                      "INSERT INTO t VALUES (2); CREATE TABLE u (b)")},
        {"a table of our name in another shape",
         StrangersJournal("CREATE TABLE prefs (name TEXT, amount INTEGER)",
                          "INSERT INTO prefs VALUES ('Scores', 1); CREATE INDEX i ON prefs (amount)")},
        {"a journal that empties the database",
         StrangersJournal("CREATE TABLE t (a); INSERT INTO t VALUES (1)", "DROP TABLE t")},
        {"only a data page, none of the schema",
         StrangersJournal("CREATE TABLE t (a); INSERT INTO t VALUES (1)", "UPDATE t SET a = 2")},
    };
    struct Beside {
        const char* name;
        bool marked;    // opened once by the store before the stranger came
        bool indexDir;  // the index name is a directory, so the store holds the save for itself
    };
    const Beside variants[] = {
        {"unmarked save", false, false},
        {"marked save", true, false},
        {"marked save, index name a directory", true, true},
    };
    for (const Beside& v : variants) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + v.name);
            UnmarkedSave save;
            if (v.marked) Store::OpenFile(save.file);
            const std::string before = testutil::ReadAll(save.file);
            testutil::WriteAll(save.file + "-wal", c.journal.wal);
            if (v.indexDir)
                fs::create_directory(save.file + "-shm");
            else
                testutil::WriteAll(save.file + "-shm", c.journal.shm);
            {
                eng::LogCapture log;
                auto store = Store::OpenFile(save.file);
                EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
                EXPECT_FALSE(store->InMemory());
                ExpectFixtureValues(*store);
                EXPECT_TRUE(log.Contains("STORE: " + save.file + "-wal is not the journal of " + save.file));
                std::vector<std::string> aside = Matching(save.dir.Path(), kStrangerJournal);
                EXPECT_EQ(aside.size(), 1u);
                if (aside.size() == 1) {
                    EXPECT_TRUE(testutil::ReadAll(aside[0]) == c.journal.wal)
                        << "the stranger is kept as it was";
                }
            }
            // A marked save needs no write at open, so closing leaves its bytes as they were.
            if (v.marked) {
                EXPECT_TRUE(testutil::ReadAll(save.file) == before) << "the save changed";
            }
            EXPECT_TRUE(Store::OpenFile(save.file)->SetInt("Scores", 4322));
            eng::LogCapture log;
            auto store = Store::OpenFile(save.file);
            EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
            EXPECT_EQ(store->GetInt("Scores", -1), 4322);
            EXPECT_FALSE(log.Contains("journal of"));
        }
    }
}

// The marks say whose a database is and which layout it has.
TEST(SaveFolder, MarksDecideWhoseTheDatabaseIs) {
    const std::string layout =
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO prefs VALUES ('Scores', 70);";
    struct Case {
        const char* name;
        std::string sql;
        Store::OpenOutcome outcome;
        const char* line;  // a line the open logs, or empty
        long long versionAfter;
    };
    const Case cases[] = {
        {"ours",
         layout + "PRAGMA application_id = " + std::to_string(Store::kApplicationId) +
             "; PRAGMA user_version = 1",
         Store::OpenOutcome::Opened, "", 1},
        {"ours, from a newer game",
         layout + "PRAGMA application_id = " + std::to_string(Store::kApplicationId) +
             "; PRAGMA user_version = 9",
         Store::OpenOutcome::Opened, "was written by a newer version of the game", 9},
        {"our layout, another program's mark", layout + "PRAGMA application_id = 1234567",
         Store::OpenOutcome::Recreated, "is not this game's save", Store::kSchemaVersion},
        {"unmarked, another layout",
         "CREATE TABLE prefs (name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('Scores', 70)",
         Store::OpenOutcome::Recreated, "is not this game's save", Store::kSchemaVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir / "prefs.db";
        testutil::RawSql(file, c.sql);
        const std::string before = testutil::ReadAll(file);
        eng::LogCapture log;
        auto store = Store::OpenFile(file);
        EXPECT_EQ(store->Outcome(), c.outcome);
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        if (c.outcome == Store::OpenOutcome::Opened) {
            EXPECT_EQ(store->GetInt("Scores", -1), 70);
        } else {
            EXPECT_TRUE(testutil::ReadAll(store->MovedAsidePath()) == before)
                << "the stranger is kept as it was";
            EXPECT_FALSE(store->HasKey("Scores"));
        }
        store.reset();
        EXPECT_EQ(RawInt(file, "PRAGMA application_id"), Store::kApplicationId);
        EXPECT_EQ(RawInt(file, "PRAGMA user_version"), c.versionAfter);
    }
}

// An empty save file (a full disk, a copy that failed) is said before it is used, and a journal
// beside a save with no pages cannot be its journal: SQLite would delete it unread.
TEST(SaveFolder, EmptyOrMissingSaveWithAJournalBesideIt) {
    const Journal journal =
        StrangersJournal("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                         "INSERT INTO prefs VALUES ('Scores', 9)");
    struct Case {
        const char* name;
        bool emptyFile;
        bool withJournal;
        const char* line;
    };
    const Case cases[] = {
        {"empty file", true, false, " is empty (0 bytes); starting a fresh store in it"},
        {"empty file and a journal", true, true, "-wal has no save to belong to"},
        {"only a journal", false, true, "-wal has no save to belong to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string file = dir / "prefs.db";
        if (c.emptyFile) testutil::WriteAll(file, "");
        if (c.withJournal) testutil::WriteAll(file + "-wal", journal.wal);
        {
            eng::LogCapture log;
            auto store = Store::OpenFile(file);
            EXPECT_EQ(store->Outcome(), Store::OpenOutcome::Opened);
            EXPECT_TRUE(log.Contains(std::string("STORE: ") + file + c.line));
            if (c.emptyFile) {
                EXPECT_TRUE(log.Contains(" is empty (0 bytes)"));
            }
            EXPECT_TRUE(store->SetInt("Scores", 3));
        }
        if (c.withJournal) {
            std::vector<std::string> aside = Matching(dir.Path(), kStrangerJournal);
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(testutil::ReadAll(aside[0]) == journal.wal) << "the journal is kept as it was";
        }
        auto store = Store::OpenFile(file);
        EXPECT_EQ(store->GetInt("Scores", -1), 3);
    }
}

// Runs body in a child process that an alarm ends should it block, so a store that hangs on a
// file fails this test instead of stopping the run. The body answers with an empty string or
// what went wrong.
std::string InGuardedChild(const std::function<std::string()>& body) {
#ifdef __EMSCRIPTEN__
    // A build for the browser has no other processes: the body runs here, and a store that
    // blocks holds the run until the test's time runs out.
    return body();
#endif
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        alarm(120);
        std::string answer = body();
        if (answer.empty()) answer = "ok";
        ssize_t n = write(fds[1], answer.data(), answer.size());
        _exit(n == ssize_t(answer.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "the store blocked on the file";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed: " + answer;
    return answer == "ok" ? "" : answer;
}

enum class Thing { Fifo, Directory, Socket };

bool MakeThing(const std::string& path, Thing thing) {
    switch (thing) {
        case Thing::Fifo:
            return mkfifo(path.c_str(), 0644) == 0;
        case Thing::Directory:
            return mkdir(path.c_str(), 0755) == 0;
        case Thing::Socket: {
            int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            if (fd < 0 || path.size() >= sizeof addr.sun_path) return false;
            path.copy(addr.sun_path, path.size());
            bool ok = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(fd);
            return ok;
        }
    }
    return false;
}

// Something that is not a plain file where the save or its journal files go: the start never
// blocks on it, and the player's values are kept and go on being saved.
TEST(SaveFolder, NonRegularFilesNeverBlockTheStartOrStopTheSaving) {
    struct Case {
        const char* name;
        const char* suffix;  // which of the three names: "", "-wal" or "-shm"
        Thing thing;
        const char* line;
    };
    const Case cases[] = {
        {"the save is a FIFO", "", Thing::Fifo, " is not a regular file (a FIFO); moved it to "},
        {"the save is a directory", "", Thing::Directory,
         " is not a regular file (a directory); moved it to "},
        {"the save is a socket", "", Thing::Socket, " is not a regular file (a socket); moved it to "},
        {"the journal is a FIFO", "-wal", Thing::Fifo, "-wal is not a regular file (a FIFO); moved it to "},
        {"the journal is a directory", "-wal", Thing::Directory,
         "-wal is not a regular file (a directory); moved it to "},
        {"the index is a FIFO", "-shm", Thing::Fifo, "-shm is not a regular file (a FIFO); "},
        {"the index is a directory", "-shm", Thing::Directory, "-shm is not a regular file (a directory); "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifdef __EMSCRIPTEN__
        // node's file system, under the tests of the browser build, makes neither: a FIFO comes
        // out as a plain empty file, a socket not at all.
        if (c.thing != Thing::Directory) continue;
#endif
        UnmarkedSave save;
        const bool saveItself = *c.suffix == 0;
        const std::string strange = save.file + c.suffix;
        if (saveItself) fs::remove(save.file);
        ASSERT_TRUE(MakeThing(strange, c.thing));
        std::string failure = InGuardedChild([&]() -> std::string {
            eng::LogCapture log;
            auto store = Store::OpenFile(save.file);
            if (store->InMemory()) return "the store is in memory";
            if (saveItself) {
                if (store->Outcome() != Store::OpenOutcome::Recreated) return "not a fresh store";
                if (fs::symlink_status(store->MovedAsidePath()).type() == fs::file_type::regular)
                    return "the strange file was not moved aside as it was";
            } else if (store->GetInt("Scores", -1) != 4321) {
                return "the coins are gone";
            }
            if (!store->SetInt("Scores", 777)) return "the write failed";
            store.reset();
            store = Store::OpenFile(save.file);
            if (store->InMemory() || store->GetInt("Scores", -1) != 777) return "the write did not last";
            if (!store->SetInt("Scores", 778)) return "the write after reopening failed";
            if (!log.Contains("STORE: " + save.file + c.line)) return "no line about " + strange;
            return {};
        });
        EXPECT_EQ(failure, "");
    }
}

}  // namespace
