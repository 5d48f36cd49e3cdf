#pragma once
// Helpers for tests that build save files by hand, the way an old, foreign or damaged save looks.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace testutil {

// Runs one SQL script on a file with a plain connection.
inline void RawSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// The first column of the first row of a query (a pragma, a count), read without writing; -1 when
// it cannot be read.
inline long long RawInt(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            value = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// A save written by the game before saves carried a mark of their own: 4321 coins, a chosen
// cocktail, the first-launch day and two switches.
inline std::string UnmarkedSaveFixture() {
    return std::string(BAR_SOURCE_ROOT) + "/tests/store/fixtures/unmarked_save.db";
}

}  // namespace testutil
