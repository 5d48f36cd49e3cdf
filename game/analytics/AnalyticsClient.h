#pragma once
// The analytics client as the game sees it: the shape of a mobile analytics SDK. A dependency
// check answers later (on any thread); once it says everything is available the client's
// default application object can be taken, and named events are logged by name alone or with
// parameters, each a name with a 64-bit integer or a text. The desktop build plugs in a client
// that writes JSON lines (game/analytics/desktop); a phone build plugs in the vendor's.
//
// Threads. Calls are made on the main thread. The dependency answer may come on any thread; the
// listener hands it to eng::MainThreadQueue before it touches game state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};

// The status's name as logged ("Available", "UnavailableMissing", ...).
const char* ToString(DependencyStatus status);

struct AnalyticsParameter {
    std::string name;
    std::variant<int64_t, std::string> value;

    AnalyticsParameter(std::string n, int64_t v) : name(std::move(n)), value(v) {}
    AnalyticsParameter(std::string n, std::string v) : name(std::move(n)), value(std::move(v)) {}
    bool operator==(const AnalyticsParameter&) const = default;
};

// The client's application object; holding it means the client is ready.
struct AnalyticsApp {
    std::string name;
};

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    // Checks (and repairs where it can) what the client needs; `done` gets the status, later and
    // possibly on another thread. Not called after the client is gone.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    // The default application object; null until a check has answered Available.
    virtual std::shared_ptr<AnalyticsApp> DefaultInstance() = 0;
    // Sends an event by name alone.
    virtual void LogEvent(const std::string& name) = 0;
    // Sends an event with its parameters.
    virtual void LogEvent(const std::string& name, const std::vector<AnalyticsParameter>& parameters) = 0;
};
