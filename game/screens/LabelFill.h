#pragma once
// Reveals a picture by filling it in from one edge over a given time, while a mirrored copy of
// the picture slides across ahead of the filled part and shrinks away (a label being laid on).
//
// The component sits on a node with an Image. When created it makes that image a filled one at
// 0; on its first frame, unless an inverse image was given, it builds under the picture a mask
// "Auto_Mask" stretched over it and in that the mirrored copy "Auto_Inverse". Fill(duration,
// onComplete) runs the fill from 0 to 1; the completion runs in the frame the fill reaches 1.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Image.h"

class LabelFill : public eng::Component {
public:
    enum class FillDirection { TopToBottom = 0, BottomToTop = 1, RightToLeft = 2, LeftToRight = 3 };

    FillDirection fillDirection = FillDirection::TopToBottom;
    // Seconds of the running fill; 0 when no fill runs.
    float fillDuration = 0;
    // Run when a fill reaches 1.
    std::function<void()> OnCompleteCallback;

    // The picture on this node (looked up once).
    eng::Image* ThisImage();
    // The mirrored copy (made on the first frame when none is set).
    eng::Image* InverseImage() const { return inverseImage_.Get(); }
    void SetInverseImage(eng::Image* image) { inverseImage_ = image; }

    float FillValue() const { return fillValue_; }
    // Clamps to 0..1 and applies at once (never runs the completion).
    void SetFillValue(float v);

    // Starts a fill from 0 to 1 over `duration` seconds (at least 0.001); `onComplete` replaces
    // any earlier completion.
    void Fill(float duration, std::function<void()> onComplete = {});

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void CreateInverseImage();
    eng::Ref<eng::Image> thisImage_;
    eng::Ref<eng::Image> inverseImage_;
    float fillValue_ = 0;
};
