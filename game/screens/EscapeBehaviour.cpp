#include "game/screens/EscapeBehaviour.h"

#include <algorithm>

#include "engine/platform/Input.h"

namespace {

// The run's back-key stack and the flag that carries one key release from the per-frame steps to
// the after-update step. Held by the engine, so each run (and each test's engine) starts empty.
struct EscapeState : eng::System {
    std::vector<eng::Ref<EscapeBehaviour>> stack;
    bool escWasPressed = false;

    void Prune() {
        std::erase_if(stack, [](const eng::Ref<EscapeBehaviour>& e) { return !e.Get(); });
    }
};

EscapeState* State() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? &engine->GetSystem<EscapeState>() : nullptr;
}

}  // namespace

void EscapeBehaviour::Escape::Connect(EscapeBehaviour* target) {
    EscapeState* s = State();
    if (!s || !target || target->escapeReaction == EscapeReaction::None) return;
    s->Prune();
    s->stack.emplace_back(target);
}

void EscapeBehaviour::Escape::Disconnect(EscapeBehaviour* target) {
    EscapeState* s = State();
    if (!s || !target || target->escapeReaction == EscapeReaction::None) return;
    if (IsConnected(target)) s->stack.pop_back();
}

bool EscapeBehaviour::Escape::IsConnected(const EscapeBehaviour* target) {
    EscapeState* s = State();
    if (!s) return false;
    s->Prune();
    return !s->stack.empty() && s->stack.back().Get() == target;
}

size_t EscapeBehaviour::Escape::Depth() {
    EscapeState* s = State();
    if (!s) return 0;
    s->Prune();
    return s->stack.size();
}

void EscapeBehaviour::Handle() {
    EscapeState* s = State();
    if (!s) return;
    s->Prune();
    if (s->stack.empty()) return;
    EscapeBehaviour* top = s->stack.back().Get();
    s->stack.pop_back();
    switch (top->escapeReaction) {
        case EscapeReaction::Custom: {
            // A handler may change the list (or destroy the object): run a copy.
            auto handlers = top->escapeCustomEvent;
            for (auto& h : handlers)
                if (h) h();
            break;
        }
        case EscapeReaction::Virtual:
            top->OnEscape();
            break;
        case EscapeReaction::None:
            break;
    }
}

void EscapeBehaviour::Update() {
    // A release, not a press: a held key does nothing until it comes up.
    if (eng::Input::Get().BackReleasedThisFrame())
        if (EscapeState* s = State()) s->escWasPressed = true;
}

void EscapeBehaviour::LateUpdate() {
    EscapeState* s = State();
    if (!s || !s->escWasPressed) return;
    s->escWasPressed = false;
    Handle();
}

void EscapeBehaviour::OnDestroy() {
    EscapeState* s = State();
    if (!s) return;
    std::erase_if(s->stack, [this](const eng::Ref<EscapeBehaviour>& e) { return e.Get() == this; });
}
