#pragma once
// The full-screen fade behind every scene switch: one instance, on an object kept across scene
// loads. Fade darkens the blinker and hands back a Future that is Done once the screen is black;
// when a scene has loaded (or the switch that asked for the fade gives up) the blinker clears
// again. From the start of the fade to black until it has cleared, the blinker catches every
// touch, so nothing under it can be pressed mid-switch.
#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

class InterScreen : public eng::Component {
public:
    static InterScreen* Instance();

    // The black cover; its alpha is the fade.
    eng::Ref<eng::Image> blinker;
    // Seconds of each fade.
    float fadeTime = 0.35f;

    // A fade to black is running or done and the cover has not begun to clear.
    bool FadingScreen() const { return darkening_.Valid(); }

    // Fades to black. The Future is Done once the screen is black (at once without a blinker, so a
    // switch still happens), Cancelled if the fade is cut short. Asked again before the cover has
    // begun to clear, it joins the fade that is running or done.
    eng::Future Fade();
    // Clears the cover from wherever it is; it stops catching touches once clear.
    void FadeIn();

protected:
    void Start() override;

private:
    void SetAlpha(float alpha);
    eng::Tween fadeOut_, fadeIn_;  // each kills the other when it starts
    eng::Future darkening_;        // the running or finished fade to black, until the cover clears
};
