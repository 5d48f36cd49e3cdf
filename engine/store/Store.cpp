#include "engine/store/Store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// WAL with synchronous=FULL: every commit is fsynced, so a write that has returned survives a
// killed process and a power cut alike. Measured with bench/bench_store.cpp at about 0.15 ms per
// write, well inside a frame. Should a device's flash make that too slow, NORMAL is the fallback:
// in WAL mode it still survives a killed process (the commit is in the kernel's cache) and loses
// only the last commits on a power cut.
constexpr const char* kSynchronous = "PRAGMA synchronous=FULL";
#ifdef __EMSCRIPTEN__
// The browser's file system has no shared memory for the journal's index, and it persists whole
// files between frames: a rollback journal leaves the save alone consistent after every commit.
constexpr const char* kJournalMode = "delete";
#else
constexpr const char* kJournalMode = "wal";
#endif

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
// The value column has no declared type, so SQLite keeps each value's own kind (INTEGER, REAL,
// TEXT) exactly as bound; that kind is what tells an int key from a float key.
constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";

Store* g_current = nullptr;

const char* KindOfValue(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a float";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "null";
    }
}

// A value of another kind than the one asked for reads as the default; the line names what was
// found, since a default read silently (a balance of 0) looks like lost progress.
bool IsOfKind(std::string_view key, int type, int wanted) {
    if (type == wanted) return true;
    Log::Warning("STORE: \"{}\" holds {}, not {}; using the default", key, KindOfValue(type),
                 KindOfValue(wanted));
    return false;
}

// What went wrong while opening a file: damage, and a database that is not this game's save, mean
// the file is moved aside and replaced; the others leave the file where it is.
enum class Failure { None, Damaged, Foreign, Busy, ReadOnly, CannotCreate };

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

bool PathPresent(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// What lies at one of the save's names, found without opening anything that could block.
struct FileLook {
    enum Type { Missing, Regular, Other } type = Missing;
    const char* kind = "";  // what an Other is, for the log
    off_t size = 0;
};

const char* KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a plain file";
}

// SQLite opens its files with a blocking open() and reads them as plain files: a FIFO there would
// stop the start for ever, a directory makes every write fail. The type is read with lstat/stat,
// which never block, and only a regular file is opened, with O_NONBLOCK, to confirm what the name
// leads to.
FileLook Look(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    // A link that leads nowhere: SQLite makes the file it names, as it would a missing one.
    if (S_ISLNK(st.st_mode) && stat(path.c_str(), &st) != 0) return {};
    if (!S_ISREG(st.st_mode)) return {FileLook::Other, KindOfFile(st.st_mode)};
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {FileLook::Regular, "", st.st_size};  // unreadable: SQLite's open says why
    struct stat opened {};
    bool ok = fstat(fd, &opened) == 0;
    close(fd);
    if (ok && !S_ISREG(opened.st_mode)) return {FileLook::Other, KindOfFile(opened.st_mode)};
    return {FileLook::Regular, "", ok ? opened.st_size : st.st_size};
}

// Moves the journal (and its index, when that is a plain file) out of the save's way, to
// "<file>.foreign-<time>-wal", kept for a look; the save itself stays. Returns the journal's new
// name, or empty with error set.
std::string MoveStrangersAside(const std::string& path, std::string& error) {
    std::string base = path + ".foreign-" + Timestamp();
    std::string target = base;
    for (int n = 2; PathPresent(target + "-wal") || PathPresent(target + "-shm"); ++n)
        target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path + "-wal", target + "-wal", ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // The index describes the journal that just left; SQLite rebuilds one for the save. One that is
    // not a plain file stays, and the store works without it.
    if (Look(path + "-shm").type == FileLook::Regular) {
        fs::rename(path + "-shm", target + "-shm", ec);
        if (ec) fs::remove(path + "-shm", ec);
    }
    return target + "-wal";
}

