#pragma once
// Keeps a world-space picture at its aspect ratio while it covers a camera's whole view (the
// picture is cut at two edges rather than leaving bars), whichever way its node is turned: the
// node's scale is set so that the turned picture's bounds reach every edge of the view. The
// picture is one unit high and `aspectRatio` units wide at scale 1 (a sprite whose pixels per
// unit are its height).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {
class Camera;
}

class AspectRatioFitter : public eng::Component {
public:
    // Width / height of the picture; a value that is not a positive number is ignored.
    float aspectRatio = 1;
    // The view to cover; the main camera when unset.
    eng::Ref<eng::Camera> viewCamera;

    float AspectRatio() const { return aspectRatio; }
    void SetAspectRatio(float ratio);

    // The scale that makes a picture of `aspect`, turned by `degrees`, cover a view of
    // `viewWidth` x `viewHeight`.
    static float EnvelopeScale(float aspect, float degrees, float viewWidth, float viewHeight);
    // Places and scales the node now (also done every frame before drawing).
    void Fit();

protected:
    void OnBeforeRender() override { Fit(); }
};
