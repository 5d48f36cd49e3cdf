// The cost of one committed store write, the thing game code does from inside a frame (a coin
// counter, a quest step). Target: a median under 1 ms.
//
// BM_StoreSetInt is the store as shipped. BM_RawUpsert runs the same statement on a plain
// connection with each synchronous setting, which is how the store's choice was made.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

namespace {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bar-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

void BM_StoreSetInt(benchmark::State& state) {
    TempFolder folder;
    auto store = eng::Store::OpenFolder(folder.Path());
    if (store->InMemory()) state.SkipWithError("the store fell back to memory");
    for (int i = 0; i < 200; ++i) store->SetInt("Quest_" + std::to_string(i), i);  // a lived-in save
    int value = 0;
    for (auto _ : state) {
        if (!store->SetInt("Coins", ++value)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_StoreSetInt)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_StoreSetString(benchmark::State& state) {
    TempFolder folder;
    auto store = eng::Store::OpenFolder(folder.Path());
    // A changing record: SQLite skips rewriting a page whose bytes did not change.
    std::string records[2] = {"3|12|40|1|0|Drink", "3|13|40|1|0|Drink"};
    int n = 0;
    for (auto _ : state) store->SetString("Quest_0", records[++n & 1]);
}
BENCHMARK(BM_StoreSetString)->Repetitions(15)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_StoreGetInt(benchmark::State& state) {
    TempFolder folder;
    auto store = eng::Store::OpenFolder(folder.Path());
    store->SetInt("Coins", 5);
    for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("Coins", 0));
}
BENCHMARK(BM_StoreGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

// Arg 1: synchronous=FULL (an fsync per commit); arg 0: synchronous=NORMAL.
void BM_RawUpsert(benchmark::State& state) {
    TempFolder folder;
    std::string file = folder.Path() + "/raw.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, state.range(0) ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID", nullptr,
                 nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET "
                       "value = excluded.value",
                       -1, &st, nullptr);
    int value = 0;
    for (auto _ : state) {
        sqlite3_bind_text(st, 1, "Coins", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 2, ++value);
        if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
}
BENCHMARK(BM_RawUpsert)
    ->ArgName("full")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
