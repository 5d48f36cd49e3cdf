#pragma once
// Pointer routing. A press finds the topmost graphic under the pointer that takes raycasts (in
// every active canvas, the canvas with the highest sorting order first, then the last drawn),
// skipping graphics clipped away by a mask or under a group that does not block raycasts. From
// that graphic's node the events go to the nearest node upwards with a handler for them:
//   down and up, click (released over the same handler that was pressed, with no drag started
//   elsewhere), drag begin (once the pointer moved past the drag threshold), drag, drag end.
// The first hit stops the search even when nothing handles the event there, so a picture (or a
// RaycastBlocker without one) over a button catches the touch.
//
// Input comes from the game's pointer stream (eng::Input: the mouse as the finger, touches), or
// from tests through Press / Move / Release in game-area pixels.
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"

namespace eng {

class Node;
struct PointerEvent;
class Graphic;
class Component;

struct PointerEventData {
    int pointerId = 0;
    Vec2 position;  // game-area pixels from the bottom left
    Vec2 pressPosition;
    Vec2 delta;                       // since the last event
    Ref<Node> pointerPress;           // node whose handler took the press (click target)
    Ref<Node> pointerDrag;            // node whose handler takes the drag
    Ref<Node> pointerCurrentRaycast;  // node of the graphic under the pointer
    Ref<Node> pointerPressRaycast;    // node of the graphic hit at the press
    bool dragging = false;
    bool eligibleForClick = false;
    bool used = false;
};

// Handlers: components implement the ones they need.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
    // A handler may decline for now (a label without links lets its button take the click).
    virtual bool AcceptsClick() const { return true; }
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// Notifications for any node, without writing a component: add it and connect.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    // The handler calls relayed as notifications; the handlers own the plain names.
    Signal<PointerEventData&> OnPointerDownEvent, OnPointerUpEvent, OnPointerClickEvent, OnBeginDragEvent,
        OnDragEvent, OnEndDragEvent;
    void OnPointerDown(PointerEventData& e) override { OnPointerDownEvent.Emit(e); }
    void OnPointerUp(PointerEventData& e) override { OnPointerUpEvent.Emit(e); }
    void OnPointerClick(PointerEventData& e) override { OnPointerClickEvent.Emit(e); }
    void OnBeginDrag(PointerEventData& e) override { OnBeginDragEvent.Emit(e); }
    void OnDrag(PointerEventData& e) override { OnDragEvent.Emit(e); }
    void OnEndDrag(PointerEventData& e) override { OnEndDragEvent.Emit(e); }
};

class EventSystem : public System {
public:
    EventSystem();
    ~EventSystem() override;
    // The event system of the current engine (created on first use; null without an engine).
    static EventSystem* Current();

    // Pixels the pointer must move before a drag begins (scaled on high-DPI screens).
    float dragThreshold = 10;
    // Turns all pointer routing off (during a scene switch, for example).
    bool enabled = true;

    // Pointer input in game-area pixels from the bottom left.
    void Press(Vec2 screen, int pointerId = 0);
    void Move(Vec2 screen, int pointerId = 0);
    void Release(Vec2 screen, int pointerId = 0);
    // Drops every pointer in progress (ends drags).
    void CancelAll();

    // The topmost graphic that takes raycasts at a point, or null.
    Graphic* RaycastTop(Vec2 screen);
    // Is some pointer down over UI right now.
    bool IsPointerOverUI(Vec2 screen) { return RaycastTop(screen) != nullptr; }

    // One event of the pointer stream (drawable pixels from the top left); connected on creation.
    void HandleInput(const PointerEvent& e);

    // The handler node that takes an event of type H from `start` upwards, or null.
    template <class H>
    static H* FindHandler(Node* start, Node** where = nullptr);

private:
    struct PointerState {
        int id;
        bool down = false;
        PointerEventData data;
        Ref<Node> downNode;  // the node whose handler took the press (it gets the release)
    };
    PointerState& State(int id);
    void Raycast(Vec2 screen, Graphic*& hit);
    // A deque: handlers may press other pointers while one is handled, and a new entry must not
    // move the one being handled.
    std::deque<PointerState> pointers_;
    ScopedConnection input_;
};

}  // namespace eng

#include "engine/core/Node.h"

namespace eng {
template <class H>
H* EventSystem::FindHandler(Node* start, Node** where) {
    for (Node* n = start; n; n = n->Parent()) {
        if (!n->ActiveInHierarchy()) continue;
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            Component* c = n->ComponentAt(i);
            if (!c->IsActiveAndEnabled()) continue;
            if (auto* h = dynamic_cast<H*>(c)) {
                if constexpr (std::is_same_v<H, IPointerClickHandler>)
                    if (!h->AcceptsClick()) continue;
                if (where) *where = n;
                return h;
            }
        }
    }
    return nullptr;
}
}  // namespace eng
