#pragma once
// The full-screen fade behind every scene switch: one instance, on an object kept across scene
// loads. Fade darkens the blinker and runs its callback once the screen is black; when the next
// scene has loaded the blinker clears again. From the start of the fade to black until it has
// cleared, the blinker catches every touch, so nothing under it can be pressed mid-switch.
#include <functional>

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
    // A fade to black is running or done and the next scene has not arrived yet.
    bool fadingScreen = false;

    // Fades to black and runs onFade then; dropped (onFade never runs) while a fade is running.
    void Fade(std::function<void()> onFade);

protected:
    void Start() override;

private:
    void OnSceneLoaded(eng::Scene& scene, eng::LoadSceneMode mode);
    void SetAlpha(float alpha);
    eng::Tween fadeIn_;  // killed by a new fade to black
};
