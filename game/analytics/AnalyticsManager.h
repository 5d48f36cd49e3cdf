#pragma once
// AnalyticsManager turns the game's named moments into events of the analytics client
// (AnalyticsClient.h). Each Event has a fixed description (EventInfo): its name at the client,
// whether it carries a running total (a stored counter or a computed value), and whether it
// carries a text and a per-text running total. Callers name the event and, where it applies,
// pass a text or a number.
//
// One manager lives for the whole run: the first one keeps its node across scene loads, later
// copies destroy their node. It is ready once the client's dependency check has answered
// Available (the answer is handed to the main thread first); events logged before are dropped
// with an error line and move no counter. Counters are stored ints that count the events sent,
// saturating at the largest int.
//
// Code that may run without a manager (early screens, tests of other parts) uses the static
// Send(...): with no manager the event is dropped with a log line, never a crash.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/analytics/AnalyticsClient.h"
#include "game/foundation/StoredPrefsUtility.h"

class AnalyticsManager : public eng::Component {
public:
    enum class Event {
        Undefined = 0,
        MoreGames = 1,
        Drink = 2,
        AddIngredient = 3,
        EarnCoins = 4,
        CompleteMission = 5,
        AcceptMinigame = 6,
        ClickCamera = 7,
        ClickBackFromSelect = 8,
        ClickBackFromPlay = 9,
        ClickMoreCoins = 10,
        ClickSounds = 11,
        ClickMusic = 12,
        ClickAdsAgree = 13,
        ClickAdsDisagree = 14,
        GetDailyBonus = 15,
        UnlockCocktail = 16,
        UnlockIngredient = 17,
        UnlockGlass = 18,
        UnlockSticker = 19,
        ClickRateNow = 20,
        ClickRateLater = 21,
        ClickMinigameLater = 22,
        AcceptPolicy = 23,
    };

    struct EventInfo {
        static constexpr const char* PARAM_NAME_TOTAL = "Total";

        std::string eventName;
        // Computes the total instead of a stored counter; nothing when the value cannot be had.
        std::function<std::optional<int64_t>()> TotalValueDelegate;
        std::optional<StrictKey<int>> totalPrefsKey;
        std::string messageParamName;
        std::string messageValueParamName;
        std::map<std::string, StrictKey<int>> messageValueIntPrefsKeys;

        bool HasTotal() const { return bool(TotalValueDelegate) || totalPrefsKey.has_value(); }
        bool HasMessage() const { return !messageParamName.empty(); }
        bool HasMessageValue() const { return !messageValueParamName.empty(); }
    };

    AnalyticsManager();
    ~AnalyticsManager() override;

    // The live manager, looked up among the scene objects; null when there is none.
    static AnalyticsManager* Instance();
    // The event's name in the code ("Drink"); the number for a value outside the enumeration.
    static std::string ToString(Event e);

    // Logs an event through the live manager; without one, drops it with a log line.
    static void Send(Event e);
    static void Send(Event e, const std::string& message);
    static void Send(Event e, int64_t value);
    static void Send(Event e, const std::string& message, int64_t value);

    void LogEvent(Event e);
    void LogEvent(Event e, const std::string& message);
    void LogEvent(Event e, int64_t value);
    void LogEvent(Event e, const std::string& message, int64_t value);

    // True once the client's dependency check has answered Available.
    bool IsReady() const { return app_ != nullptr; }

    // The table of events, filled when the manager is made.
    std::map<Event, EventInfo> eventInfos;
    // The client, set by whoever builds the manager (the desktop client, a phone SDK's, a fake).
    std::shared_ptr<AnalyticsClient> client;
    // The current coin balance, the total of EarnCoins; set by the money service. Unset, EarnCoins
    // is sent without its total.
    std::function<int64_t()> coinBalance;

protected:
    void Awake() override;
    void Start() override;

private:
    void LogEventInternal(Event e, const std::string& message, std::optional<int64_t> directIntValue);
    void HandleDependencies(DependencyStatus status);
    // Adds one to a stored counter (saturating) and returns the new value.
    static int64_t Increment(const StrictKey<int>& key);

    std::shared_ptr<AnalyticsApp> app_;
    bool duplicate_ = false;
};
