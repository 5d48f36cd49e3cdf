/*
 * Records analytics events as lines of JSON and plays the part of a client that needs time to
 * become ready. The settings give the delay and the status; CheckAndFixDependenciesAsync waits
 * that long, creates app_ if the status is Available, then calls back. Both LogEvent overloads end
 * in Write, which depends only on the file being open, not on the check. The mutex guards the
 * state shared with the check threads, while the file is used without it.
 */
#include "game/analytics/desktop/DesktopAnalyticsClient.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/resources/Resources.h"
#include "game/foundation/JsonText.h"

namespace {

// ParseSettings finds a status by comparing names through ToString, so one absent from this list
// is refused even if the enumeration has it.
constexpr DependencyStatus kStatuses[] = {
    DependencyStatus::Available,
    DependencyStatus::UnavailableDisabled,
    DependencyStatus::UnavailableInvalid,
    DependencyStatus::UnavailableMissing,
    DependencyStatus::UnavailablePermission,
    DependencyStatus::UnavailableUpdaterequired,
    DependencyStatus::UnavailableUpdating,
    DependencyStatus::UnavailableOther,
};

std::string UtcNow() {
    auto now = std::chrono::system_clock::now();
    // Milliseconds and seconds come from the same reading of now, so they agree. 7 ms is padded to
    // ".007"; unpadded it would read as seven tenths.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03}Z", buf, ms);
}

}  // namespace

eng::Result<DesktopAnalyticsClient::Settings> DesktopAnalyticsClient::ParseSettings(std::string_view text) {
    using R = eng::Result<Settings>;
    auto parsed = JsonText::ParseObject(
        text,
        {.notJson = {"the settings are not valid JSON: ", ""},
         .notObject = "the settings are not a JSON object",
         .givenTwice = {"ANALYTICS: settings: \"", "\" is given more than once; the last one is used."}});
    if (!parsed) return R::Fail(parsed.ErrorMessage());
    const nlohmann::json& root = parsed.Value();
    Settings s;
    // An absent key keeps its default, but a key that is present and wrong fails the whole parse.
    if (auto it = root.find("readyLatencySeconds"); it != root.end()) {
        if (!it->is_number()) return R::Fail("\"readyLatencySeconds\" must be a number");
        double v = it->get<double>();
        // 0 and 600 are both allowed. The isfinite test catches NaN, for which both comparisons
        // are false.
        if (!std::isfinite(v) || v < 0 || v > 600)
            return R::Fail("\"readyLatencySeconds\" must be in [0, 600]");
        s.readyLatencySeconds = v;
    }
    if (auto it = root.find("dependencyStatus"); it != root.end()) {
        if (!it->is_string()) return R::Fail("\"dependencyStatus\" must be a string");
        std::string name = it->get<std::string>();
        bool found = false;
        for (DependencyStatus st : kStatuses)
            if (name == ToString(st)) s.dependencyStatus = st, found = true;
        if (!found) return R::Fail("\"dependencyStatus\" \"" + name + "\" is not a known status");
    }
    return s;
}

DesktopAnalyticsClient::Settings DesktopAnalyticsClient::LoadSettings(std::string_view resourcePath) {
    auto text = eng::Resources::LoadText(resourcePath);
    if (!text) {
        eng::Log::Error("ANALYTICS: settings \"{}\" could not be read; the defaults are used.", resourcePath);
        return {};
    }
    auto s = ParseSettings(text.Value());
    if (!s) {
        eng::Log::Error("ANALYTICS: settings \"{}\": {}; the defaults are used.", resourcePath,
                        s.ErrorMessage());
        return {};
    }
    return s.Value();
}

DesktopAnalyticsClient::DesktopAnalyticsClient(const std::string& saveFolder, Settings settings)
    : settings_(settings) {
    std::error_code ec;
    // With an error_code, a failure to create the folder does not throw; it shows up when the file
    // cannot be opened.
    std::filesystem::create_directories(saveFolder, ec);
    path_ = (std::filesystem::path(saveFolder) / kFileName).string();
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_)
        eng::Log::Error("ANALYTICS: \"{}\" cannot be opened; analytics events are not recorded.", path_);
}

