/*
 * Runs a row of quest slots: makes quests, counts progress, pays finished quests and refills their
 * slots. Load fills the slots with fresh quests or, through LoadSlots and FromRecord, with stored
 * ones; AddProgress then moves a quest forward, and CompleteQuests pays and hands over to
 * ReplaceFinishedQuests. All refilling goes through NewQuest, which reads the slots and the
 * per-type counters, so both must be current before it runs. NewQuest raises a counter but saves
 * nothing: its caller puts the quest in a slot and then calls Save.
 */
#include "game/progress/QuestBook.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/content/BalanceData.h"
#include "game/content/GlassData.h"
#include "game/content/IngredientData.h"
#include "game/content/StickerData.h"
#include "game/progress/CoinBalance.h"

namespace {

// Held as int64_t because std::clamp needs its three arguments to have one type.
constexpr int64_t kIntMax = std::numeric_limits<int>::max();
constexpr int64_t kIntMin = std::numeric_limits<int>::min();

// Stops at the limits instead of wrapping: 2147483648 becomes 2147483647, not a negative number.
int Saturate(int64_t v) {
    return int(std::clamp(v, kIntMin, kIntMax));
}

const char* NameOf(QuestType type) {
    const char* name = QuestTypeName(type);
    return name ? name : "unknown";
}

// A plain decimal integer filling the whole field: an optional minus, digits, nothing else (no
// blanks, no plus sign, no grouping, whatever the locale).
std::optional<int> ParseInt(std::string_view field) {
    int value = 0;
    const char* end = field.data() + field.size();
    // from_chars stops at the first character it cannot use, so "12x" gives 12 with ptr short of
    // end, and a number outside the range of int sets ec. The next test refuses both.
    auto [ptr, ec] = std::from_chars(field.data(), end, value);
    if (field.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Takes any mix of ASCII upper and lower case. Only the field is folded, so the words it is
// compared with must be written in lower case.
std::optional<bool> ParseBool(std::string_view field) {
    auto equalsIgnoringCase = [field](std::string_view word) {
        // The sizes are compared first because std::equal reads as many characters from word as
        // the field has.
        return field.size() == word.size() &&
               std::equal(field.begin(), field.end(), word.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
               });
    };
    if (equalsIgnoringCase("true")) return true;
    if (equalsIgnoringCase("false")) return false;
    return std::nullopt;
}

// Null entries are passed over, and an empty list answers true.
template <class List>
bool AllUnlocked(const List& units) {
    return std::none_of(units.begin(), units.end(), [](const auto& u) { return u && u->IsLocked(); });
}

}  // namespace

// FromRecord reads by position, so the field order here is the format. Order 4, type 2, parameter
// 0, requirement 10, progress 3 and not yet paid gives 4||2||0||10||3||False.
std::string QuestBook::QuestInfo::ToRecord() const {
    return fmt::format("{}||{}||{}||{}||{}||{}", order, int32_t(type), typeParam, requirement, progress,
                       wasRewarded ? "True" : "False");
}

// A clamped progress fills `why` although the record is accepted, so a caller must judge success
// by the returned optional, not by an empty `why`.
std::optional<QuestBook::QuestInfo> QuestBook::QuestInfo::FromRecord(std::string_view record,
                                                                     std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<QuestInfo> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::vector<std::string_view> fields;
    // Each pass cuts one field and the last takes the rest of the record, so even an empty record
    // gives one (empty) field and then fails the count.
    for (size_t start = 0;;) {
        size_t at = record.find(RECORD_SEPARATOR, start);
        fields.push_back(
            record.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) break;
        start = at + std::string_view(RECORD_SEPARATOR).size();
    }
    if (fields.size() != 6) return fail(fmt::format("{} fields instead of 6", fields.size()));
    const char* names[] = {"order", "type", "typeParam", "requirement", "progress"};
    int numbers[5] = {};
    for (int i = 0; i < 5; ++i) {
        std::optional<int> n = ParseInt(fields[size_t(i)]);
        if (!n) return fail(fmt::format("{} \"{}\" is not an integer", names[i], fields[size_t(i)]));
        numbers[i] = *n;
    }
    std::optional<bool> rewarded = ParseBool(fields[5]);
    if (!rewarded) return fail(fmt::format("wasRewarded \"{}\" is neither True nor False", fields[5]));
    if (numbers[1] < 0 || numbers[1] >= QUEST_TYPE_COUNT)
        return fail(fmt::format("no quest type {}", numbers[1]));
    // Has to come before progress is clamped: std::clamp is undefined when its upper bound lies
    // below the lower one.
    if (numbers[3] < 0) return fail(fmt::format("requirement {} is below 0", numbers[3]));
    QuestInfo q;
    q.order = numbers[0];
    q.type = QuestType(numbers[1]);
    q.typeParam = numbers[2];
    q.requirement = numbers[3];
    // With a requirement of 10, a stored progress of 12 becomes 10 and one of -1 becomes 0.
    q.progress = std::clamp(numbers[4], 0, q.requirement);
    q.wasRewarded = *rewarded;
    if (q.progress != numbers[4] && why)
        *why = fmt::format("progress {} clamped to {}", numbers[4], q.progress);
    return q;
}

std::string QuestBook::QuestKey(int slot) {
    return QUEST_PREFS_PREFIX + std::to_string(slot);
}

std::string QuestBook::OccuranceKey(QuestType type) {
    return OCCURANCE_PREFS_PREFIX + std::to_string(int32_t(type));
}

// The pointer leads into typeSettings, so it holds only until that vector is changed.
const QuestBook::QuestTypeInfo* QuestBook::SettingsOf(QuestType type) const {
    auto it = std::find_if(typeSettings.begin(), typeSettings.end(),
                           [type](const QuestTypeInfo& info) { return info.type == type; });
    return it == typeSettings.end() ? nullptr : &*it;
}

// With requirementMin 5, requirementStep 3 and two quests of the type made so far, the next asks
// for 5 + 2 x 3 = 11. A type without a counter counts from 0.
int64_t QuestBook::NextRequirement(const QuestTypeInfo& info) const {
    auto it = occurances.find(info.type);
    int64_t count = it == occurances.end() ? 0 : it->second;
    return int64_t(info.requirementMin) + count * int64_t(info.requirementStep);
}

// A missing catalog also answers true, so NewQuest does not offer a purchase that cannot be
// checked. Types that buy nothing answer false.
bool QuestBook::NothingLeftToBuy(QuestType type) {
    switch (type) {
        case QuestType::BuyFruit: {
            IngredientData* ingredients = IngredientData::Instance();
            return !ingredients || AllUnlocked(*ingredients->QueryFruits());
        }
        case QuestType::BuyStraw: {
            IngredientData* ingredients = IngredientData::Instance();
            return !ingredients || AllUnlocked(*ingredients->QueryStraws());
        }
        case QuestType::BuyGlass: {
            GlassData* glasses = GlassData::Instance();
            return !glasses || AllUnlocked(glasses->units);
        }
        case QuestType::BuySticker: {
            StickerData* stickers = StickerData::Instance();
            return !stickers || AllUnlocked(*stickers->QueryRegular());
        }
        default:
            return false;
    }
}

int QuestBook::RewardOf(const QuestInfo& quest) {
    const BalanceData* balance = BalanceData::Instance();
    if (!balance) {
        eng::Log::Error("QUESTS: no balance table, a {} quest pays nothing", NameOf(quest.type));
        return 0;
    }
    return balance->GetRewardCoinsForQuest(quest.type, quest.requirement);
}

// The counters are read before the slots, because any quest made here takes its requirement from
// them.
void QuestBook::Load() {
    eng::Store& store = eng::Store::Current();
    occurances.clear();
    for (int t = 0; t < QUEST_TYPE_COUNT; ++t) {
        auto type = QuestType(t);
        int count = store.GetInt(OccuranceKey(type), 0);
        // A negative count would pull the next requirement under its minimum: with minimum 5 and
        // step 3, a count of -1 would ask for 2.
        if (count < 0) {
            eng::Log::Warning("QUESTS: the stored count of {} quests is {}, read as 0", NameOf(type), count);
            count = 0;
        }
        occurances[type] = count;
    }
    currentQuests.clear();
    int slots = std::max(maxQuests, 0);
    bool anySlot = false;
    // One slot key is enough to count as a saved game; the other slots are then repaired one by
    // one in LoadSlots.
    for (int i = 0; i < slots && !anySlot; ++i) anySlot = store.HasKey(QuestKey(i));
    if (!anySlot) {
        for (int i = 0; i < slots; ++i) {
            QuestInfo quest = NewQuest();  // sees the quests made before it
            // Added one at a time so that the next NewQuest sees it: the first three quests get
            // orders 1, 2 and 3, and an offered type is not drawn twice.
            currentQuests.push_back(quest);
        }
        Save();
        return;
    }
    LoadSlots();
}

void QuestBook::LoadSlots() {
    eng::Store& store = eng::Store::Current();
    // A slot that cannot be read stands as a paid empty quest until the good ones are in: it then
    // counts for nothing (order 0, no type held back) when its new quest is made.
    QuestInfo unreadable;
    unreadable.wasRewarded = true;
    currentQuests.assign(size_t(std::max(maxQuests, 0)), unreadable);
    std::vector<size_t> bad;
    for (size_t i = 0; i < currentQuests.size(); ++i) {
        std::string key = QuestKey(int(i));
        std::optional<std::string> record = store.GetString(key);
        std::string why;
        // Three outcomes follow: no quest (the slot is bad), a quest with `why` filled (accepted
        // with its progress clamped), and a quest with `why` empty.
        std::optional<QuestInfo> quest = record ? QuestInfo::FromRecord(*record, &why) : std::nullopt;
        if (!record) why = "missing or not a text";
        if (!quest) {
            eng::Log::Warning("QUESTS: the quest record \"{}\" is {}; the slot gets a new quest", key,
                              record ? "unreadable (" + why + ")" : why);
            bad.push_back(i);
            continue;
        }
        if (!why.empty()) eng::Log::Warning("QUESTS: the quest record \"{}\": {}", key, why);
        currentQuests[i] = *quest;
    }
    // Runs after the loop so that every readable quest counts. If the good slots hold orders 4 and
    // 7, the first bad slot gets order 8 and the next one 9.
    for (size_t i : bad) currentQuests[i] = NewQuest();
    if (!bad.empty()) Save();
}

// Picks at random among the types that pass every test below, then works out the parameter and the
// requirement from the type's settings. With no candidate the quest stays None with requirement 0.
QuestBook::QuestInfo QuestBook::NewQuest() {
    int64_t highestOrder = 0;
    // Starting from 0 gives the first quest ever made order 1.
    for (const QuestInfo& q : currentQuests) highestOrder = std::max<int64_t>(highestOrder, q.order);
    std::vector<QuestType> forbidden;
    for (const QuestInfo& q : currentQuests)
        if (!q.wasRewarded) forbidden.push_back(q.type);

    QuestInfo quest;
    quest.order = Saturate(highestOrder + 1);
    std::vector<QuestType> candidates;
    for (const QuestTypeInfo& info : typeSettings) {
        if (quest.order < info.orderMin) continue;
        // The limit itself is still allowed: with a maximum of 11, a next requirement of 11 is
        // offered and 14 is not.
        if (NextRequirement(info) > info.requirementMax) continue;
        if (std::find(forbidden.begin(), forbidden.end(), info.type) != forbidden.end()) continue;
        if (NothingLeftToBuy(info.type)) continue;
        candidates.push_back(info.type);
    }
    if (!candidates.empty()) quest.type = candidates[size_t(random->RangeInt(0, int(candidates.size())))];
    if (const QuestTypeInfo* info = quest.type == QuestType::None ? nullptr : SettingsOf(quest.type)) {
        if (info->hasTypeParam) {
            int lo = std::min(info->typeParamMin, info->typeParamMax);
            int hi = std::max(info->typeParamMin, info->typeParamMax);
            // The upper bound of RangeInt is exclusive, hence hi + 1, computed in 64 bits so that
            // it cannot overflow. Bounds authored in the wrong order were swapped above.
            quest.typeParam = lo == hi ? lo : random->RangeInt(lo, Saturate(int64_t(hi) + 1));
        }
        // Kept at 0 or more because FromRecord rejects a negative requirement, which would cost
        // the quest its slot at the next load.
        quest.requirement = std::max(Saturate(NextRequirement(*info)), 0);
    }
    // Raised only after the requirement is set, so the first quest of a type is worked out with a
    // count of 0.
    int& count = occurances[quest.type];
    count = Saturate(int64_t(count) + 1);
    // The hook runs before the caller has placed the quest, so currentQuests does not hold it yet.
    QuestEmerged();
    return quest;
}

// Only moves the progress and stores it; paying is left to CompleteQuests.
bool QuestBook::AddProgress(QuestType questType, int questParam, int progressDelta) {
    auto it = std::find_if(currentQuests.begin(), currentQuests.end(),
                           [questType](const QuestInfo& q) { return q.type == questType; });
    if (it == currentQuests.end()) return false;
    const QuestTypeInfo* info = SettingsOf(questType);
    if (!info) {
        // A quest kept from a release whose settings still offered the type: it counts as one
        // without a parameter, so it can still be finished.
        eng::Log::Warning("QUESTS: no settings for {} quests; the progress counts without a parameter",
                          NameOf(questType));
    } else if (info->hasTypeParam && questParam != it->typeParam) {
        return false;
    }
    // Progress 8 of 10 plus 5 stops at 10, and a negative delta stops at 0. The 64-bit sum keeps a
    // huge delta from overflowing before the clamp.
    it->progress = int(std::clamp<int64_t>(int64_t(it->progress) + progressDelta, 0, it->requirement));
    Save();
    return true;
}

// The outer transaction spans the coins, the paid marks and the refilled slots, so the steps that
// store something must stay between here and the commit.
void QuestBook::CompleteQuests(std::vector<int>& newQuestIndices) {
    eng::Store& store = eng::Store::Current();
    eng::Store::Transaction transaction(store);
    int64_t total = 0;
    for (QuestInfo& q : currentQuests) {
        if (q.wasRewarded || q.type == QuestType::None || !q.IsDone()) continue;
        total += RewardOf(q);
        // This mark is what keeps the quest from being paid on a later call and what tells
        // ReplaceFinishedQuests to refill the slot.
        q.wasRewarded = true;
        QuestCompleted(q);
    }
    // With a total of 0 there is no sound and no coin change, yet the quests stay marked and are
    // replaced below.
    if (total > 0) {
        int paid = Saturate(total);
        if (paid != total)
            eng::Log::Warning("QUESTS: the quests' total of {} coins is paid as {}", total, paid);
        PlayCompleteSound();
        PayCoins(paid);
        Save();
    }
    ReplaceFinishedQuests(newQuestIndices);
    if (eng::Status committed = transaction.Commit(); !committed)
        eng::Log::Error("QUESTS: the paid quests were not stored: {}", committed.ErrorMessage());
}

void QuestBook::ReplaceFinishedQuests(std::vector<int>& newQuestIndices) {
    newQuestIndices.clear();
    for (size_t i = 0; i < currentQuests.size(); ++i) {
        if (!currentQuests[i].wasRewarded) continue;
        QuestInfo quest = NewQuest();  // the paid quest is still in its slot and counts for the order
        // Placed before the next slot is handled, so two refills in one call get different orders
        // and the second cannot repeat an offered type drawn by the first.
        currentQuests[i] = quest;
        newQuestIndices.push_back(int(i));
    }
    if (!newQuestIndices.empty()) Save();
}

// Also called from within CompleteQuests, where this transaction is opened inside the outer one.
void QuestBook::Save() const {
    eng::Store& store = eng::Store::Current();
    // The slots always go together, so a reader never sees half of them.
    eng::Store::Transaction transaction(store);
    for (const auto& [type, count] : occurances) store.SetInt(OccuranceKey(type), count);
    for (size_t i = 0; i < currentQuests.size(); ++i)
        store.SetString(QuestKey(int(i)), currentQuests[i].ToRecord());
    if (eng::Status committed = transaction.Commit(); !committed)
        eng::Log::Error("QUESTS: the quests were not stored: {}", committed.ErrorMessage());
}

// CompleteQuests calls this inside its transaction and at most once per call; an override should
// store the coins before it returns, or they fall outside that transaction.
void QuestBook::PayCoins(int total) {
    CoinBalance coins;
    coins.RegisterChange(total);
}
