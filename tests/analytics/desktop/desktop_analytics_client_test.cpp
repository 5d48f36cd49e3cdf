/*
 * Exercises the analytics client that records events on disk, with real threads and real files in
 * a temporary folder. Its dependency check is answered from another thread, so tests wait on a
 * promise, and an application exists only after a good answer. Events need no such check here:
 * each becomes one JSON object on its own line, which the tests read back and parse. Settings
 * parsing is tested apart, and the last test runs manager, store and client together.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/Core.h"
#include "engine/store/Store.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/analytics/desktop/DesktopAnalyticsClient.h"
#include "tests/platform/TempDir.h"

using P = AnalyticsParameter;

namespace {

// The ordered type keeps keys as written, so dump() can be compared as text; the plain type would
// sort them. A line that is not valid JSON, even a blank one, throws and fails the test.
std::vector<nlohmann::ordered_json> Lines(const std::string& path) {
    std::vector<nlohmann::ordered_json> out;
    std::istringstream in(testutil::ReadAll(path));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::ordered_json::parse(line));
    return out;
}

// No delay before the answer, so tests that wait for it stay fast.
DesktopAnalyticsClient::Settings Quick(DependencyStatus status = DependencyStatus::Available) {
    return {0.0, status};
}

}  // namespace

TEST(DesktopAnalyticsClientTest, TheDependencyAnswerComesFromAnotherThread) {
    testutil::TempDir dir;
    DesktopAnalyticsClient client(dir.Path(), Quick());
    EXPECT_EQ(client.DefaultInstance(), nullptr);
    std::promise<std::pair<DependencyStatus, std::thread::id>> answer;
    client.CheckAndFixDependenciesAsync([&](DependencyStatus s) {
        answer.set_value({s, std::this_thread::get_id()});
    });
    // Blocks until the callback has run, which also keeps the captured locals alive for as long as
    // the other thread needs them.
    auto [status, thread] = answer.get_future().get();
    EXPECT_EQ(status, DependencyStatus::Available);
    EXPECT_NE(thread, std::this_thread::get_id());
    // Read straight after the answer, so the client has to set its application before it calls
    // back.
    EXPECT_NE(client.DefaultInstance(), nullptr);
}

TEST(DesktopAnalyticsClientTest, AnUnavailableClientGivesNoApplication) {
    testutil::TempDir dir;
    DesktopAnalyticsClient client(dir.Path(), Quick(DependencyStatus::UnavailableUpdating));
    std::promise<DependencyStatus> answer;
    client.CheckAndFixDependenciesAsync([&](DependencyStatus s) { answer.set_value(s); });
    EXPECT_EQ(answer.get_future().get(), DependencyStatus::UnavailableUpdating);
    EXPECT_EQ(client.DefaultInstance(), nullptr);
}

TEST(DesktopAnalyticsClientTest, AClientGoneBeforeItsAnswerNeverAnswers) {
    testutil::TempDir dir;
    // Declared outside the client's scope and atomic, because the callback could write it from
    // another thread.
    std::atomic<bool> answered{false};
    auto start = std::chrono::steady_clock::now();
    {
        // A 30 s delay that the destructor must interrupt. Had it waited the delay out, the 10 s
        // limit below would fail; had it answered early, the flag would be set.
        DesktopAnalyticsClient client(dir.Path(), {30.0, DependencyStatus::Available});
        client.CheckAndFixDependenciesAsync([&](DependencyStatus) { answered = true; });
    }
    EXPECT_FALSE(answered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the wait was cut short";
}

TEST(DesktopAnalyticsClientTest, EventsAreAppendedAsJsonLines) {
    testutil::TempDir dir;
    std::string folder = dir / "save";  // made if missing
    {
        // The scope ends this client before the next one opens the same file.
        DesktopAnalyticsClient client(folder, Quick());
        EXPECT_EQ(client.FilePath(), folder + "/analytics.jsonl");
        client.LogEvent("Click_Rate_Now");
        client.LogEvent("Add_Ingredient",
                        {P("Total", int64_t(3)), P("Type", "Ice"), P("Total_Of_Type", int64_t(1))});
        // The line break has to be escaped in the file. Written raw, it would split the record,
        // and the reader would fail to parse the halves.
        client.LogEvent("Click_Camera", {P("New_Status", "say \"hi\"\nnext line")});
    }
    {
        DesktopAnalyticsClient again(folder, Quick());  // a later session appends
        // 1 << 40 is 1099511627776, far beyond 32 bits, so a total narrowed on its way to the file
        // would not match.
        again.LogEvent("Earn_Coins", {P("Total", int64_t(1) << 40), P("Change", int64_t(-30))});
    }
    auto lines = Lines(folder + "/analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "Click_Rate_Now");
    // An event without parameters still carries an empty object, so a reader finds "params" on
    // each line.
    EXPECT_TRUE(lines[0]["params"].is_object() && lines[0]["params"].empty());
    EXPECT_EQ(lines[1]["params"].dump(), R"({"Total":3,"Type":"Ice","Total_Of_Type":1})");
    EXPECT_EQ(lines[2]["params"]["New_Status"], "say \"hi\"\nnext line");
    EXPECT_EQ(lines[3]["params"]["Total"].get<int64_t>(), int64_t(1) << 40);
    EXPECT_EQ(lines[3]["params"]["Change"].get<int64_t>(), -30);
    // The time differs on every run, so only its length is compared: 24 characters, down to
    // milliseconds and the final Z.
    for (auto& l : lines)
        EXPECT_EQ(l["time"].get<std::string>().size(), std::string("2024-01-01T00:00:00.000Z").size());
}

TEST(DesktopAnalyticsClientTest, AFileThatCannotBeOpenedIsLoggedAndEventsAreDropped) {
    testutil::TempDir dir;
    // Has to exist before the client is built, so that opening the file fails. Logging an event
    // afterwards must do no harm.
    std::filesystem::create_directories(dir / "save/analytics.jsonl");  // a folder where the file should be
    eng::LogCapture log;
    DesktopAnalyticsClient client(dir / "save", Quick());
    client.LogEvent("Drink", {P("Total", int64_t(1))});
    EXPECT_TRUE(log.Contains("analytics events are not recorded"));
}

TEST(DesktopAnalyticsClientTest, SettingsAreCheckedKeyByKey) {
    struct Row {
        const char* json;
        const char* error;  // empty: accepted
    };
    // Errors are compared in full, so changing a message in the parser means changing it here. A
    // missing key is accepted, and the latency range includes both ends.
    const Row rows[] = {
        {R"({"readyLatencySeconds": 1.5, "dependencyStatus": "UnavailableOther"})", ""},
        {R"({})", ""},
        {R"([])", "the settings are not a JSON object"},
        {R"({"readyLatencySeconds": "soon"})", "\"readyLatencySeconds\" must be a number"},
        {R"({"readyLatencySeconds": -1})", "\"readyLatencySeconds\" must be in [0, 600]"},
        {R"({"dependencyStatus": "Fine"})", "\"dependencyStatus\" \"Fine\" is not a known status"},
        {R"({"readyLatencySeconds": 1e999})",
         "the settings are not valid JSON: number overflow parsing '1e999'"},
        {R"({"readyLatencySeconds": 1, "readyLatencySeconds": 2})", ""},
    };
    for (const Row& row : rows) {
        auto s = DesktopAnalyticsClient::ParseSettings(row.json);
        EXPECT_EQ(s.Ok(), std::string(row.error).empty()) << row.json;
        if (!s.Ok()) {
            EXPECT_EQ(s.ErrorMessage(), row.error);
        }
    }
    // Starts after the loop, which parses the same repeated key, so the warning found below comes
    // from this call alone.
    eng::LogCapture log;
    auto twice =
        DesktopAnalyticsClient::ParseSettings(R"({"readyLatencySeconds": 1, "readyLatencySeconds": 2})");
    EXPECT_EQ(twice->readyLatencySeconds, 2.0) << "the last one wins";
    EXPECT_TRUE(log.Contains("\"readyLatencySeconds\" is given more than once"));
    auto s = DesktopAnalyticsClient::ParseSettings(rows[0].json);
    EXPECT_EQ(s->readyLatencySeconds, 1.5);
    EXPECT_EQ(s->dependencyStatus, DependencyStatus::UnavailableOther);
    // Parses the settings file in the source tree, so a bad edit to it fails here.
    auto shipped = DesktopAnalyticsClient::ParseSettings(
        testutil::ReadAll(std::string(BAR_SOURCE_ROOT) + "/assets/Settings/analytics.json"));
    ASSERT_TRUE(shipped) << shipped.ErrorMessage();
}

// The manager and the desktop client together, as the game runs them.
TEST(DesktopAnalyticsClientTest, ASessionFillsTheFile) {
    eng::MainThreadQueue::Get().Clear();
    testutil::TempDir dir;
    auto store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent useStore(*store);
    eng::Engine engine;
    auto client = std::make_shared<DesktopAnalyticsClient>(dir.Path(), Quick());
    auto* m = engine.CreateNode("Analytics")->AddComponent<AnalyticsManager>();
    m->client = client;
    // The answer comes in real time from another thread, which frames alone do not wait for. With
    // 5 ms of sleep a round, 200 rounds allow at least a second.
    for (int i = 0; i < 200 && !m->IsReady(); ++i) {
        engine.Frame(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(m->IsReady());
    AnalyticsManager::Send(AnalyticsManager::Event::AcceptPolicy);
    AnalyticsManager::Send(AnalyticsManager::Event::AddIngredient, "Ice");
    AnalyticsManager::Send(AnalyticsManager::Event::Drink);
    // The client is still open here, so each event must have reached the file by the time its call
    // returned.
    auto lines = Lines(client->FilePath());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "Accept_Policy");
    EXPECT_EQ(lines[1]["params"].dump(), R"({"Total":1,"Type":"Ice","Total_Of_Type":1})");
    EXPECT_EQ(lines[2]["params"].dump(), R"({"Total":1})");
}
