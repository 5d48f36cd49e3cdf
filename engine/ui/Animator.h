#pragma once
// A state switch driven by bool parameters, standing in for an animation state machine's flags:
// a card's "Locked" look, a button's "Shown". Each parameter can have looks bound to it; setting
// a value applies the look for it at once (and again whenever it changes).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace eng {

class Animator : public Component {
public:
    // Binds a look: `apply(value)` runs now with the current value and on every change.
    void Bind(const std::string& name, const std::function<void(bool)>& apply);
    void SetBool(std::string_view name, bool value);
    // False for an unknown parameter.
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    // (name, new value) after the looks were applied.
    Signal<const std::string&, bool> OnParameterChanged;

private:
    struct Param {
        std::string name;
        bool value = false;
        std::vector<std::function<void(bool)>> looks;
    };
    Param& Get(std::string_view name);
    std::vector<Param> params_;
};

}  // namespace eng
