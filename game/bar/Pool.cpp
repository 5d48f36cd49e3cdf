/*
 * Lends nodes from per-label slot lists and takes them back. ObtainItem empties a slot and hands
 * the borrower an action that ends in DisposeItem, which fills an empty slot again. Update tops up
 * lists shorter than their poolSize. Update, ObtainItem and DisposeItem each match poolMap to
 * setups before indexing it, so setups can be added after Awake.
 */
#include "game/bar/Pool.h"

Pool* Pool::Instance() {
    static eng::InstanceLookup<Pool> lookup;
    return lookup.Get();
}

void Pool::Awake() {
    poolMap.assign(setups.size(), {});
    // A negative poolSize counts as 0; cast to size_t unchanged it would ask for a huge reserve.
    for (size_t i = 0; i < setups.size(); ++i) poolMap[i].reserve(size_t(std::max(setups[i].poolSize, 0)));
}

int Pool::SetupIndex(ItemLabel label) const {
    for (size_t i = 0; i < setups.size(); ++i)
        if (setups[i].itemLabel == label) return int(i);
    return -1;
}

eng::Node* Pool::MakeCopy(size_t setup) {
    const PoolSetup& s = setups[setup];
    return s.itemPreset ? s.itemPreset(&node()) : nullptr;
}

void Pool::Update() {
    if (poolMap.size() != setups.size()) poolMap.resize(setups.size());
    // One copy per template per frame: filling never stalls a frame. Lent slots count.
    for (size_t i = 0; i < setups.size(); ++i)
        if (poolMap[i].size() < size_t(std::max(setups[i].poolSize, 0))) poolMap[i].emplace_back(MakeCopy(i));
}

eng::Node* Pool::ObtainItem(ItemLabel itemLabel, std::function<void()>& returnAction) {
    const int index = SetupIndex(itemLabel);
    if (index < 0) {
        eng::Log::Error("POOL: no setup for label {}", int(itemLabel));
        return nullptr;
    }
    if (poolMap.size() != setups.size()) poolMap.resize(setups.size());
    auto& slots = poolMap[size_t(index)];
    eng::Node* item = nullptr;
    for (auto& slot : slots) {
        if (eng::Node* n = slot.Get()) {
            item = n;
            slot = nullptr;  // lent
            break;
        }
    }
    if (!item) {
        // Nothing ready: a copy is made on the spot, so the list may grow past poolSize. With 3
        // slots all lent, a fourth is added.
        item = MakeCopy(size_t(index));
        if (!item) {
            eng::Log::Error("POOL: the template for label {} made nothing", int(itemLabel));
            return nullptr;
        }
        slots.emplace_back(nullptr);  // a new slot, lent at once
    }
    eng::Ref<Pool> self(this);
    eng::Ref<eng::Node> lent(item);
    auto earlier = std::move(returnAction);
    // Runs the borrower's earlier steps first, then returns the copy. Both Refs are checked, so a
    // pool or copy destroyed in the meantime is skipped.
    returnAction = [earlier = std::move(earlier), self, lent, itemLabel] {
        if (earlier) earlier();
        Pool* pool = self.Get();
        eng::Node* n = lent.Get();
        if (pool && n) pool->DisposeItem(n, itemLabel);
    };
    return item;
}

void Pool::DisposeItem(eng::Node* item, ItemLabel itemLabel) {
    if (!item) return;
    // Reparented before the label check, so even a copy with an unknown label leaves the
    // borrower's node.
    item->SetParent(&node(), false);
    const int index = SetupIndex(itemLabel);
    if (index < 0) {
        eng::Log::Error("POOL: no setup for label {}", int(itemLabel));
        return;
    }
    if (poolMap.size() != setups.size()) poolMap.resize(setups.size());
    auto& slots = poolMap[size_t(index)];
    for (auto& slot : slots) {
        if (!slot.Get()) {
            slot = item;
            return;
        }
    }
    eng::Log::Warning("POOL: disposal of non-obtained item!");
    slots.emplace_back(item);
}
