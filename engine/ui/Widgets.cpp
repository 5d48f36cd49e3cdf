/*
 * Lets buttons and toggles react to the pointer only while one shared test, IsInteractable,
 * passes. ApplyTint records the test's result along with setting the color, so that Update can
 * notice when a group's flag has changed since. Clicks run the test again before any signal is
 * emitted.
 */
#include "engine/ui/Widgets.h"

#include "engine/core/Node.h"
#include "engine/ui/Groups.h"

namespace eng {

bool Selectable::IsInteractable() const {
    if (!interactable_) return false;
    // The groups above are looked for again only when a tree changed shape (which includes a
    // group enabled or disabled); their flags are read each time.
    if (groupsFoundAt_ != Node::HierarchyVersion()) {
        groups_.clear();
        for (const Node* n = GetNode(); n; n = n->Parent())
            for (auto* g : n->GetComponents<CanvasGroup>())
                if (g->Enabled()) groups_.push_back(g);
        groupsFoundAt_ = Node::HierarchyVersion();
    }
    // Nearest group first: each must allow interaction, until one that ignores its parents ends
    // the walk.
    for (const CanvasGroup* g : groups_) {
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

Graphic* Selectable::Target() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    return targetGraphic.Get();
}

void Selectable::ApplyTint() {
    lastInteractable_ = IsInteractable();
    Graphic* g = GetNode() ? Target() : nullptr;
    if (!g) return;
    // Disabled wins over pressed.
    g->SetTint(!lastInteractable_ ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::Update() {
    if (IsInteractable() != lastInteractable_) ApplyTint();
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not gated, so a control disabled while held still drops its pressed state.
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    OnClick.Emit();
}

void Toggle::Start() {
    Selectable::Start();
    ApplyGraphic();
}

void Toggle::SetIsOn(bool on) {
    // Stops a listener that sets the same value again from recursing.
    if (on == isOn_) return;
    isOn_ = on;
    ApplyGraphic();
    OnValueChanged.Emit(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    ApplyGraphic();
}

void Toggle::ApplyGraphic() {
    if (Graphic* g = graphic.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace eng
