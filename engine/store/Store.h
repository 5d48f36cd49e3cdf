#pragma once
// The persistent key-value store: string keys mapped to an integer, a float or a string, kept in
// one SQLite file in the save folder (WAL journal). Every write is its own committed transaction
// unless a Store::Transaction groups several, so a write that has returned survives a killed
// process. A value keeps its kind: reading an int key as a float yields the default.
//
// A save that cannot be opened, fails its check or is not this game's (its marks below) is renamed
// aside ("prefs.db.corrupt-YYYYMMDD-HHMMSS") with a log line and a fresh store is started; when not
// even a fresh file can be made, the store lives in memory for the run. A journal beside the save
// that is not its own is renamed aside ("prefs.db.foreign-YYYYMMDD-HHMMSS-wal") and the save kept;
// a save, journal or index name that is not a plain file never blocks the start. Opening never
// throws and never crashes over a bad file.
//
// Main thread only (the game's frame loop); do not share a Store with worker threads.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

class Store {
public:
    // The file name used inside a save folder.
    static constexpr const char* kFileName = "prefs.db";

    // SQLite's application id ("CBAR") and the layout version of the table, which mark a database
    // as this game's save. Saves from before the marks have neither and are marked when opened.
    static constexpr int32_t kApplicationId = 0x43424152;
    static constexpr int32_t kSchemaVersion = 1;

    enum class Kind { Int, Float, String };

    // How the store ended up after opening, for tests and the start-up log.
    enum class OpenOutcome {
        Opened,       // the existing file (or a new one where there was none)
        Recreated,    // the old file was moved aside and a fresh one started
        Memory,       // no file could be used; values last for this run only
        ReadOnlyCopy  // the file is readable but not writable: its values, in memory, for this run
    };

    // Opens the store in a save folder (the folder is created if missing), file kFileName inside.
    static std::unique_ptr<Store> OpenFolder(const std::string& folder);
    // Opens the store in the given file (its folder is created if missing).
    static std::unique_ptr<Store> OpenFile(const std::string& filePath);
    // A store that lives in memory only.
    static std::unique_ptr<Store> OpenMemory();

    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The integer at key, or def when missing or of another kind (logged, with the kind found).
    int GetInt(std::string_view key, int def = 0) const;
    // The float at key, or def when missing or of another kind (logged, with the kind found).
    float GetFloat(std::string_view key, float def = 0.0f) const;
    // The string at key, or def when missing or of another kind (logged, with the kind found).
    std::optional<std::string> GetString(std::string_view key,
                                         std::optional<std::string> def = std::nullopt) const;
    // The kind stored at key, or nothing when the key is missing.
    std::optional<Kind> KindOf(std::string_view key) const;
    // True when key holds a value of any kind.
    bool HasKey(std::string_view key) const;

    // Writes and commits at once; a failure is logged and returned, the old value stays.
    Status SetInt(std::string_view key, int value);
    // NaN is refused (it cannot be stored faithfully); infinities are kept.
    Status SetFloat(std::string_view key, float value);
    Status SetString(std::string_view key, std::string_view value);

    // Groups writes that belong together (coins with what they paid for): all or none reach the
    // file. Nests; only the outermost commit makes them durable. Rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // Makes the grouped writes permanent (or part of the enclosing transaction).
        Status Commit();

    private:
        Store& store_;
        bool open_ = false;
    };

    // The file in use; empty for a store in memory.
    const std::string& FilePath() const { return path_; }
    bool InMemory() const { return path_.empty(); }
    OpenOutcome Outcome() const { return outcome_; }
    // Where a damaged file was moved to during opening; empty when nothing was moved.
    const std::string& MovedAsidePath() const { return movedAside_; }

    // The store the game uses, installed by the app at start-up (tests install their own).
    // When none is installed an in-memory store stands in, with an error log line once.
    static Store& Current();
    // Installs the current store (not owned; null uninstalls). Returns the previous one.
    static Store* SetCurrent(Store* store);

    // Called on the main thread after each write that reached the file as committed (a write on
    // its own, or the outermost commit of a transaction). A file system that keeps files in memory
    // until told to persist them (the browser's) hooks in here; one listener, empty for none.
    void SetOnCommitted(std::function<void()> listener) { onCommitted_ = std::move(listener); }

    // Installs a store as the current one for a scope, then restores the previous one.
    class ScopedCurrent {
    public:
        explicit ScopedCurrent(Store& store) : previous_(SetCurrent(&store)) {}
        ~ScopedCurrent() { SetCurrent(previous_); }
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        Store* previous_;
    };

private:
    Store() = default;
    bool Prepare();
    Status Write(std::string_view key, sqlite3_stmt* bind, const char* what);
    Status Exec(const char* sql);
    // After a successful write: tells the listener when nothing is left uncommitted.
    void Committed();
    sqlite3_stmt* Select(std::string_view key) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    std::string path_;
    std::string movedAside_;
    std::function<void()> onCommitted_;
    OpenOutcome outcome_ = OpenOutcome::Opened;

    friend struct StoreOpener;
};

}  // namespace eng
