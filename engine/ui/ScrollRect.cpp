/*
 * Moves a content rectangle inside a view and keeps up to two scrollbars in step with it. A drag
 * records its start, turns the pointer's travel into a content position and has it corrected at
 * the edges; after release, LateUpdate carries on with inertia or the spring back. Position
 * changes made here pass through one setter, which refreshes the bars and then emits the
 * normalized position. The bars answer through their own signal, and a flag held during their
 * refresh keeps that answer from moving the content again.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"

namespace eng {
namespace {
// Damps a pull past the edge: the result keeps the pull's sign, grows ever more slowly and
// approaches viewSize. In a 400-unit view a pull of 100 gives about 48.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

// One step of a critically damped spring, with a polynomial standing in for the exponential. The
// velocity carries over between calls, so the caller must pass the same variable each frame.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime, x = omega * dt;
    float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // A step that would pass the target stops on it, otherwise the content would swing about the
    // edge.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

// Zero without a current engine, which makes LateUpdate skip its motion.
float UnscaledDt() {
    Engine* e = Engine::Current();
    return e ? e->GetClock().UnscaledDeltaTime() : 0;
}

// A rectangle's bounds in another node's space.
Rect BoundsIn(RectTransform& rt, Node& space) {
    // Either node may be rotated, so all four corners are converted and the result is the upright
    // box around them.
    auto c = rt.GetWorldCorners();
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& w : c) {
        Vec2 p = space.InverseTransformPoint(w);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}
}  // namespace

RectTransform* ScrollRect::View() {
    if (RectTransform* v = viewport.Get()) return v;
    return GetComponent<RectTransform>();
}

void ScrollRect::OnEnable() {
    LinkBars();
}

void ScrollRect::LinkBars() {
    // Bars may be set after the component was enabled; each is linked once.
    if (Scrollbar* b = verticalScrollbar.Get(); b && !(linkedVertical_ == b)) {
        linkedVertical_ = b;
        b->OnValueChanged.Connect(this, [this, b](float v) {
            // A replaced bar stays connected, so its signal is ignored by comparing it with the
            // linked one. The flag ignores changes that UpdateBars itself makes.
            if (!updatingBars_ && linkedVertical_ == b) SetVerticalNormalizedPosition(v);
        });
    }
    if (Scrollbar* b = horizontalScrollbar.Get(); b && !(linkedHorizontal_ == b)) {
        linkedHorizontal_ = b;
        b->OnValueChanged.Connect(this, [this, b](float v) {
            if (!updatingBars_ && linkedHorizontal_ == b) SetHorizontalNormalizedPosition(v);
        });
    }
}

// Returns the correction to add to the move, zero on a disabled axis. With a view from 0 to 400
// and content from -600 to 400, a vertical delta of -50 leaves the top at 350, so the correction
// is 50.
Vec2 ScrollRect::Offset(Vec2 delta) {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    Rect vb = view->GetRect();
    Rect cb = BoundsIn(*c, view->node());
    Vec2 pivot = c->Pivot();
    // Content smaller than the view behaves as if it filled the view around its pivot.
    float exX = vb.width - cb.width, exY = vb.height - cb.height;
    float cminX = cb.x, cmaxX = cb.xMax(), cminY = cb.y, cmaxY = cb.yMax();
    if (exX > 0) {
        cminX -= exX * pivot.x;
        cmaxX += exX * (1 - pivot.x);
    }
    // Content 100 tall in a 400 view with pivot y 1 is extended by 300 downwards, so it rests
    // against the top.
    if (exY > 0) {
        cminY -= exY * pivot.y;
        cmaxY += exY * (1 - pivot.y);
    }
    Vec2 off;
    if (horizontal) {
        float mn = cminX + delta.x, mx = cmaxX + delta.x;
        if (mn > vb.x)
            off.x = vb.x - mn;
        else if (mx < vb.xMax())
            off.x = vb.xMax() - mx;
    }
    if (vertical) {
        float mn = cminY + delta.y, mx = cmaxY + delta.y;
        if (mx < vb.yMax())
            off.y = vb.yMax() - mx;
        else if (mn > vb.y)
            off.y = vb.y - mn;
    }
    return off;
}

// Every move of the content ends here. A disabled axis keeps its present value, and an unchanged
// position returns early, so listeners hear only real moves.
void ScrollRect::SetContentPosition(Vec2 p) {
    RectTransform* c = content.Get();
    if (!c) return;
    Vec2 cur = c->AnchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (p == cur) return;
    c->SetAnchoredPosition(p);
    // The bars come first, so a listener already finds them at the new position.
    UpdateBars();
    OnValueChanged.Emit({HorizontalNormalizedPosition(), VerticalNormalizedPosition()});
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* view = View();
    if (!view || !content) return;
    // Taking hold of the content stops any glide left from the last drag.
    velocity_ = {};
    // From where the finger went down, so the content does not lag by the drag threshold.
    pointerStart_ = view->node().InverseTransformPoint(e.pressPosition);
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
}

// The position is worked out from the drag's start and not from the last event, so edge
// corrections do not add up over the drag.
void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* view = View();
    if (!dragging_ || !view || !content) return;
    Vec2 local = view->node().InverseTransformPoint(e.position);
    Vec2 pos = contentStart_ + (local - pointerStart_);
    // Offset measures from where the content is now, hence the difference. Adding the result puts
    // the content exactly at the edge.
    Vec2 off = Offset(pos - content->AnchoredPosition());
    pos += off;
    // Elastic gives back a damped part of the overshoot: 100 past the edge of a 400 view shows as
    // about 48. Unrestricted gives back all of it, Clamped none.
    if (movementType == MovementType::Elastic) {
        Rect vb = view->GetRect();
        if (off.x != 0) pos.x -= RubberDelta(off.x, vb.width);
        if (off.y != 0) pos.y -= RubberDelta(off.y, vb.height);
    } else if (movementType == MovementType::Unrestricted) {
        pos -= off;
    }
    SetContentPosition(pos);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    dragging_ = false;
}

// Runs the motion after release, or samples the velocity while dragging. A zero time step does
// neither, which also avoids dividing by it.
void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    float dt = UnscaledDt();
    Vec2 pos = c->AnchoredPosition();
    if (!dragging_ && dt > 0) {
        Vec2 off = Offset({});
        Vec2 p = pos;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = axis == 0 ? velocity_.x : velocity_.y;
            float& q = axis == 0 ? p.x : p.y;
            float o = axis == 0 ? off.x : off.y;
            if (movementType == MovementType::Elastic && o != 0) {
                // The offset is the distance to the edge, so q + o is the resting position. The
                // spring takes over the release velocity.
                q = SmoothDamp(q, q + o, v, elasticity, dt);
                if (std::fabs(v) < 1) v = 0;
            } else if (inertia) {
                // Raising to the power of dt makes the decay independent of the frame rate: at
                // 0.135, half a second leaves about 37% of the velocity. Below 1 unit per second
                // it stops.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                q += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Corrects the planned position before it is applied, so clamped content is not shown
            // past the edge.
            Vec2 o2 = Offset(p - pos);
            p += o2;
        }
        if (!(p == pos)) SetContentPosition(p);
    } else if (dragging_ && inertia && dt > 0) {
        Vec2 nv = (pos - prevPosition_) / dt;
        // Blends in a share of the newest frame's velocity, a sixth at 60 frames per second, so
        // one uneven frame does not decide the throw.
        velocity_ = Vec2::Lerp(velocity_, nv, std::min(1.0f, dt * 10));
    }
    // Stored on idle frames too, so the first sample of a drag does not measure from an old
    // position.
    prevPosition_ = c->AnchoredPosition();
    // Repeated even without a move, since the content or view may have changed size and a bar may
    // have been assigned late.
    UpdateBars();
}

// Measures how far the content's bottom lies below the view's. Content 1000 tall in a 400 view,
// with its bottom 150 below, gives 150 / 600 = 0.25.
float ScrollRect::VerticalNormalizedPosition() {
    RectTransform* view = View();
    if (!view || !content) return 0;
    Rect vb = view->GetRect(), cb = BoundsIn(*content.Get(), view->node());
    float range = cb.height - vb.height;
    if (range <= 0) return vb.y > cb.y ? 1.0f : 0.0f;
    return Clamp01((vb.y - cb.y) / range);
}

// The inverse of the getter: 0.25 over a range of 600 puts the content's bottom 150 below the
// view's. Content that fits has no range and is left alone.
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    RectTransform* view = View();
    if (!view || !content) return;
    Rect vb = view->GetRect(), cb = BoundsIn(*content.Get(), view->node());
    float range = cb.height - vb.height;
    if (range <= 0) return;
    float targetMin = vb.y - Clamp01(v) * range;
    Vec2 p = content->AnchoredPosition();
    p.y += targetMin - cb.y;
    velocity_.y = 0;
    // SetContentPosition would discard y on a disabled axis, so the axis is enabled for this one
    // call.
    bool keep = vertical;
    vertical = true;
    SetContentPosition(p);
    vertical = keep;
}

float ScrollRect::HorizontalNormalizedPosition() {
    RectTransform* view = View();
    if (!view || !content) return 0;
    Rect vb = view->GetRect(), cb = BoundsIn(*content.Get(), view->node());
    float range = cb.width - vb.width;
    if (range <= 0) return vb.x > cb.x ? 1.0f : 0.0f;
    return Clamp01((vb.x - cb.x) / range);
}

// As for the vertical, with the left edges in place of the bottom ones.
void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    RectTransform* view = View();
    if (!view || !content) return;
    Rect vb = view->GetRect(), cb = BoundsIn(*content.Get(), view->node());
    float range = cb.width - vb.width;
    if (range <= 0) return;
    float targetMin = vb.x - Clamp01(v) * range;
    Vec2 p = content->AnchoredPosition();
    p.x += targetMin - cb.x;
    velocity_.x = 0;
    bool keep = horizontal;
    horizontal = true;
    SetContentPosition(p);
    horizontal = keep;
}

void ScrollRect::UpdateBars() {
    LinkBars();
    RectTransform* view = View();
    if (!view || !content) return;
    // Held over both SetValue calls, whose signals would otherwise set the content position again.
    updatingBars_ = true;
    Rect vb = view->GetRect(), cb = BoundsIn(*content.Get(), view->node());
    if (Scrollbar* b = verticalScrollbar.Get()) {
        // The handle shows the visible share: a 400 view of 1000 gives 0.4. Empty content fills
        // the bar.
        b->SetSize(cb.height > 0 ? Clamp01(vb.height / cb.height) : 1);
        b->SetValue(VerticalNormalizedPosition());
    }
    if (Scrollbar* b = horizontalScrollbar.Get()) {
        b->SetSize(cb.width > 0 ? Clamp01(vb.width / cb.width) : 1);
        b->SetValue(HorizontalNormalizedPosition());
    }
    updatingBars_ = false;
}

// A value that is not finite becomes 0. An unchanged value emits nothing.
void Scrollbar::SetValue(float v) {
    v = std::isfinite(v) ? Clamp01(v) : 0;
    if (v == value_) return;
    value_ = v;
    UpdateHandle();
    OnValueChanged.Emit(v);
}

void Scrollbar::SetSize(float s) {
    s = std::isfinite(s) ? Clamp01(s) : 1;
    if (s == size_) return;
    size_ = s;
    UpdateHandle();
}

// The handle's anchors span its share of the sliding area: value 0.5 with size 0.4 gives 0.3 to
// 0.7.
void Scrollbar::UpdateHandle() {
    RectTransform* h = handleRect.Get();
    if (!h) return;
    float lo = value_ * (1 - size_), hi = lo + size_;
    if (direction == Direction::BottomToTop)
        h->SetAnchors({0, lo}, {1, hi});
    else
        h->SetAnchors({lo, 0}, {hi, 1});
}

// Finds the value that puts the grabbed point under the pointer. In a 200-long area with size 0.4,
// 120 is free; a pointer at 100 with no grab offset gives (100 - 40) / 120 = 0.5.
void Scrollbar::FromPointer(Vec2 screen) {
    RectTransform* h = handleRect.Get();
    Node* area = h && h->node().Parent() ? h->node().Parent() : GetNode();
    RectTransform* art = area ? area->GetComponent<RectTransform>() : nullptr;
    if (!art) return;
    Rect r = art->GetRect();
    Vec2 p = area->InverseTransformPoint(screen);
    bool vertical = direction == Direction::BottomToTop;
    float len = vertical ? r.height : r.width;
    float free = len * (1 - size_);
    // A handle that fills the area cannot move, and the division below needs free space.
    if (free <= 0) return;
    float at = (vertical ? p.y - r.y : p.x - r.x) - grabOffset_ - len * size_ / 2;
    SetValue(at / free);
}

// A press on the handle only remembers its distance from the handle's centre, so the handle does
// not jump. A press elsewhere centres the handle on the pointer, as far as the ends allow.
void Scrollbar::OnPointerDown(PointerEventData& e) {
    grabOffset_ = 0;
    RectTransform* h = handleRect.Get();
    if (h && h->ContainsWorldPoint(e.position)) {
        Vec2 local = h->node().InverseTransformPoint(e.position);
        Rect hr = h->GetRect();
        grabOffset_ = direction == Direction::BottomToTop ? local.y - hr.Center().y : local.x - hr.Center().x;
        return;
    }
    FromPointer(e.position);
}

// Nothing to prepare: OnPointerDown has already set the grab offset that OnDrag uses.
void Scrollbar::OnBeginDrag(PointerEventData&) {}

void Scrollbar::OnDrag(PointerEventData& e) {
    FromPointer(e.position);
}

}  // namespace eng
