#pragma once
// The quest rules, apart from any screen: a fixed number of slots, each holding one quest that
// asks for a count of one kind of action; the records they are kept in; how a new quest is made
// (each type's requirement grows by a step every time the type is generated, and a type whose
// next requirement would pass its maximum is offered no more); progress; and paying finished
// quests. QuestManager (progress/view) puts this on a scene and tells the rest of the game.
//
// What comes from the store is untrusted: a record is read strictly (six fields, plain decimal
// integers, a known type, a requirement of 0 or more, progress clamped into 0 .. requirement), and
// a slot whose record is missing or damaged gets a new quest once the good ones are in place.
// Progress and the paid total add in 64 bits and saturate; the coins of finished quests, their
// paid marks and the quests that replace them are written in one store transaction.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Random.h"
#include "game/content/QuestType.h"

class QuestBook {
public:
    using QuestType = ::QuestType;

    // The thirteen types, None included.
    static constexpr int QUEST_TYPE_COUNT = 13;
    static constexpr const char* QUEST_PREFS_PREFIX = "Quest_";
    static constexpr const char* OCCURANCE_PREFS_PREFIX = "QuestOccurance_";
    static constexpr const char* RECORD_SEPARATOR = "||";

    // How one type is offered (authored; one entry per offered type).
    struct QuestTypeInfo {
        QuestType type = QuestType::None;
        // The quest carries a parameter that reports must match, drawn from the inclusive range.
        bool hasTypeParam = false;
        int typeParamMin = 0;
        int typeParamMax = 0;
        // Offered only to quests whose order is at least this.
        int orderMin = 0;
        // The k-th quest of the type (k from 0) asks for requirementMin + k x requirementStep; the
        // type is offered no more once that would pass requirementMax.
        int requirementMin = 1;
        int requirementMax = 1;
        int requirementStep = 1;
    };

    // One slot's quest.
    struct QuestInfo {
        int order = 0;
        QuestType type = QuestType::None;
        int typeParam = 0;
        int requirement = 0;
        int progress = 0;
        bool wasRewarded = false;

        // Progress has reached the requirement (a None quest never counts as done).
        bool IsDone() const { return type != QuestType::None && progress >= requirement; }

        // "order||type||typeParam||requirement||progress||True" (decimal integers, True or False).
        std::string ToRecord() const;
        // Reads a record strictly; nothing when it is not one (`why` says what was wrong). A
        // progress outside 0 .. requirement is clamped into it.
        static std::optional<QuestInfo> FromRecord(std::string_view record, std::string* why = nullptr);

        bool operator==(const QuestInfo&) const = default;
    };

    QuestBook() = default;
    virtual ~QuestBook() = default;
    QuestBook(const QuestBook&) = delete;
    QuestBook& operator=(const QuestBook&) = delete;

    // Number of slots (authored).
    int maxQuests = 3;
    // How each type is offered (authored).
    std::vector<QuestTypeInfo> typeSettings;
    // The slots, exactly maxQuests long once loaded.
    std::vector<QuestInfo> currentQuests;
    // How many quests of each type have been generated over the game's life; every type has an entry.
    std::map<QuestType, int> occurances;
    // Where new quests draw their type and parameter.
    eng::RandomStream* random = &eng::Random::Gameplay();

    // Reads the counters and the slots from the current store; on the first start (no slot record
    // at all) makes maxQuests new quests and saves them.
    void Load();
    // Makes one quest from the settings and the quests now in the slots (a paid quest still in
    // its slot counts for the order but does not hold its type back); None when no type is left.
    QuestInfo NewQuest();
    // Adds progressDelta (saturating, then clamped into 0 .. requirement) to the first quest of the
    // type whose parameter matches, and saves. False when no quest counted it.
    bool AddProgress(QuestType questType, int questParam, int progressDelta);
    // Pays every finished quest that is not paid yet, as one coin change, refills the paid slots
    // and returns their indices in newQuestIndices; all of it in one store transaction.
    void CompleteQuests(std::vector<int>& newQuestIndices);
    // Refills every slot whose quest was paid; their indices in newQuestIndices.
    void ReplaceFinishedQuests(std::vector<int>& newQuestIndices);
    // Writes every counter and every slot.
    void Save() const;

    // The first settings entry of a type, or null.
    const QuestTypeInfo* SettingsOf(QuestType type) const;
    // The count a new quest of this type would ask for, in 64 bits (the counter may be anything).
    int64_t NextRequirement(const QuestTypeInfo& info) const;
    // True for a buying type whose units are all unlocked already (an empty list counts as all
    // unlocked): BuyFruit (the cocktail's fruits), BuyStraw, BuyGlass, BuySticker (its regular
    // stickers). Reads the content catalogs.
    static bool NothingLeftToBuy(QuestType type);
    // The coins a finished quest pays (balance table); 0 without a table.
    static int RewardOf(const QuestInfo& quest);

    static std::string QuestKey(int slot);
    static std::string OccuranceKey(QuestType type);

protected:
    // The hooks the component fills in. The coins of finished quests, as one change; by default
    // they go to a coin balance read from the store.
    virtual void PayCoins(int total);
    // A quest was paid (before the coins are).
    virtual void QuestCompleted(const QuestInfo& quest) { (void)quest; }
    // A quest was generated.
    virtual void QuestEmerged() {}
    // Quests are about to pay.
    virtual void PlayCompleteSound() {}

private:
    void LoadSlots();
};