// Renames the file and its WAL companions. The WAL must go with it: left behind, SQLite would
// replay its frames into the fresh file and bring the damage back.
std::string MoveAside(const std::string& path, std::string& error) {
    std::string base = path + ".corrupt-" + Timestamp();
    std::string target = base;
    for (int n = 2; PathPresent(target); ++n) target = base + "-" + std::to_string(n);
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* companion : {"-wal", "-shm"}) {
        if (!PathPresent(path + companion)) continue;
        fs::rename(path + companion, target + companion, ec);
        if (ec) {
            // A stale -shm is harmless, a stale -wal is not: remove what cannot be moved.
            fs::remove(path + companion, ec);
            if (ec && std::string_view(companion) == "-wal") {
                // The file itself is already aside; put it back rather than leave it split.
                error = "its journal cannot be moved: " + ec.message();
                fs::rename(target, path, ec);
                return {};
            }
        }
    }
    return target;
}

Failure Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Failure::Busy;
        // Refused access is not damage: the file stays where it is and is only read.
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return Failure::ReadOnly;
        default:
            return Failure::Damaged;
    }
}

}  // namespace

// Opening steps, kept out of the header so sqlite3.h stays private to this file.
struct StoreOpener {
    // Opens and checks one file; on failure db is closed and the reason returned. exclusive keeps
    // the journal's index in memory (the save's index name cannot be used), which also holds the
    // save for this process alone.
    static Failure TryOpen(const std::string& path, sqlite3*& db, std::string& why, bool exclusive) {
        db = nullptr;
        bool existed = PathPresent(path);
        // Only a journal with frames in it (more than its 32-byte header) can change what is read.
        FileLook journal = Look(path + "-wal");
        bool journalBeside = journal.type == FileLook::Regular && journal.size > 32;
        // Without a usable index a second connection cannot read the journal, so the writable one
        // below does the checking alone.
        if (existed && !exclusive) {
            Failure f = CheckWithoutWriting(path, journalBeside, why);
            if (f != Failure::None) return f;
        }
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            sqlite3_close_v2(db);
            db = nullptr;
            return existed ? Classify(rc) : Failure::CannotCreate;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, 2000);
        // Until the file has passed its checks, closing must not checkpoint the journal into it: a
        // journal that is not the save's own would overwrite the player's pages.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Failure f = exclusive ? Exec(db, "PRAGMA locking_mode=EXCLUSIVE", why) : Failure::None;
        if (f == Failure::None) f = Verify(db, journalBeside, why);
        if (f == Failure::None && sqlite3_db_readonly(db, "main") == 1) {
            why = "the file is read-only";
            f = Failure::ReadOnly;
        }
        if (f == Failure::None) f = Configure(db, why);
        if (f == Failure::None) f = Mark(db, path, why);
        if (f != Failure::None) {
            sqlite3_close_v2(db);
            db = nullptr;
            if ((f == Failure::Damaged || f == Failure::Foreign) && !existed) f = Failure::CannotCreate;
            return f;
        }
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return f;
    }

    // The first look at an existing file is read-only: a writable connection would checkpoint a
    // journal into a damaged file when it closes, changing the very file we keep as evidence.
    static Failure CheckWithoutWriting(const std::string& path, bool journalBeside, std::string& why) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        Failure f = Failure::None;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, 2000);
            f = Verify(db, journalBeside, why);
        } else {
            why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            f = Classify(rc);
        }
        sqlite3_close_v2(db);
        // Read-only refusals (a journal that needs rolling back) are for the writable open to judge.
        return f == Failure::ReadOnly ? Failure::None : f;
    }

    // quick_check reads every page, so a file that is not SQLite, a truncated one and one with
    // broken pages all fail here rather than at some later read.
    static Failure Check(sqlite3* db, std::string& why) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        Failure f = Failure::None;
        if (rc == SQLITE_ROW) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!text || std::string_view(text) != "ok") {
                why = std::string("quick_check: ") + (text ? text : "no answer");
                f = Failure::Damaged;
            }
        } else {
            why = sqlite3_errmsg(db);
            f = Classify(rc);
        }
        sqlite3_finalize(st);
        return f;
    }

    // The first column of a one-row query; nothing when it cannot be read.
    static std::optional<sqlite3_int64> QueryInt(sqlite3* db, const char* sql, int& rc) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        std::optional<sqlite3_int64> value;
        if (rc == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return value;
    }

    // Whose database this is. Ours carries our application id; saves from before the mark carry
    // none and are known by their table. A database with nothing in it yet is ours to fill, unless
    // a journal beside it is what emptied it.
    static Failure CheckOwner(sqlite3* db, bool journalBeside, std::string& why) {
        int rc = SQLITE_OK;
        auto fail = [&] {
            why = sqlite3_errmsg(db);
            return Classify(rc);
        };
        auto id = QueryInt(db, "PRAGMA application_id", rc);
        if (!id) return fail();
        if (*id == Store::kApplicationId) return Failure::None;
        if (*id != 0) {
            why = fmt::format("application id {:#010x}", *id);
            return Failure::Foreign;
        }
        auto objects = QueryInt(db, "SELECT count(*) FROM sqlite_schema", rc);
        if (!objects) return fail();
        if (*objects == 0 && !journalBeside) return Failure::None;
        if (*objects == 0) {
            why = "an empty database";
            return Failure::Foreign;
        }
        auto columns = QueryInt(db,
                                "SELECT count(*) = 2 AND sum(name = 'key' AND pk = 1) = 1 AND "
                                "sum(name = 'value' AND pk = 0) = 1 FROM pragma_table_info('prefs')",
                                rc);
        if (!columns) return fail();
        if (*columns == 1) return Failure::None;
        why = "no table of this game's layout";
        return Failure::Foreign;
    }

    // The checks a file must pass before it is used: readable throughout, and ours.
    static Failure Verify(sqlite3* db, bool journalBeside, std::string& why) {
        Failure f = Check(db, why);
        return f == Failure::None ? CheckOwner(db, journalBeside, why) : f;
    }

    // The save on its own, its journal left unread: SQLite opens an immutable file without its
    // journal, its index or its locks, and cannot write it.
    static Failure VerifyWithoutJournal(const std::string& path, std::string& why) {
        sqlite3* db = nullptr;
        std::string name = FileUri(path) + "?immutable=1";
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Failure f = rc == SQLITE_OK ? Verify(db, false, why) : Classify(rc);
        if (rc != SQLITE_OK) why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return f;
    }

    static Failure Exec(sqlite3* db, const char* sql, std::string& why) {
        char* err = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc == SQLITE_OK) return Failure::None;
        why = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        return Classify(rc);
    }

    // Makes the table if it is missing and marks a save that has no mark yet; a save of a newer
    // layout is read as it is and keeps its version.
    static Failure Mark(sqlite3* db, const std::string& path, std::string& why) {
        int rc = SQLITE_OK;
        auto id = QueryInt(db, "PRAGMA application_id", rc);
        auto version = QueryInt(db, "PRAGMA user_version", rc);
        auto tables = QueryInt(db, "SELECT count(*) FROM sqlite_schema", rc);
        if (!id || !version || !tables) {
            why = sqlite3_errmsg(db);
            return Classify(rc);
        }
        if (*id == Store::kApplicationId) {
            if (*version > Store::kSchemaVersion)
                Log::Warning(
                    "STORE: {} was written by a newer version of the game (layout {}, this one knows {}); "
                    "its values are used as they are",
                    path, *version, Store::kSchemaVersion);
            return Exec(db, kCreateTable, why);
        }
        const std::string mark =
            fmt::format("BEGIN IMMEDIATE; {}; PRAGMA application_id = {}; PRAGMA user_version = {}; COMMIT",
                        kCreateTable, Store::kApplicationId, Store::kSchemaVersion);
        Failure f = Exec(db, mark.c_str(), why);
        if (f != Failure::None) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return f;
        }
        if (*tables > 0) Log::Info("STORE: marked {} as this game's save", path);
        return Failure::None;
    }

    static Failure Configure(sqlite3* db, std::string& why) {
        sqlite3_stmt* st = nullptr;
        const std::string pragma = fmt::format("PRAGMA journal_mode={}", kJournalMode);
        int rc = sqlite3_prepare_v2(db, pragma.c_str(), -1, &st, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            auto mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (!mode || std::string_view(mode) != kJournalMode)
                Log::Warning("STORE: journal mode is {} instead of {}", mode ? mode : "unknown",
                             kJournalMode);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) {
            why = sqlite3_errmsg(db);
            return Classify(rc);
        }
        return Exec(db, kSynchronous, why);
    }

    static std::unique_ptr<Store> Adopt(sqlite3* db, std::string path, Store::OpenOutcome outcome) {
        std::unique_ptr<Store> store(new Store());
        store->db_ = db;
        store->path_ = std::move(path);
        store->outcome_ = outcome;
        return store;
    }

    static std::unique_ptr<Store> Memory(Store::OpenOutcome outcome) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
                SQLITE_OK ||
            sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
            // Only an out-of-memory start gets here; there is nothing left to fall back to.
            Log::Error("STORE: cannot create an in-memory store: {}", db ? sqlite3_errmsg(db) : "no memory");
            sqlite3_close_v2(db);
            db = nullptr;
        }
        auto store = Adopt(db, {}, outcome);
        if (db && !store->Prepare()) {
            Log::Error("STORE: cannot prepare the in-memory store: {}", sqlite3_errmsg(db));
            sqlite3_finalize(store->get_);
            sqlite3_finalize(store->set_);
            store->get_ = store->set_ = nullptr;
            sqlite3_close_v2(store->db_);
            store->db_ = nullptr;
        }
        return store;
    }

    // A file URI for a path: the characters URIs give a meaning to are escaped.
    static std::string FileUri(const std::string& path) {
        std::string uri = "file:";
        for (unsigned char c : path) {
            if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7f)
                uri += fmt::format("%{:02X}", c);
            else
                uri += char(c);
        }
        return uri;
    }

    // Opens a file only to read it. A read-only folder cannot hold the journal's index file, so the
    // second try tells SQLite the file will not change and needs no index; a journal left beside
    // it is then not read, which loses at most the writes of a run that was killed.
    // Without readJournal only the second try is made: the journal beside the file is not to be
    // trusted (or not even opened).
    static sqlite3* OpenForCopy(const std::string& path, bool readJournal) {
        for (bool immutable : {false, true}) {
            if (!immutable && !readJournal) continue;
            sqlite3* db = nullptr;
            std::string name = immutable ? FileUri(path) + "?immutable=1" : path;
            int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
            std::string why;
            if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) == SQLITE_OK &&
                Check(db, why) == Failure::None)
                return db;
            sqlite3_close_v2(db);
        }
        return nullptr;
    }

    // The values of a file we may read but not write, copied into memory for this run.
    static std::unique_ptr<Store> ReadOnlyCopy(const std::string& path, bool readJournal) {
        auto store = Memory(Store::OpenOutcome::ReadOnlyCopy);
        if (!store->db_) return store;
        sqlite3* src = OpenForCopy(path, readJournal);
        bool copied = false;
        if (src) {
            sqlite3_finalize(store->get_);
            sqlite3_finalize(store->set_);
            store->get_ = store->set_ = nullptr;
            if (sqlite3_backup* b = sqlite3_backup_init(store->db_, "main", src, "main")) {
                copied = sqlite3_backup_step(b, -1) == SQLITE_DONE;
                sqlite3_backup_finish(b);
            }
            copied = copied &&
                     sqlite3_exec(store->db_, kCreateTable, nullptr, nullptr, nullptr) == SQLITE_OK &&
                     store->Prepare();
            sqlite3_close_v2(src);
        }
        if (copied) return store;
        Log::Error("STORE: could not read {} either; starting from defaults", path);
        return Memory(Store::OpenOutcome::Memory);
    }

    // Moves the file aside (what says why, for the log) and starts a fresh store in its place.
    static std::unique_ptr<Store> Replace(const std::string& path, const std::string& what, bool exclusive) {
        std::string moveError;
        std::string aside = MoveAside(path, moveError);
        if (aside.empty()) {
            Log::Error("STORE: {} {} and could not be moved aside ({}); this run keeps its values in memory",
                       path, what, moveError);
            return Memory(Store::OpenOutcome::Memory);
        }
        Log::Error("STORE: {} {}; moved it to {} and started a fresh store", path, what, aside);
        sqlite3* db = nullptr;
        std::string why;
        if (TryOpen(path, db, why, exclusive) == Failure::None) {
            auto store = Adopt(db, path, Store::OpenOutcome::Recreated);
            store->movedAside_ = aside;
            if (store->Prepare()) return store;
            why = sqlite3_errmsg(db);
        }
        Log::Error("STORE: cannot start a fresh store at {} ({}); this run keeps its values in memory", path,
                   why);
        auto store = Memory(Store::OpenOutcome::Memory);
        store->movedAside_ = aside;
        return store;
    }

    static std::unique_ptr<Store> Open(const std::string& path) {
        std::error_code ec;
        fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);

        // The three names are looked at before SQLite opens any of them.
        FileLook save = Look(path);
        bool exclusive = false;
        FileLook index = Look(path + "-shm");
        if (index.type == FileLook::Other) {
            // SQLite keeps the journal's index in memory when it holds the save for itself, so the
            // name is never opened and the save goes on being written.
            exclusive = true;
            Log::Warning(
                "STORE: {}-shm is not a regular file ({}); the journal's index is kept in memory and this "
                "run holds the save for itself",
                path, index.kind);
        }
        if (save.type == FileLook::Other)
            return Replace(path, fmt::format("is not a regular file ({})", save.kind), exclusive);
        if (save.type == FileLook::Regular && save.size == 0)
            Log::Warning("STORE: {} is empty (0 bytes); starting a fresh store in it", path);

        FileLook journal = Look(path + "-wal");
        std::string moveError;
        if (journal.type == FileLook::Other) {
            std::string aside = MoveStrangersAside(path, moveError);
            if (aside.empty()) {
                Log::Error(
                    "STORE: {}-wal is not a regular file ({}) and could not be moved aside ({}); this run "
                    "keeps the save's values in memory",
                    path, journal.kind, moveError);
                return ReadOnlyCopy(path, false);
            }
            Log::Error("STORE: {}-wal is not a regular file ({}); moved it to {}", path, journal.kind, aside);
        } else if (journal.type == FileLook::Regular && save.size == 0) {
            // SQLite deletes, unread, a journal beside a save that has no pages: kept for a look instead.
            std::string aside = MoveStrangersAside(path, moveError);
            if (aside.empty())
                Log::Error("STORE: {}-wal has no save to belong to and could not be moved aside ({})", path,
                           moveError);
            else
                Log::Warning("STORE: {}-wal has no save to belong to; moved it to {}", path, aside);
        }

        sqlite3* db = nullptr;
        std::string why;
        Failure f = TryOpen(path, db, why, exclusive);
        if ((f == Failure::Damaged || f == Failure::Foreign) &&
            Look(path + "-wal").type == FileLook::Regular) {
            // The save fails together with the journal beside it, but may be whole on its own: then
            // the journal is another database's (a restored backup, a copied folder) and replaying it
            // would replace the player's pages with its own.
            std::string alone;
            if (VerifyWithoutJournal(path, alone) == Failure::None) {
                std::string aside = MoveStrangersAside(path, moveError);
                if (aside.empty()) {
                    Log::Error(
                        "STORE: {}-wal is not the journal of {} ({}) and could not be moved aside ({}); this "
                        "run keeps the save's values in memory",
                        path, path, why, moveError);
                    return ReadOnlyCopy(path, false);
                }
                Log::Error("STORE: {}-wal is not the journal of {} ({}); moved it to {} and kept the save",
                           path, path, why, aside);
                f = TryOpen(path, db, why, exclusive);
            }
        }
        if (f == Failure::None) {
            auto store = Adopt(db, path, Store::OpenOutcome::Opened);
            if (store->Prepare()) return store;
            why = sqlite3_errmsg(db);
            store.reset();
            f = Failure::Damaged;  // a table of another shape
        }
        switch (f) {
            case Failure::ReadOnly:
                Log::Error(
                    "STORE: {} cannot be opened for writing ({}); this run keeps its changes in memory", path,
                    why);
                return ReadOnlyCopy(path, true);
            case Failure::Busy:
                Log::Error("STORE: {} is locked by another process ({}); this run keeps its values in memory",
                           path, why);
                return Memory(Store::OpenOutcome::Memory);
            case Failure::CannotCreate:
                Log::Error("STORE: cannot create {} ({}); this run keeps its values in memory", path, why);
                return Memory(Store::OpenOutcome::Memory);
            case Failure::Foreign:
                return Replace(path, fmt::format("is not this game's save ({})", why), exclusive);
            case Failure::Damaged:
            case Failure::None:
                break;
        }
        return Replace(path, fmt::format("is damaged ({})", why), exclusive);
    }
};

