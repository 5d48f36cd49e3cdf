#pragma once
// The thirteen quest types. The quest manager owns their meaning and re-exports the enumeration as
// QuestManager::QuestType; it lives here so the balance table's quest rewards can be built first.
#include <cstdint>

enum class QuestType : int32_t {
    None = 0,
    Fill = 1,
    Drink = 2,
    AddFruits = 3,
    AddIceCubes = 4,
    BuyFruit = 5,
    BuyStraw = 6,
    BuyGlass = 7,
    BuySticker = 8,
    VideoAds = 9,
    Mix = 10,
    Shake = 11,
    Minigames = 12,
};

// The enumerator's name ("AddIceCubes"), or null for a value without one.
constexpr const char* QuestTypeName(QuestType type) {
    switch (type) {
        case QuestType::None:
            return "None";
        case QuestType::Fill:
            return "Fill";
        case QuestType::Drink:
            return "Drink";
        case QuestType::AddFruits:
            return "AddFruits";
        case QuestType::AddIceCubes:
            return "AddIceCubes";
        case QuestType::BuyFruit:
            return "BuyFruit";
        case QuestType::BuyStraw:
            return "BuyStraw";
        case QuestType::BuyGlass:
            return "BuyGlass";
        case QuestType::BuySticker:
            return "BuySticker";
        case QuestType::VideoAds:
            return "VideoAds";
        case QuestType::Mix:
            return "Mix";
        case QuestType::Shake:
            return "Shake";
        case QuestType::Minigames:
            return "Minigames";
    }
    return nullptr;
}
