#pragma once
// The one instance of a content table: loaded by resource path on first use and kept for the run.
// Start-up loads every table at once (ContentTables::LoadAll) so a broken one stops the game before any
// screen runs; after that, Instance() only hands out what was loaded.
//
// T provides `static eng::Result<std::unique_ptr<T>> LoadFromResources()`.
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Result.h"

template <class T>
class ContentSingleton {
public:
    // The table, loaded on first use; null when it could not be loaded (the reason is logged once).
    static T* Instance() {
        State& s = GetState();
        if (!s.table && !s.failed) {
            eng::Status status = Load();
            (void)status;
        }
        return s.table.get();
    }

    // Loads the table from its resource and installs it; on failure the reason is logged and
    // returned, and Instance() stays null.
    static eng::Status Load() {
        State& s = GetState();
        eng::Result<std::unique_ptr<T>> loaded = T::LoadFromResources();
        if (!loaded) {
            s.table.reset();
            s.failed = true;
            eng::Log::Error("CONTENT: {}", loaded.ErrorMessage());
            return eng::Status::Fail(loaded.ErrorMessage());
        }
        s.table = std::move(loaded).Value();
        s.failed = false;
        return {};
    }

    // Installs a table made elsewhere (tests, tools); null forgets the table.
    static void Install(std::unique_ptr<T> table) {
        State& s = GetState();
        s.table = std::move(table);
        s.failed = false;
    }

    // Forgets the table; the next Instance() loads it again.
    static void Reset() { Install(nullptr); }

protected:
    ContentSingleton() = default;

private:
    struct State {
        std::unique_ptr<T> table;
        bool failed = false;
    };
    static State& GetState() {
        static State state;
        return state;
    }
};
