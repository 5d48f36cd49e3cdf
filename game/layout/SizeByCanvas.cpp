/*
 * Measures the main UI canvas once at start and stores its ratio and reference resolution before
 * FitByRatio runs, so a subclass can read both there.
 */
#include "game/layout/SizeByCanvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

void SizeByCanvas::Start() {
    eng::Canvas* canvas = eng::Canvas::Main();
    eng::CanvasScaler* scaler = canvas ? canvas->GetComponent<eng::CanvasScaler>() : nullptr;
    referenceResolution_ = scaler ? scaler->ReferenceResolution() : kDefaultReference;
    // The default 1080 by 1920 gives 0.5625, which also stands in when the scaler's reference has
    // no height to divide by.
    float refRatio = referenceResolution_.y > 0 ? referenceResolution_.x / referenceResolution_.y
                                                : kDefaultReference.x / kDefaultReference.y;
    if (!canvas) {
        eng::Log::Warning("SIZE BY CANVAS: no canvas for {}; using the reference ratio {}", node().Name(),
                          refRatio);
        canvasRatio_ = refRatio;
    } else {
        // The layout is brought up to date before the size is read, as the canvas may not have
        // been laid out yet at start.
        canvas->UpdateLayout();
        eng::Vec2 size = canvas->Rect() ? canvas->Rect()->Size() : eng::Vec2{};
        // A canvas too flat to measure (a window with no height) would give a ratio of infinity.
        if (!(size.y > 1e-3f) || !std::isfinite(size.x / size.y)) {
            eng::Log::Warning("SIZE BY CANVAS: the canvas has no height for {}; using the reference ratio {}",
                              node().Name(), refRatio);
            canvasRatio_ = refRatio;
        } else {
            canvasRatio_ = size.x / size.y;
        }
    }
    FitByRatio();
}
