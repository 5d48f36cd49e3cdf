/*
 * Keeps two tables shared by the whole program, each created on first use: 32 fixed slots of layer
 * names and a growable list of sorting layers. Layer names resolve to slot numbers and from there
 * to mask bits. A sorting layer's id is its index in the name list and stays fixed, while a
 * separate order list holds the ids in draw order, so reordering leaves stored ids valid.
 */
#include "engine/render/Layers.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/Log.h"

namespace eng {
namespace {
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// Each id appears exactly once in the order list, because adding appends it and moving erases it
// before inserting it again.
struct SortingTable {
    std::vector<std::string> names{"Default"};  // by id
    std::vector<int> order{0};                  // ids in draw order
};
SortingTable& Sorting() {
    static SortingTable t;
    return t;
}
}  // namespace

void Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer > 31) {
        Log::Error("RENDER: layer {} is outside 0..31", layer);
        return;
    }
    LayerNames()[size_t(layer)] = std::move(name);
}

int Layers::NameToLayer(std::string_view name) {
    auto& n = LayerNames();
    for (size_t i = 0; i < n.size(); ++i)
        if (!n[i].empty() && n[i] == name) return int(i);
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return LayerNames()[size_t(layer)];
}

uint32_t Layers::Mask(std::string_view name) {
    int l = NameToLayer(name);
    // The unsigned 1 keeps the shift valid for layer 31. "UI" is layer 5, which gives 32.
    return l < 0 ? 0u : (1u << l);
}

int SortingLayers::Add(std::string name) {
    auto& t = Sorting();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return int(i);
    t.names.push_back(std::move(name));
    int id = int(t.names.size()) - 1;
    t.order.push_back(id);
    return id;
}

int SortingLayers::IdOf(std::string_view name) {
    auto& t = Sorting();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return int(i);
    Log::Warning("RENDER: unknown sorting layer \"{}\"; using Default", name);
    return 0;
}

const std::string& SortingLayers::NameOf(int id) {
    auto& t = Sorting();
    // An id out of range reads as "Default", which is always at index 0.
    if (id < 0 || size_t(id) >= t.names.size()) return t.names[0];
    return t.names[size_t(id)];
}

int SortingLayers::OrderOf(int id) {
    auto& t = Sorting();
    auto it = std::find(t.order.begin(), t.order.end(), id);
    return it == t.order.end() ? 0 : int(it - t.order.begin());
}

void SortingLayers::PlaceBefore(std::string_view name, std::string_view before) {
    auto& t = Sorting();
    int a = IdOf(name), b = IdOf(before);
    if (a == b) return;
    // Erase before searching, since erasing shifts later positions. With order {0, 1, 2}, placing
    // 2 before 0 gives {2, 0, 1}, so Default then has order 1.
    std::erase(t.order, a);
    auto it = std::find(t.order.begin(), t.order.end(), b);
    t.order.insert(it, a);
}

}  // namespace eng
