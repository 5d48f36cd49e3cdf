#pragma once
// The base of components that fit themselves to the screen's aspect ratio. When it starts it
// measures the UI canvas (its rectangle's width over its height) and the reference resolution
// of that canvas' scaler, then calls FitByRatio() once.
//
// Without a canvas, or with a canvas of zero height, the ratio cannot be measured: that is
// logged and the reference resolution's own ratio is used instead.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class SizeByCanvas : public eng::Component {
public:
    // The reference resolution used when there is no canvas scaler to read it from.
    static constexpr eng::Vec2 kDefaultReference{1080, 1920};

    // Width / height of the UI canvas, measured at start.
    float CanvasRatio() const { return canvasRatio_; }
    // The reference resolution of that canvas' scaler.
    eng::Vec2 ReferenceResolution() const { return referenceResolution_; }

protected:
    // Measures the canvas and fits; a subclass that overrides Start must call this first.
    void Start() override;
    // Each subclass fits itself here, once, at start.
    virtual void FitByRatio() = 0;

private:
    float canvasRatio_ = kDefaultReference.x / kDefaultReference.y;
    eng::Vec2 referenceResolution_ = kDefaultReference;
};
