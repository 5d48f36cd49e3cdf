/*
 * Builds a table saying which parameters each game event carries, and fills them in when an event
 * is sent. The constructor writes the table, Awake settles which manager stays, and Start asks the
 * client for its dependency status. HandleDependencies then stores app_, which opens the gate that
 * LogEventInternal checks. The static Send calls find the live manager and go through LogEvent,
 * whose overloads all end in LogEventInternal. Sending an event can change saved data, because the
 * stored counters are moved there through Increment.
 */
#include "game/analytics/AnalyticsManager.h"

#include <climits>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Node.h"

namespace {

eng::InstanceLookup<AnalyticsManager> g_lookup;

using Event = AnalyticsManager::Event;
using EventInfo = AnalyticsManager::EventInfo;

EventInfo Named(const char* name) {
    EventInfo info;
    info.eventName = name;
    return info;
}

// The total is stored under totalKey, and Increment starts from 0 when nothing is stored. Renaming
// a key therefore starts its count again at 1.
EventInfo Counted(const char* name, const char* totalKey) {
    EventInfo info = Named(name);
    info.totalPrefsKey = StrictKey<int>(totalKey);
    return info;
}

// Takes the description by value and returns it, so it can wrap Named or Counted in one
// expression; around Counted, the event carries both a total and a text.
EventInfo WithText(EventInfo info, const char* paramName) {
    info.messageParamName = paramName;
    return info;
}

}  // namespace

const char* ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

AnalyticsManager::AnalyticsManager() {
    auto& t = eventInfos;
    t[Event::MoreGames] = Named("More_Games");
    t[Event::Drink] = Counted("Drink", "Event_Drink_Total");

    EventInfo ingredient = WithText(Counted("Add_Ingredient", "Event_Ingredient_Total"), "Type");
    ingredient.messageValueParamName = "Total_Of_Type";
    // The map's keys are the texts callers pass as the message and must match exactly. Another
    // non-empty text is still sent as Type, but without Total_Of_Type unless the caller gives a
    // number.
    ingredient.messageValueIntPrefsKeys = {{"Fruit", "Event_Ingredient_Total_Fruits"},
                                           {"Ice", "Event_Ingredient_Total_Ice"},
                                           {"Straw", "Event_Ingredient_Total_Straws"},
                                           {"Canape", "Event_Ingredient_Total_Canape"}};
    t[Event::AddIngredient] = ingredient;

    EventInfo coins = Named("Earn_Coins");
    // Reads coinBalance when the event is sent, not when the table is built, so the balance source
    // can be set after construction. The check matters because calling an unset std::function
    // throws.
    coins.TotalValueDelegate = [this]() -> std::optional<int64_t> {
        if (!coinBalance) return std::nullopt;
        return coinBalance();
    };
    // No per-text counters back Change, so it appears only when the caller passes a number:
    // Send(Event::EarnCoins, 50) with a balance of 120 sends Total 120 and Change 50.
    coins.messageValueParamName = "Change";
    t[Event::EarnCoins] = coins;

    t[Event::CompleteMission] = Counted("Complete_Mission", "Event_Complete_Mission_Total");
    t[Event::AcceptMinigame] = Counted("Accept_Minigame", "Event_Accept_Minigame_Total");
    t[Event::ClickCamera] = WithText(Named("Click_Camera"), "New_Status");
    t[Event::ClickBackFromSelect] = Counted("Click_Back_SelectScreen", "Event_Click_Back_SelectScreen_Total");
    t[Event::ClickBackFromPlay] = Counted("Click_Back_PlayScreen", "Event_Click_Back_PlayScreen_Total");
    t[Event::ClickMoreCoins] = Counted("Click_More_Coins", "Event_Click_More_Coins_Total");
    t[Event::ClickSounds] = WithText(Named("Click_Sounds"), "New_Status");
    t[Event::ClickMusic] = WithText(Named("Click_Music"), "New_Status");
    t[Event::ClickAdsAgree] = WithText(Named("Click_AdsPopup_Agree"), "Context");
    t[Event::ClickAdsDisagree] = WithText(Named("Click_AdsPopup_Disagree"), "Context");
    t[Event::GetDailyBonus] = Counted("Get_Daily_Bonus", "Event_Get_Daily_Bonus_Total");
    t[Event::UnlockCocktail] = WithText(Counted("Unlock_Cocktail", "Event_Unlock_Cocktail_Total"), "Context");

    EventInfo unlock = WithText(Counted("Unlock_Ingredient", "Event_Unlock_Ingredient_Total"), "Type");
    unlock.messageValueParamName = "Total_Of_Type";
    // Ice has no entry here, unlike in Add_Ingredient, so the text "Ice" without a number would
    // send Total and Type alone.
    unlock.messageValueIntPrefsKeys = {{"Fruit", "Event_Unlock_Total_Fruits"},
                                       {"Straw", "Event_Unlock_Total_Straws"},
                                       {"Canape", "Event_Unlock_Total_Canape"}};
    t[Event::UnlockIngredient] = unlock;

    t[Event::UnlockGlass] = Counted("Unlock_Glass", "Event_Unlock_Glass_Total");
    t[Event::UnlockSticker] = Counted("Unlock_Sticker", "Event_Unlock_Sticker_Total");
    t[Event::ClickRateNow] = Named("Click_Rate_Now");
    t[Event::ClickRateLater] = Named("Click_Rate_Later");
    t[Event::ClickMinigameLater] = Named("Click_Minigame_Later");
    t[Event::AcceptPolicy] = Named("Accept_Policy");
}

