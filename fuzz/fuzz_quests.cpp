// Fuzz target for the stored quests: any bytes as a quest record must read or be refused, never
// crash; a record that reads holds a known type and a progress within 0 .. requirement, and writes
// back as a record that reads as the same quest. The same bytes, cut in three at "\n", as the three
// slots of a save must load into three quests, each valid, with new quests for the slots refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/store/Store.h"
#include "game/progress/QuestBook.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckQuest(const QuestBook::QuestInfo& q) {
    Check(int(q.type) >= 0 && int(q.type) < QuestBook::QUEST_TYPE_COUNT);
    Check(q.requirement >= 0);
    Check(q.progress >= 0 && q.progress <= q.requirement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    eng::Log::SetConsoleEnabled(false);
    std::string_view input(reinterpret_cast<const char*>(data), size);

    if (auto q = QuestBook::QuestInfo::FromRecord(input)) {
        CheckQuest(*q);
        auto again = QuestBook::QuestInfo::FromRecord(q->ToRecord());
        Check(again && *again == *q);
    }

    auto store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current(*store);
    size_t start = 0;
    for (int slot = 0; slot < 3 && start <= input.size(); ++slot) {
        size_t end = input.find('\n', start);
        std::string_view part =
            input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        store->SetString(QuestBook::QuestKey(slot), part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    QuestBook book;
    book.maxQuests = 3;
    QuestBook::QuestTypeInfo fill;
    fill.type = QuestType::Fill;
    fill.requirementMin = 5;
    fill.requirementMax = 50;
    fill.requirementStep = 5;
    book.typeSettings = {fill};
    book.Load();
    Check(book.currentQuests.size() == 3);
    for (const auto& q : book.currentQuests) CheckQuest(q);
    return 0;
}
