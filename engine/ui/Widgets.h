#pragma once
// Buttons and toggles. Both tint their target graphic while pressed or not interactable, and
// take clicks only while interactable (their own flag and every group above them). Listeners
// are removable: connect with an owner (Disconnect(owner) removes it) or keep the scoped
// connection; DisconnectAll empties the list.
#include "engine/core/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace eng {

class CanvasGroup;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) {
        interactable_ = on;
        ApplyTint();
    }
    // Own flag and every CanvasGroup above.
    bool IsInteractable() const;
    // The graphic tinted (null: the graphic on this node, found on first use).
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color pressedColor = Color(0.78f, 0.78f, 0.78f, 1);
    Color disabledColor = Color(0.78f, 0.78f, 0.78f, 0.5f);
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;

protected:
    void Start() override { ApplyTint(); }
    void OnEnable() override {
        pressed_ = false;
        ApplyTint();
    }
    void Update() override;
    Graphic* Target();
    void ApplyTint();

private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool lastInteractable_ = true;
    mutable std::vector<const CanvasGroup*> groups_;  // enabled, nearest first
    mutable uint64_t groupsFoundAt_ = 0;              // Node::HierarchyVersion() of groups_
    Color baseColor_;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    Signal<> OnClick;
    void OnPointerClick(PointerEventData& e) override;
    // Clicks as if pressed (tests, keyboard).
    void Press();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    // Shown while on.
    Ref<Graphic> graphic;
    bool IsOn() const { return isOn_; }
    // Notifies when the value changes.
    void SetIsOn(bool on);
    // Sets without notifying.
    void SetIsOnWithoutNotify(bool on);
    Signal<bool> OnValueChanged;
    void OnPointerClick(PointerEventData& e) override;

protected:
    void Start() override;

private:
    void ApplyGraphic();
    bool isOn_ = false;
};

}  // namespace eng
