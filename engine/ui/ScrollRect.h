#pragma once
// A scroll view: dragging moves the content rectangle inside the viewport (horizontally,
// vertically or both); released, it keeps moving and slows down (inertia), and springs back when
// pulled past the edges (elastic). A scrollbar shows and sets the position (0 bottom/left,
// 1 top/right). The viewport normally carries a Mask so the content is clipped.
#include "engine/core/Signal.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class Scrollbar;

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // null: this node's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;  // seconds to spring back
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept per second
    Ref<Scrollbar> verticalScrollbar;
    Ref<Scrollbar> horizontalScrollbar;

    // 0 at the bottom (left), 1 at the top (right).
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    Vec2 Velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool Dragging() const { return dragging_; }
    Signal<Vec2> OnValueChanged;  // the normalized position

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

protected:
    void LateUpdate() override;
    void OnEnable() override;

private:
    friend class Scrollbar;
    RectTransform* View();
    // How far the content lies outside what it may (in the view's space) if moved by `delta`.
    Vec2 Offset(Vec2 delta);
    void SetContentPosition(Vec2 p);
    void UpdateBars();
    void LinkBars();
    Ref<Scrollbar> linkedVertical_, linkedHorizontal_;
    Vec2 pointerStart_, contentStart_, velocity_, prevPosition_;
    bool dragging_ = false;
    bool updatingBars_ = false;
};

class Scrollbar : public Component,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IPointerDownHandler {
public:
    enum class Direction { BottomToTop, LeftToRight };
    Direction direction = Direction::BottomToTop;
    // The handle, a child of the bar's sliding area (this node's rectangle by default).
    Ref<RectTransform> handleRect;
    float Value() const { return value_; }
    void SetValue(float v);
    float Size() const { return size_; }
    void SetSize(float s);
    Signal<float> OnValueChanged;

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

protected:
    void Start() override { UpdateHandle(); }

private:
    void UpdateHandle();
    void FromPointer(Vec2 screen);
    float value_ = 0, size_ = 0.2f;
    float grabOffset_ = 0;
};

}  // namespace eng