std::unique_ptr<Store> Store::OpenFolder(const std::string& folder) {
    return StoreOpener::Open((fs::path(folder) / kFileName).string());
}

std::unique_ptr<Store> Store::OpenFile(const std::string& filePath) {
    return StoreOpener::Open(filePath);
}

std::unique_ptr<Store> Store::OpenMemory() {
    return StoreOpener::Memory(OpenOutcome::Memory);
}

Store::~Store() {
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_close_v2(db_);
    if (g_current == this) g_current = nullptr;
}

bool Store::Prepare() {
    return sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &get_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &set_, nullptr) == SQLITE_OK;
}

sqlite3_stmt* Store::Select(std::string_view key) const {
    if (!get_) return nullptr;
    sqlite3_reset(get_);
    sqlite3_bind_text(get_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW) return get_;
    if (rc != SQLITE_DONE) Log::Error("STORE: read of \"{}\" failed: {}", key, sqlite3_errmsg(db_));
    sqlite3_reset(get_);
    return nullptr;
}

std::optional<Store::Kind> Store::KindOf(std::string_view key) const {
    sqlite3_stmt* st = Select(key);
    if (!st) return std::nullopt;
    int type = sqlite3_column_type(st, 0);
    sqlite3_reset(st);
    switch (type) {
        case SQLITE_INTEGER:
            return Kind::Int;
        case SQLITE_FLOAT:
            return Kind::Float;
        case SQLITE_TEXT:
            return Kind::String;
        default:
            return std::nullopt;  // NULL or BLOB: nothing we wrote
    }
}