AnalyticsManager::~AnalyticsManager() = default;

AnalyticsManager* AnalyticsManager::Instance() {
    return g_lookup.Get();
}

std::string AnalyticsManager::ToString(Event e) {
    // Indexed by the enumerator's value, so the names must stay in the order of Event: 2 gives
    // "Drink".
    static const char* const names[] = {"Undefined",         "MoreGames",          "Drink",
                                        "AddIngredient",     "EarnCoins",          "CompleteMission",
                                        "AcceptMinigame",    "ClickCamera",        "ClickBackFromSelect",
                                        "ClickBackFromPlay", "ClickMoreCoins",     "ClickSounds",
                                        "ClickMusic",        "ClickAdsAgree",      "ClickAdsDisagree",
                                        "GetDailyBonus",     "UnlockCocktail",     "UnlockIngredient",
                                        "UnlockGlass",       "UnlockSticker",      "ClickRateNow",
                                        "ClickRateLater",    "ClickMinigameLater", "AcceptPolicy"};
    // A negative value becomes a huge size_t here, so the single comparison below rejects values
    // on both sides of the range.
    auto i = static_cast<size_t>(e);
    return i < std::size(names) ? names[i] : std::to_string(static_cast<int>(e));
}

void AnalyticsManager::Awake() {
    auto* engine = eng::Engine::Current();
    for (AnalyticsManager* other : engine->FindObjectsOfType<AnalyticsManager>(true)) {
        if (other != this) {
            // The run already has its manager (a scene loaded again brings a copy).
            duplicate_ = true;
            engine->Destroy(GetNode());
            return;
        }
    }
    engine->KeepAcrossLoads(GetNode());
}

void AnalyticsManager::Start() {
    // A copy marked in Awake must not ask the client, should Start still reach it after its node
    // was given up.
    if (duplicate_) return;
    if (!client) {
        eng::Log::Error("ANALYTICS: No analytics client was given; every event will be dropped.");
        return;
    }
    // The answer may come on any thread: it only hands the status to the main thread.
    eng::Ref<eng::Object> owner(this);
    client->CheckAndFixDependenciesAsync([this, owner](DependencyStatus status) {
        eng::MainThreadQueue::Get().Post(owner, [this, status] { HandleDependencies(status); });
    });
}

void AnalyticsManager::HandleDependencies(DependencyStatus status) {
    // Only this path sets app_, and Start asks once, so after any other status IsReady stays false
    // and LogEventInternal drops the events.
    if (status == DependencyStatus::Available && client) {
        app_ = client->DefaultInstance();
        if (!app_)
            eng::Log::Error("ANALYTICS: The client answered Available but gave no application object.");
        return;
    }
    // The leading :: is needed: inside the class, ToString names the member that takes an Event
    // and hides the free function for DependencyStatus.
    eng::Log::Error("ANALYTICS: Could not resolve all analytics client dependencies: {}", ::ToString(status));
}

