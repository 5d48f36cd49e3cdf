#pragma once
// The back key. Everything that reacts to it (the screen managers, the popups, the minigames)
// derives from EscapeBehaviour and connects itself to one stack while it is open, so the key
// reaches the innermost open thing first. One release of the key is handled exactly once per
// frame, however many of these components are enabled.
//
// The stack belongs to the run (it survives scene switches); its entries are weak, and a
// component that dies leaves it, so the key never reaches a destroyed object.
#include <functional>
#include <vector>

#include "engine/core/Core.h"

class EscapeBehaviour : public eng::Component {
public:
    enum class EscapeReaction { None = 0, Virtual = 1, Custom = 2 };

    // How this object reacts when the back key reaches it; None keeps it off the stack.
    EscapeReaction escapeReaction = EscapeReaction::None;
    // Run when the reaction is Custom.
    std::vector<std::function<void()>> escapeCustomEvent;

    struct Escape {
        // Pushes the target unless its reaction is None (nothing stops a second push).
        static void Connect(EscapeBehaviour* target);
        // Pops the target when it is on top; an object below the top stays until the key pops it.
        static void Disconnect(EscapeBehaviour* target);
        // True when the target is on top of the stack.
        static bool IsConnected(const EscapeBehaviour* target);
        // Entries on the stack (for tests and logs).
        static size_t Depth();
    };

    // Pops the top of the stack and lets it react; nothing when the stack is empty.
    static void Handle();

protected:
    // The back-key watch: subclasses that override these call the base first.
    void Update() override;
    void LateUpdate() override;
    // Leaves the stack; subclasses that override it call the base.
    void OnDestroy() override;
    // The reaction of a Virtual object; the object is already off the stack when it runs.
    virtual void OnEscape() {}
};
