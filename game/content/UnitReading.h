#pragma once
// Pieces the catalog readers share (internal to game_content).
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/content/ContentReader.h"
#include "game/content/IDataUnit.h"

namespace content_detail {

// A catalog's query answer: shared, so a list a caller holds outlives the next query.
template <class U>
std::shared_ptr<const std::vector<U*>> MakeUnitList(std::vector<U*> units) {
    return std::make_shared<const std::vector<U*>>(std::move(units));
}

template <class U>
bool ListContains(const std::shared_ptr<const std::vector<U*>>& list, const IDataUnit* unit) {
    return list && std::find(list->begin(), list->end(), unit) != list->end();
}

// The elements of an array that must hold at least one.
inline std::vector<JsonField> NonEmptyArray(const JsonField& f) {
    std::vector<JsonField> out = f.Elements();
    if (out.empty()) f.Fail("must hold at least one entry");
    return out;
}

// alias (required, not empty), aliasLegacy (optional, may be empty), initialLock (required).
inline void ReadLockFields(const JsonField& f, LockableDataUnit& unit) {
    unit.alias = f.At("alias").NonEmptyString();
    if (auto legacy = f.Find("aliasLegacy")) unit.aliasLegacy = legacy->String();
    unit.initialLock = f.At("initialLock").Bool();
}

// Aliases are store keys: two units with one alias would share one lock.
template <class U>
void ExpectUniqueAliases(const JsonField& array, const std::vector<std::unique_ptr<U>>& units) {
    std::set<std::string> seen;
    for (size_t i = 0; i < units.size(); ++i) {
        if (!seen.insert(units[i]->alias).second)
            array.At(i).At("alias").Fail("alias \"" + units[i]->alias + "\" is used twice");
        if (!units[i]->aliasLegacy.empty() && units[i]->aliasLegacy == units[i]->alias)
            array.At(i).At("aliasLegacy").Fail("must differ from alias");
    }
}

}  // namespace content_detail