void AnalyticsManager::Send(Event e) {
    Send(e, std::string());
}
void AnalyticsManager::Send(Event e, const std::string& message) {
    if (auto* m = Instance()) return m->LogEvent(e, message);
    eng::Log::Warning("ANALYTICS: No AnalyticsManager; the event \"{}\" is dropped.", ToString(e));
}
void AnalyticsManager::Send(Event e, int64_t value) {
    Send(e, std::string(), value);
}
void AnalyticsManager::Send(Event e, const std::string& message, int64_t value) {
    if (auto* m = Instance()) return m->LogEvent(e, message, value);
    eng::Log::Warning("ANALYTICS: No AnalyticsManager; the event \"{}\" is dropped.", ToString(e));
}

void AnalyticsManager::LogEvent(Event e) {
    LogEventInternal(e, std::string(), std::nullopt);
}
void AnalyticsManager::LogEvent(Event e, const std::string& message) {
    LogEventInternal(e, message, std::nullopt);
}
void AnalyticsManager::LogEvent(Event e, int64_t value) {
    LogEventInternal(e, std::string(), value);
}
void AnalyticsManager::LogEvent(Event e, const std::string& message, int64_t value) {
    LogEventInternal(e, message, value);
}

int64_t AnalyticsManager::Increment(const StrictKey<int>& key) {
    // Adding in 64 bits avoids int overflow: a stored 2147483647 gives 2147483648, which the next
    // line brings back to 2147483647, so the counter stays at its top.
    int64_t next = int64_t(StoredPrefsUtility::Get(key, 0)) + 1;
    if (next > INT_MAX) next = INT_MAX;
    StoredPrefsUtility::Set(key, int(next));
    return next;
}

void AnalyticsManager::LogEventInternal(Event e, const std::string& message, std::optional<int64_t> direct) {
    // Comes before any counter is touched; otherwise dropped events would be counted in the saved
    // totals.
    if (!IsReady() || !client) {
        eng::Log::Error("Cannot Log Event: the analytics client is not initialised yet; \"{}\" is dropped.",
                        ToString(e));
        return;
    }
    // The constructor adds no entry for Undefined, so that event ends here with an error line.
    auto it = eventInfos.find(e);
    if (it == eventInfos.end()) {
        eng::Log::Error("Cannot Log Event: Unknown Event \"{}\".", ToString(e));
        return;
    }
    const EventInfo& info = it->second;
    const std::string& name = info.eventName;
    std::vector<AnalyticsParameter> params;

    if (info.HasTotal()) {
        std::optional<int64_t> total;
        // A delegate takes precedence over a stored key, and a total computed this way writes
        // nothing to the stored counters.
        if (info.TotalValueDelegate)
            total = info.TotalValueDelegate();
        else
            total = Increment(*info.totalPrefsKey);
        if (total) {
            eng::Log::Info("Add Param To Event \"{}\": [{} = {}].", name, EventInfo::PARAM_NAME_TOTAL,
                           *total);
            params.emplace_back(EventInfo::PARAM_NAME_TOTAL, *total);
        } else {
            eng::Log::Warning("ANALYTICS: \"{}\" has no value for its total; it is sent without it.", name);
        }
    }
    // An empty text counts as no text: Send(Event::ClickCamera) goes out without New_Status.
    if (info.HasMessage() && !message.empty()) {
        eng::Log::Info("Add Param To Event \"{}\": [{} = {}].", name, info.messageParamName, message);
        params.emplace_back(info.messageParamName, message);
    }
    if (info.HasMessageValue()) {
        // A number from the caller wins and leaves the per-text counter unmoved. Otherwise the
        // text picks a counter: AddIngredient with "Ice", with stored totals of 9 overall and 3
        // for ice, sends Total 10, Type Ice and Total_Of_Type 4.
        std::optional<int64_t> value = direct;
        if (!value) {
            auto key = info.messageValueIntPrefsKeys.find(message);
            if (key != info.messageValueIntPrefsKeys.end()) value = Increment(key->second);
        }
        if (value) {
            eng::Log::Info("Add Param To Event \"{}\": [{} = {}].", name, info.messageValueParamName, *value);
            params.emplace_back(info.messageValueParamName, *value);
        }
    }
    eng::Log::Info("Log Event \"{}\" with {} params.", name, params.size());
    if (params.empty())
        client->LogEvent(name);
    else
        client->LogEvent(name, params);
}
