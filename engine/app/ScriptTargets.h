#pragma once
// Finds a UI element for a script's tap or wait.
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace eng {

class Engine;

// The centre of the active UI element whose node has this name, as fractions of the drawable
// from its top-left corner, when a touch there would reach it (nothing over it catches the
// touch, and a button on it or above it is interactable); nullopt otherwise.
std::optional<Vec2> FindTouchableElement(Engine& engine, const std::string& name);

}  // namespace eng
