/*
 * Checks how asset paths become files and how those files are loaded, at once or in the
 * background, against a small tree written to disk for the test. The fixture builds the tree,
 * including symbolic links that stay inside it or lead out, and then points the static resource
 * root at it. Outcomes are read from the returned results and often also from the log, where the
 * life of a LogCapture bounds the lines counted. The background tests bring a request to
 * completion, by polling or by waiting, before they read its result.
 */
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "engine/core/Jobs.h"
#include "engine/core/Log.h"
#include "tests/platform/TempDir.h"

namespace {
using eng::Resources;
using testutil::TempDir;
namespace fs = std::filesystem;

// An asset root with the shapes the game's content has, plus a folder beside it that no path
// may reach.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir / "assets";
        outside = dir / "outside";
        // This also creates Data, which the files below need. The folder bears a name that trying
        // ".json" after "Data/Dir" would find, so a lookup that accepts whatever exists would
        // wrongly succeed.
        fs::create_directories(root + "/Data/Dir.json");
        fs::create_directories(root + "/Art");
        fs::create_directories(outside);
        testutil::WriteAll(root + "/Data/CocktailData.json", "[{\"name\":\"Mojito\"}]");
        testutil::WriteAll(root + "/Data/Both.json", "json");
        testutil::WriteAll(root + "/Data/Both.png", "png");
        testutil::WriteAll(root + "/Data/Plain", "plain");
        testutil::WriteAll(root + "/Data/Note.txt", "note");
        testutil::WriteAll(root + "/Localization.xml", "<xml/>");
        // The length is given because the bytes hold NULs: built from the bare literal, the string
        // would end after the first four of its seven bytes.
        testutil::WriteAll(root + "/Art/Bin.png", std::string("\x89PNG\0\0\x01", 7));
        testutil::WriteAll(outside + "/secret.txt", "secret");
        // The link carries the .json ending so that "Data/Escape" finds it by extension, and the
        // refusal then has to come from where the link leads.
        fs::create_symlink(outside + "/secret.txt", root + "/Data/Escape.json");
        fs::create_directory_symlink(outside, root + "/Link");
        // A relative link target is read from the link's own folder, so this one points at
        // Data/CocktailData.json.
        fs::create_symlink("CocktailData.json", root + "/Data/Alias.json");
        Resources::SetRoot(root);
    }
    // The root is set by a static call and belongs to no fixture object, so without this it would
    // carry over into whatever runs next.
    void TearDown() override { Resources::SetRoot(""); }

    TempDir dir;
    std::string root, outside;
};

TEST_F(ResourcesTest, PathsResolveOrAreRefused) {
    struct Case {
        // A std::string, not a C string, because one case has a NUL inside: "Data/Plain", the NUL
        // and ".txt" make 15 bytes, and a C string would shrink to the valid "Data/Plain".
        std::string path;
        const char* file;   // resolved file under the root, or null when it fails
        const char* error;  // the start of the log line on failure
    };
    const Case cases[] = {
        {"Data/CocktailData", "Data/CocktailData.json", nullptr},
        {"Data/CocktailData.json", "Data/CocktailData.json", nullptr},
        {"Data/Both", "Data/Both.json", nullptr},  // .json comes before .png
        {"Data/Both.png", "Data/Both.png", nullptr},
        {"Data/Plain", "Data/Plain", nullptr},  // the exact path comes first
        {"Data/Note", "Data/Note.txt", nullptr},
        {"Localization", "Localization.xml", nullptr},
        {"Art/Bin", "Art/Bin.png", nullptr},
        {"./Data//Plain", "Data/Plain", nullptr},
        {"Data/Alias", "Data/CocktailData.json", nullptr},  // a link that stays inside
        {"Data/Missing", nullptr, "RES: missing resource Data/Missing"},
        {"Data/Dir", nullptr, "RES: missing resource"},  // Dir.json is a folder
        {"Data", nullptr, "RES: missing resource"},
        {"", nullptr, "RES: refused \"\": empty path"},
        {"../outside/secret.txt", nullptr, "RES: refused \"../outside/secret.txt\": \"..\" in path"},
        {"Data/../../outside/secret", nullptr, "RES: refused"},
        {"Data/..", nullptr, "RES: refused"},
        {"Data/../Data/Plain", nullptr, "RES: refused"},  // no ".." at all, even one that comes back
        {"/etc/hostname", nullptr, "RES: refused \"/etc/hostname\": absolute path"},
        {"..\\outside\\secret.txt", nullptr, "RES: refused \"..\\outside\\secret.txt\": backslash"},
        {std::string("Data/Plain\0.txt", 15), nullptr, "RES: refused \"Data/Plain\\0.txt\": NUL byte"},
        {"Data/Escape", nullptr, "RES: refused \"Data/Escape\": it leads outside the asset root"},
        {"Link/secret.txt", nullptr, "RES: refused \"Link/secret.txt\": it leads outside"},
        {"Link/secret", nullptr, "RES: refused"},
    };
    // Resolved paths have their links followed, so the expected prefix must too; the temporary
    // folder may itself be reached through a link.
    const std::string canonicalRoot = fs::canonical(root).string();
    for (const Case& c : cases) {
        SCOPED_TRACE("path: " + c.path);
        // A new capture for each case keeps the counts below to this case's three calls.
        eng::LogCapture log;
        auto resolved = Resources::Resolve(c.path);
        auto bytes = Resources::LoadBytes(c.path);
        EXPECT_EQ(resolved.Ok(), c.file != nullptr);
        EXPECT_EQ(bytes.Ok(), c.file != nullptr);
        EXPECT_EQ(Resources::Exists(c.path), c.file != nullptr);
        if (c.file) {
            EXPECT_EQ(resolved.Value(), canonicalRoot + "/" + c.file);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            // Searching backwards from position 0 can match only at position 0, which makes this a
            // test for a prefix.
            EXPECT_EQ(resolved.ErrorMessage().rfind(c.error, 0), 0u) << resolved.ErrorMessage();
            // Resolve and LoadBytes log every failure; Exists only a refusal, not a missing file.
            bool refused = std::string_view(c.error).starts_with("RES: refused");
            EXPECT_EQ(log.Count(c.error), refused ? 3 : 2);
            EXPECT_EQ(bytes.ErrorMessage(), resolved.ErrorMessage());
        }
    }
}

