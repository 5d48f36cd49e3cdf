#pragma once
// Names for node layers (0..31, what camera culling masks select) and sorting layers (the
// first key of the draw order of sprites, meshes and particles).
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

class Layers {
public:
    // Layer 0 is "Default"; 5 is "UI". Naming a free layer registers it.
    static void SetName(int layer, std::string name);
    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static const std::string& LayerToName(int layer);
    // The mask bit of a named layer (0 when unknown).
    static uint32_t Mask(std::string_view name);
};

class SortingLayers {
public:
    // Adds a sorting layer after the existing ones (or returns the id of an existing one).
    // "Default" exists from the start with order 0.
    static int Add(std::string name);
    // The id of a named layer; 0 ("Default") with a log line when unknown.
    static int IdOf(std::string_view name);
    static const std::string& NameOf(int id);
    // Position in the draw order (lower drawn first).
    static int OrderOf(int id);
    // Moves a layer to sit just before another one in the order.
    static void PlaceBefore(std::string_view name, std::string_view before);
};

}  // namespace eng
