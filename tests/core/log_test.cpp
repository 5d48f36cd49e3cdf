// The log file every build keeps in the save folder: capped, with one old file kept.
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(LogFile, RotatesAtItsCapKeepingOneOldFile) {
    fs::path dir = fs::temp_directory_path() / ("bar-log-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "game.log";
    std::ofstream(file) << "[I] from the run before\n";  // appended to, and counted towards the cap

    eng::Log::SetConsoleEnabled(false);  // the console is off in a shipped game: the file goes on
    eng::Log::SetFile(file.string(), 100);
    for (int i = 0; i < 30; ++i) eng::Log::Info("line {:02}", i);  // 12 bytes each
    eng::Log::SetFile("");
    eng::Log::SetConsoleEnabled(true);

    std::string now = Read(file), old = Read(dir / "game.log.1");
    EXPECT_LE(now.size(), 100u + 12u) << "a file is cut at the first line past its cap";
    EXPECT_LE(old.size(), 100u + 12u);
    EXPECT_NE(now.find("line 29"), std::string::npos) << "the newest line is in the current file";
    EXPECT_EQ(old.find("from the run before"), std::string::npos) << "only one old file is kept";
    EXPECT_NE(old.find("line"), std::string::npos);
    int files = 0;
    for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
    // Lines are never split between the two: what the two hold is a run of whole lines ending at 29.
    std::string both = old + now;
    EXPECT_EQ(both.substr(both.size() - 12), "[I] line 29\n");
    fs::remove_all(dir);
}

}  // namespace