bool Store::HasKey(std::string_view key) const {
    return KindOf(key).has_value();
}

int Store::GetInt(std::string_view key, int def) const {
    sqlite3_stmt* st = Select(key);
    if (!st) return def;
    int result = def;
    if (IsOfKind(key, sqlite3_column_type(st, 0), SQLITE_INTEGER)) {
        sqlite3_int64 v = sqlite3_column_int64(st, 0);
        // We only ever write 32-bit values; a wider one was put there from outside.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            Log::Warning("STORE: \"{}\" holds {}, outside the 32-bit range; clamped", key, v);
        result = int(
            std::clamp<sqlite3_int64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    sqlite3_reset(st);
    return result;
}

float Store::GetFloat(std::string_view key, float def) const {
    sqlite3_stmt* st = Select(key);
    if (!st) return def;
    float result = def;
    if (IsOfKind(key, sqlite3_column_type(st, 0), SQLITE_FLOAT)) {
        double v = sqlite3_column_double(st, 0);
        if (std::isfinite(v) && std::fabs(v) > double(std::numeric_limits<float>::max()))
            Log::Warning("STORE: \"{}\" holds {}, outside the float range; using the default", key, v);
        else
            result = float(v);
    }
    sqlite3_reset(st);
    return result;
}

std::optional<std::string> Store::GetString(std::string_view key, std::optional<std::string> def) const {
    sqlite3_stmt* st = Select(key);
    if (!st) return def;
    if (IsOfKind(key, sqlite3_column_type(st, 0), SQLITE_TEXT)) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        int n = sqlite3_column_bytes(st, 0);
        def = std::string(text ? text : "", size_t(n));
    }
    sqlite3_reset(st);
    return def;
}

Status Store::Write(std::string_view key, sqlite3_stmt* st, const char* what) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc == SQLITE_DONE) {
        Committed();
        return {};
    }
    std::string message = fmt::format("STORE: write of {} \"{}\" failed: {}", what, key, sqlite3_errmsg(db_));
    Log::Error("{}", message);
    return Status::Fail(std::move(message));
}

