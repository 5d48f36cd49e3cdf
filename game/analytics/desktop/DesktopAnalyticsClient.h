#pragma once
// The desktop analytics client: events are appended as JSON lines to a file in the save folder,
//   {"time":"2024-05-01T12:00:00.123Z","event":"Add_Ingredient","params":{"Total":3,"Type":"Ice"}}
// and the dependency check answers from a thread of its own after a latency, with the status the
// settings give (assets/Settings/analytics.json, read as "Settings/analytics"):
//   { "readyLatencySeconds": 0.25, "dependencyStatus": "Available" }
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Result.h"
#include "game/analytics/AnalyticsClient.h"

class DesktopAnalyticsClient : public AnalyticsClient {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kSettingsPath = "Settings/analytics";

    struct Settings {
        double readyLatencySeconds = 0.25;
        DependencyStatus dependencyStatus = DependencyStatus::Available;
    };
    // Reads the settings from JSON text; a wrong type or an unknown status is a failure.
    static eng::Result<Settings> ParseSettings(std::string_view json);
    // Reads the settings resource; a missing or broken file logs and gives the defaults.
    static Settings LoadSettings(std::string_view resourcePath = kSettingsPath);

    // Writes to kFileName inside saveFolder (created if missing). A file that cannot be opened is
    // logged once; events are then dropped.
    DesktopAnalyticsClient(const std::string& saveFolder, Settings settings);
    // Stops a pending dependency answer (it is never delivered) and closes the file.
    ~DesktopAnalyticsClient() override;
    DesktopAnalyticsClient(const DesktopAnalyticsClient&) = delete;
    DesktopAnalyticsClient& operator=(const DesktopAnalyticsClient&) = delete;

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    std::shared_ptr<AnalyticsApp> DefaultInstance() override;
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) override;

    const std::string& FilePath() const { return path_; }

private:
    void Write(const std::string& name, const std::vector<AnalyticsParameter>& parameters);

    Settings settings_;
    std::string path_;
    std::FILE* file_ = nullptr;
    bool reportedWriteError_ = false;

    std::mutex mutex_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool available_ = false;
    std::shared_ptr<AnalyticsApp> app_;
    std::vector<std::thread> checks_;
    // Without threads the answers wait in the main-thread queue; they answer only while this lives.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