DesktopAnalyticsClient::~DesktopAnalyticsClient() {
    {
        // Set under the mutex so that a check cannot test stop_, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    // A check already past its wait finishes its callback first; the members it uses must outlive
    // it.
    for (auto& t : checks_) t.join();
    if (file_) std::fclose(file_);
}

void DesktopAnalyticsClient::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(settings_.readyLatencySeconds));
    DependencyStatus status = settings_.dependencyStatus;
#if BAR_THREADS
    checks_.emplace_back([this, wait, status, done = std::move(done)] {
        {
            std::unique_lock lock(mutex_);
            // wait_for returns the predicate: true means the client is being destroyed and nothing
            // is answered, false means the full latency has passed.
            if (cv_.wait_for(lock, wait, [this] { return stop_; })) return;
            available_ = status == DependencyStatus::Available;
            if (available_ && !app_) app_ = std::make_shared<AnalyticsApp>(AnalyticsApp{"desktop"});
        }
        // Called with the mutex released, because done may call DefaultInstance, which locks the
        // same non-recursive mutex.
        if (done) done(status);
    });
#else
    // No threads: the answer comes from the main-thread queue, looked at once a frame until the
    // latency has passed; a client destroyed meanwhile answers nothing.
    auto due = std::chrono::steady_clock::now() + wait;
    std::weak_ptr<bool> alive = alive_;
    auto check = std::make_shared<std::function<void()> >();
    *check = [this, alive, due, status, done = std::move(done), check]() mutable {
        // Tested before any member is touched, as the queued closure can outlive the client it
        // points to.
        if (alive.expired()) return;
        if (std::chrono::steady_clock::now() < due) {
            eng::MainThreadQueue::Get().Post([check] { (*check)(); });
            return;
        }
        {
            std::lock_guard lock(mutex_);
            available_ = status == DependencyStatus::Available;
            if (available_ && !app_) app_ = std::make_shared<AnalyticsApp>(AnalyticsApp{"desktop"});
        }
        if (done) done(status);
        *check = nullptr;  // the closure held itself; this lets it go
    };
    eng::MainThreadQueue::Get().Post([check] { (*check)(); });
#endif
}

// Locked because a check thread may be writing app_ at the same moment.
std::shared_ptr<AnalyticsApp> DesktopAnalyticsClient::DefaultInstance() {
    std::lock_guard lock(mutex_);
    return app_;
}

void DesktopAnalyticsClient::LogEvent(const std::string& name) {
    Write(name, {});
}

void DesktopAnalyticsClient::LogEvent(const std::string& name,
                                      const std::vector<AnalyticsParameter>& parameters) {
    Write(name, parameters);
}

void DesktopAnalyticsClient::Write(const std::string& name,
                                   const std::vector<AnalyticsParameter>& parameters) {
    if (!file_) return;
    nlohmann::ordered_json line;
    line["time"] = UtcNow();
    line["event"] = name;
    // Made an object explicitly so that an event without parameters gives {} and not null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& p : parameters) {
        if (const auto* i = std::get_if<int64_t>(&p.value))
            params[p.name] = *i;
        else
            params[p.name] = std::get<std::string>(p.value);
    }
    line["params"] = std::move(params);
    // Invalid UTF-8 in a text is replaced rather than refused, so the event is still recorded.
    std::string out = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Flushing after each line keeps it from being lost in the stdio buffer if the game crashes.
    // After a first failure later events are still tried, but no further error is logged.
    if (std::fwrite(out.data(), 1, out.size(), file_) != out.size() || std::fflush(file_) != 0) {
        if (!reportedWriteError_) eng::Log::Error("ANALYTICS: writing to \"{}\" failed.", path_);
        reportedWriteError_ = true;
    }
}