// Locate names a file as the tree stores it, whatever the tree is: no link followed, no "." kept.
TEST_F(ResourcesTest, LocateGivesThePathAsStored) {
    const std::pair<const char*, const char*> cases[] = {
        {"./Data//Plain", "Data/Plain"},
        {"Data/Alias", "Data/Alias.json"},
        {"Localization", "Localization.xml"},
        {"Art/./Bin", "Art/Bin.png"},
    };
    // The fallback "?" equals no expected path, so a failed lookup shows up as an ordinary
    // mismatch.
    for (auto [path, stored] : cases) EXPECT_EQ(Resources::Locate(path).ValueOr("?"), stored) << path;
    EXPECT_TRUE(Resources::IsOnDisk());
    eng::LogCapture log;
    EXPECT_FALSE(Resources::Locate("Data/Escape")) << "the link checks hold for Locate too";
    // "." stays inside the root but names the root folder, not a file.
    EXPECT_FALSE(Resources::Locate("."));
    EXPECT_EQ(log.Count("RES: "), 2);
}

TEST_F(ResourcesTest, LoadsBytesAndTextUnchanged) {
    auto bytes = Resources::LoadBytes("Art/Bin");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes.Value(), (eng::Bytes{0x89, 'P', 'N', 'G', 0, 0, 1}));
    auto text = Resources::LoadText("Data/CocktailData");
    ASSERT_TRUE(text);
    EXPECT_EQ(text.Value(), "[{\"name\":\"Mojito\"}]");
}

TEST_F(ResourcesTest, NoRootRefusesEverything) {
    Resources::SetRoot("");
    eng::LogCapture log;
    // This file is in the tree and loads under the fixture's root, so the failure comes from the
    // root and not from the path.
    EXPECT_FALSE(Resources::LoadText("Data/Plain"));
    EXPECT_TRUE(log.Contains("RES: no asset root set"));
}

// Polls until the request is done, noting the progress before each pump; a request already done on
// entry adds no samples. The fatal assertion on the deadline leaves only this function, so callers
// still check the result themselves.
template <class T>
void WaitDone(const std::shared_ptr<eng::ResourceRequest<T>>& request,
              std::vector<float>* progress = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->IsDone()) {
        if (progress) progress->push_back(request->Progress());
        // A build without worker threads loads in the frame loop's job slice; with workers this
        // runs nothing.
        eng::Jobs::Get().Pump(0.001);
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "load never finished";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

TEST_F(ResourcesTest, BackgroundLoadIsPolledToCompletion) {
    // The 17 extra bytes keep the size off any large power of two, so reading in such blocks ends
    // with a short one.
    std::string big(6 * 1024 * 1024 + 17, '\0');
    // As 31 is odd, the pattern goes through all 256 byte values before it repeats.
    for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 31 % 256);
    testutil::WriteAll(root + "/Art/Big.png", big);

    auto request = Resources::LoadBytesAsync("Art/Big");
    std::vector<float> progress;
    WaitDone(request, &progress);
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
    for (float p : progress) EXPECT_TRUE(p >= 0.0f && p <= 1.0f) << p;
    EXPECT_EQ(request->Progress(), 1.0f);
    ASSERT_TRUE(request->Result());
    // Given both ends of both ranges, std::equal also fails on different lengths. The cast matters
    // where char is signed: byte 5 is 155, which would be held as -101 and never equal the
    // unsigned 155.
    EXPECT_TRUE(std::equal(big.begin(), big.end(), request->Result().Value().begin(),
                           request->Result().Value().end(),
                           [](char a, uint8_t b) { return uint8_t(a) == b; }));
    // The request keeps the path as asked for, without the extension found for it.
    EXPECT_EQ(request->Path(), "Art/Big");
}