Status Store::SetInt(std::string_view key, int value) {
    if (!set_) return Status::Fail("STORE: no store");
    sqlite3_bind_text(set_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(set_, 2, value);
    return Write(key, set_, "int");
}

Status Store::SetFloat(std::string_view key, float value) {
    if (!set_) return Status::Fail("STORE: no store");
    if (std::isnan(value)) {
        // SQLite turns NaN into NULL, which would silently erase the key's kind.
        std::string message = fmt::format("STORE: refused to write NaN to \"{}\"", key);
        Log::Error("{}", message);
        return Status::Fail(std::move(message));
    }
    sqlite3_bind_text(set_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(set_, 2, double(value));
    return Write(key, set_, "float");
}

Status Store::SetString(std::string_view key, std::string_view value) {
    if (!set_) return Status::Fail("STORE: no store");
    sqlite3_bind_text(set_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(set_, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
    return Write(key, set_, "string");
}

void Store::Committed() {
    if (onCommitted_ && db_ && sqlite3_get_autocommit(db_)) onCommitted_();
}

Status Store::Exec(const char* sql) {
    if (!db_) return Status::Fail("STORE: no store");
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return {};
    std::string message = fmt::format("STORE: {} failed: {}", sql, err ? err : sqlite3_errstr(rc));
    sqlite3_free(err);
    Log::Error("{}", message);
    return Status::Fail(std::move(message));
}

// Savepoints nest, and the outermost RELEASE commits, so a transaction inside another one
// simply joins it.
Store::Transaction::Transaction(Store& store) : store_(store) {
    open_ = store_.Exec("SAVEPOINT bar_tx").Ok();
}

Store::Transaction::~Transaction() {
    if (!open_) return;
    store_.Exec("ROLLBACK TO bar_tx");
    store_.Exec("RELEASE bar_tx");
}

Status Store::Transaction::Commit() {
    if (!open_) return Status::Fail("STORE: transaction is not open");
    Status s = store_.Exec("RELEASE bar_tx");
    if (!s) return s;  // still open: the destructor rolls it back
    open_ = false;
    store_.Committed();
    return s;
}

Store& Store::Current() {
    if (g_current) return *g_current;
    static std::unique_ptr<Store> fallback = [] {
        Log::Error("STORE: no store was installed; values last for this run only");
        return OpenMemory();
    }();
    return *fallback;
}

Store* Store::SetCurrent(Store* store) {
    Store* previous = g_current;
    g_current = store;
    return previous;
}

}  // namespace eng
