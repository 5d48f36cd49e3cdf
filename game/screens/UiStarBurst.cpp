/*
 * Creates short-lived star images under one holder node and lets tweens carry each to its end.
 * Emit picks a random direction and distance per star, and the tween that moves it also destroys
 * it on completion. Nothing else keeps a list: the holder's children are the stars in flight,
 * which is what Alive counts.
 */
#include "game/screens/UiStarBurst.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

// Made on first use and again if the old holder was destroyed; its zero size and middle anchors
// put it at the node's centre.
eng::Node* UiStarBurst::Holder() {
    if (eng::Node* h = holder_.Get()) return h;
    eng::Node* h = node().CreateChild("Auto_Stars");
    auto* rt = h->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta({0, 0});
    holder_ = h;
    return h;
}

int UiStarBurst::Alive() const {
    eng::Node* h = holder_.Get();
    return h ? int(h->ChildCount()) : 0;
}

void UiStarBurst::Emit(int count) {
    eng::Engine* engine = eng::Engine::Current();
    if (!engine || count <= 0) return;
    eng::Node* holder = Holder();
    eng::RandomStream& random = eng::Random::Looks();
    for (int i = 0; i < count; ++i) {
        eng::Node* star = holder->CreateChild("Star");
        auto* rt = star->AddComponent<eng::RectTransform>();
        rt->SetSizeDelta({size, size});
        auto* image = star->AddComponent<eng::Image>(sprite);
        // Keeps flying stars from catching presses meant for the controls beneath them.
        image->SetRaycastTarget(false);
        // 90 degrees is straight up; a spread of 75 gives angles from 15 to 165, converted to
        // radians for cos and sin.
        const float angle = (90 + random.Range(-spreadDeg, spreadDeg)) * 3.14159265f / 180;
        const float distance = random.Range(distanceMin, distanceMax);
        const eng::Vec2 to{std::cos(angle) * distance, std::sin(angle) * distance};
        eng::Ref<eng::Node> ref(star);
        eng::Tween::To(rt, &eng::RectTransform::AnchoredPosition, &eng::RectTransform::SetAnchoredPosition,
                       to, lifetime)
            .SetEase(eng::Ease::OutQuad)
            .OnComplete([ref] {
                if (eng::Node* n = ref.Get())
                    if (eng::Engine* e = eng::Engine::Current()) e->Destroy(n);
            });
        // Runs for the same lifetime as the flight and the fade, so the star is small and
        // transparent when it is removed.
        eng::Tween::Scale(star, 0.2f, lifetime).SetEase(eng::Ease::InQuad);
        eng::Tween::LocalRotate(star, random.Range(-180.0f, 180.0f), lifetime);
        eng::Tween::To(
            image, [image] { return image->GetColor().a; }, [image](float a) { image->SetAlpha(a); }, 0.0f,
            lifetime)
            .SetEase(eng::Ease::InQuad);
    }
}
