#include "engine/ui/Animator.h"

namespace eng {

Animator::Param& Animator::Get(std::string_view name) {
    for (auto& p : params_)
        if (p.name == name) return p;
    params_.push_back({std::string(name), false, {}});
    return params_.back();
}

void Animator::Bind(const std::string& name, const std::function<void(bool)>& apply) {
    Param& p = Get(name);
    bool v = p.value;
    p.looks.push_back(apply);
    apply(v);  // a copy runs: the look may bind another, and the list grow under it
}

void Animator::SetBool(std::string_view name, bool value) {
    Param& p = Get(name);
    if (p.value == value) return;
    p.value = value;
    std::string key = p.name;
    auto looks = p.looks;  // a look may bind another
    for (auto& look : looks) look(value);
    OnParameterChanged.Emit(key, value);
}

bool Animator::GetBool(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return p.value;
    return false;
}

bool Animator::HasParameter(std::string_view name) const {
    for (auto& p : params_)
        if (p.name == name) return true;
    return false;
}

}  // namespace eng