TEST_F(ResourcesTest, ManyBackgroundLoadsAllArrive) {
    std::vector<std::shared_ptr<eng::ResourceRequest<std::string>>> requests;
    const char* paths[] = {"Data/CocktailData", "Data/Both", "Data/Plain", "Data/Note", "Localization"};
    const char* expected[] = {"[{\"name\":\"Mojito\"}]", "json", "plain", "note", "<xml/>"};
    for (int round = 0; round < 8; ++round)
        for (const char* p : paths) requests.push_back(Resources::LoadTextAsync(p));
    // Requests were added in path order, round after round, so i % 5 gives the path: request 7 is
    // the third path of the second round and expects "plain".
    for (size_t i = 0; i < requests.size(); ++i) {
        requests[i]->Wait();
        ASSERT_TRUE(requests[i]->IsDone());
        ASSERT_TRUE(requests[i]->Result()) << requests[i]->Result().ErrorMessage();
        EXPECT_EQ(requests[i]->Result().Value(), expected[i % 5]);
    }
}

TEST_F(ResourcesTest, DecodingRunsOnTheWorkerAndItsFailureIsAFailure) {
    std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because the decoder may write it on another thread. The decoder holds references to
    // locals, so the request must finish before this test returns.
    std::atomic<bool> onWorker{false};
    auto sized = Resources::LoadAsync<size_t>("Data/Plain", [&](eng::Bytes&& b) {
        onWorker = std::this_thread::get_id() != mainThread;
        return eng::Result<size_t>(b.size());
    });
    sized->Wait();
    ASSERT_TRUE(sized->Result());
    EXPECT_EQ(sized->Result().Value(), 5u);
    // A build without worker threads decodes on the main thread, in the job queue's slice.
    EXPECT_EQ(onWorker.load(), bool(BAR_THREADS));

    // Opened before the failing loads start, so that a line logged too early, from a worker, would
    // be caught.
    eng::LogCapture log;
    auto throwing = Resources::LoadAsync<int>(
        "Data/Plain", [](eng::Bytes&&) -> eng::Result<int> { throw std::runtime_error("bad header"); });
    auto refusing = Resources::LoadAsync<int>(
        "Data/Plain", [](eng::Bytes&&) { return eng::Result<int>::Fail("RES: not an image: Data/Plain"); });
    throwing->Wait();
    refusing->Wait();
    EXPECT_TRUE(log.Lines().empty()) << "failures are logged on the main thread when seen";
    EXPECT_TRUE(throwing->IsDone());
    EXPECT_TRUE(refusing->IsDone());
    // Asking again about a failure already seen must not log it again; the counts below stay at
    // one.
    EXPECT_TRUE(throwing->IsDone());
    EXPECT_FALSE(throwing->Result());
    // An exception's text is wrapped with the path, while a message the decoder returns itself is
    // passed on unchanged.
    EXPECT_EQ(throwing->Result().ErrorMessage(), "RES: decoding Data/Plain failed: bad header");
    EXPECT_FALSE(refusing->Result());
    EXPECT_EQ(log.Count("RES: decoding Data/Plain failed: bad header"), 1);
    EXPECT_EQ(log.Count("RES: not an image: Data/Plain"), 1);
}

TEST_F(ResourcesTest, RefusedOrMissingBackgroundLoadIsDoneAtOnce) {
    for (const char* path : {"../outside/secret.txt", "Data/Missing"}) {
        SCOPED_TRACE(path);
        eng::LogCapture log;
        auto request = Resources::LoadBytesAsync(path);
        // Nothing is pumped or waited for first, so the path must have been checked within the
        // call that made the request.
        EXPECT_TRUE(request->IsDone());
        // Failure counts as full progress too, so code that waits for 1.0 does not hang on a bad
        // path.
        EXPECT_EQ(request->Progress(), 1.0f);
        EXPECT_FALSE(request->Result());
        EXPECT_EQ(log.Count("RES: "), 1) << "logged once, when asked";
    }
}

}  // namespace
