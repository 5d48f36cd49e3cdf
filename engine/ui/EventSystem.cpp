/*
 * Turns the pointer stream into handler calls on UI nodes. Press stores a pointer's state under
 * its id, and Move and Release act only while that pointer is down. Every step raycasts the
 * canvases again, then calls handlers found by climbing from the hit node or remembered since the
 * press. Handlers run inside these calls and may press or release pointers themselves, so a
 * pointer is marked up before its release handlers run.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace eng {
namespace {
// A handler of type H on exactly this node (drags and begin-drags go to the node that took them).
template <class H>
H* HandlerOn(Node* n) {
    // Does not climb to the parents, unlike FindHandler. Null and inactive nodes give null, so
    // callers can pass a remembered node unchecked.
    if (!n || !n->ActiveInHierarchy()) return nullptr;
    for (size_t i = 0; i < n->ComponentCount(); ++i) {
        Component* c = n->ComponentAt(i);
        if (!c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<H*>(c)) return h;
    }
    return nullptr;
}
}  // namespace

EventSystem::EventSystem() {
    input_ = Input::Get().OnPointer.Connect([this](const PointerEvent& e) { HandleInput(e); });
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::Current() {
    Engine* e = Engine::Current();
    return e ? &e->GetSystem<EventSystem>() : nullptr;
}

EventSystem::PointerState& EventSystem::State(int id) {
    // Entries are never erased: a known id gets its old entry back, stale data included, until
    // Press overwrites it.
    for (auto& p : pointers_)
        if (p.id == id) return p;
    pointers_.push_back({id});
    return pointers_.back();
}

Graphic* EventSystem::RaycastTop(Vec2 screen) {
    Graphic* hit = nullptr;
    Raycast(screen, hit);
    return hit;
}

void EventSystem::Raycast(Vec2 screen, Graphic*& hit) {
    hit = nullptr;
    Engine* e = Engine::Current();
    if (!e) return;
    std::vector<Canvas*> canvases;
    for (Canvas* c : e->FindObjectsOfType<Canvas>()) {
        if (!c->IsActiveAndEnabled()) continue;
        Node* p = c->node().Parent();
        if (p && p->GetComponentInParent<Canvas>()) continue;  // part of the canvas above
        canvases.push_back(c);
    }
    // Highest sorting order first; among equals the one drawn later (registered later) wins.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder > b->sortingOrder; });
    for (Canvas* c : canvases) {
        // Refreshes the draw order and world matrices read below, which may be older than the
        // tree.
        c->UpdateLayout();
        const auto& order = c->DrawOrder();
        // Last drawn first. The test comes before the decrement, so three entries visit 2, 1, 0
        // and an empty list ends at once.
        for (size_t i = order.size(); i-- > 0;) {
            const Canvas::Entry& en = order[i];
            Graphic* g = en.graphic;
            if (!g->RaycastTarget() || !en.blocksRaycasts || !g->IsActiveAndEnabled()) continue;
            // The graphic tests the point in its own space, while InsideClips takes the screen
            // point because every clip has its own matrix.
            if (!g->Raycast(en.world.Inverse().Apply(screen))) continue;
            if (!c->InsideClips(en.clip, screen)) continue;
            hit = g;
            return;
        }
    }
}

void EventSystem::Press(Vec2 screen, int pointerId) {
    if (!enabled) return;
    PointerState& st = State(pointerId);
    // A second press without a release ends the first one at its last known position, so its
    // handlers still get their up and drag end.
    if (st.down) Release(st.data.position, pointerId);
    PointerState& s = State(pointerId);
    s.down = true;
    s.data = PointerEventData{};
    PointerEventData& d = s.data;
    d.pointerId = pointerId;
    d.position = d.pressPosition = screen;
    Graphic* hit = RaycastTop(screen);
    Node* node = hit ? &hit->node() : nullptr;
    d.pointerCurrentRaycast = d.pointerPressRaycast = node;
    // Click and drag targets are searched separately: for a button inside a draggable list,
    // pointerPress is the button and pointerDrag the list.
    Node* where = nullptr;
    if (FindHandler<IPointerClickHandler>(node, &where)) d.pointerPress = where;
    where = nullptr;
    if (FindHandler<IDragHandler>(node, &where)) d.pointerDrag = where;
    d.eligibleForClick = true;
    where = nullptr;
    if (auto* h = FindHandler<IPointerDownHandler>(node, &where)) {
        // Stored before the call, so a handler that releases or cancels finds the press complete.
        s.downNode = where;
        h->OnPointerDown(d);
    } else {
        s.downNode.Reset();
    }
}

void EventSystem::Move(Vec2 screen, int pointerId) {
    PointerState* st = nullptr;
    for (auto& p : pointers_)
        if (p.id == pointerId && p.down) st = &p;
    if (!st || !enabled) return;
    PointerEventData& d = st->data;
    d.delta = screen - d.position;
    d.position = screen;
    Graphic* hit = RaycastTop(screen);
    d.pointerCurrentRaycast = hit ? &hit->node() : nullptr;
    // Measured from the press, not from the last event: with a threshold of 10, a move from
    // (100,100) to (106,108) is exactly 10 long and starts the drag. OnDrag follows in the same
    // call.
    if (!d.dragging && d.pointerDrag && (screen - d.pressPosition).Length() >= dragThreshold) {
        d.dragging = true;
        // When one node takes both click and drag, the press survives the drag and can still
        // click.
        if (d.pointerPress.Get() != d.pointerDrag.Get()) {
            // The drag takes over: whatever was pressed elsewhere lets go and will not click.
            d.eligibleForClick = false;
            if (auto* up = HandlerOn<IPointerUpHandler>(st->downNode.Get())) up->OnPointerUp(d);
            st->downNode.Reset();
            d.pointerPress.Reset();
        }
        if (auto* b = HandlerOn<IBeginDragHandler>(d.pointerDrag.Get())) b->OnBeginDrag(d);
    }
    if (d.dragging)
        if (auto* h = HandlerOn<IDragHandler>(d.pointerDrag.Get())) h->OnDrag(d);
}

void EventSystem::Release(Vec2 screen, int pointerId) {
    PointerState* st = nullptr;
    for (auto& p : pointers_)
        if (p.id == pointerId && p.down) st = &p;
    if (!st) return;
    st->down = false;
    PointerEventData d = st->data;  // handlers may press again
    d.delta = screen - d.position;
    d.position = screen;
    // While routing is disabled, up and drag end still reach their handlers, but nothing is hit
    // and nothing clicks.
    Graphic* hit = enabled ? RaycastTop(screen) : nullptr;
    Node* node = hit ? &hit->node() : nullptr;
    d.pointerCurrentRaycast = node;
    Ref<Node> down = st->downNode;
    st->downNode.Reset();
    if (auto* up = HandlerOn<IPointerUpHandler>(down.Get())) up->OnPointerUp(d);
    Node* where = nullptr;
    // Searched anew from the release point; the click needs the same node as at the press. The
    // order is up, click, drag end.
    auto* click = FindHandler<IPointerClickHandler>(node, &where);
    if (enabled && click && d.eligibleForClick && where && where == d.pointerPress.Get())
        click->OnPointerClick(d);
    if (d.dragging)
        if (auto* h = HandlerOn<IEndDragHandler>(d.pointerDrag.Get())) h->OnEndDrag(d);
}

void EventSystem::CancelAll() {
    for (auto& p : pointers_) {
        if (!p.down) continue;
        // Cleared first, so a Release from a handler below finds nothing to do. No click is sent.
        p.down = false;
        if (p.data.dragging)
            if (auto* h = HandlerOn<IEndDragHandler>(p.data.pointerDrag.Get())) h->OnEndDrag(p.data);
        if (auto* up = HandlerOn<IPointerUpHandler>(p.downNode.Get())) up->OnPointerUp(p.data);
        p.downNode.Reset();
    }
}

void EventSystem::HandleInput(const PointerEvent& e) {
    Renderer* r = Renderer::Current();
    if (!r) return;
    Vec2 p = r->DrawableToScreen(e.position);
    switch (e.phase) {
        case PointerEvent::Phase::Down:
            Press(p, e.id);
            break;
        case PointerEvent::Phase::Move:
            Move(p, e.id);
            break;
        case PointerEvent::Phase::Up:
            Release(p, e.id);
            break;
        case PointerEvent::Phase::Cancel:
            // Ends every pointer, not just the one with this id.
            CancelAll();
            break;
    }
}

}  // namespace eng
