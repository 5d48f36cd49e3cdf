/*
 * Moves windows and their dimming backgrounds in and out. A Show override runs BaseShow, activates
 * the node and then starts the after timer; activation brings OnEnable, which starts the tweens if
 * showing_ is set. A Hide override runs BaseHide, tweens the look away and deactivates the node
 * when the tween completes. hiding_ marks that outgoing stretch: the node is still active then, so
 * a Show has to turn the tweens round itself instead of relying on OnEnable.
 */
#include "game/screens/PopupAnimation.h"

#include "game/audio/AudioComponent.h"

namespace {

eng::TweenRunner* Runner() {
    return eng::TweenRunner::Current();
}

}  // namespace

// ---- the base step ----

void PopupAnimation::Show() {
    BaseShow();
    StartAfterShowTimer();
}
void PopupAnimation::Hide() {
    BaseHide();
}

void PopupAnimation::BaseShow() {
    if (JoinsEscapeStack()) Escape::Connect(this);
    // Has to be set before the node is activated, because the OnEnable overrides return early
    // without it.
    showing_ = true;
    if (AudioComponent* s = soundShow.Get()) s->Execute();
    // Runs before activation, so a window coming from hidden is still inactive during this
    // callback.
    if (OnStartShow) OnStartShow();
    // A hide still running must not end this show with its after callback.
    timer_.Kill();
}

// Started once the window is active: a tween cannot start on an inactive owner.
void PopupAnimation::StartAfterShowTimer() {
    // A repeated Show starts the wait over, so OnAfterShow comes mainDuration_ after the latest
    // one.
    timer_.Kill();
    timer_ = eng::Sequence::Create(this).AppendInterval(mainDuration_).AppendCallback([this] {
        if (OnAfterShow) OnAfterShow();
    });
}

void PopupAnimation::BaseHide() {
    if (JoinsEscapeStack()) Escape::Disconnect(this);
    showing_ = false;
    if (AudioComponent* s = soundHide.Get()) s->Execute();
    if (OnStartHide) OnStartHide();
    // A show still running must not mark the hidden window active when its timer ends.
    timer_.Kill();
    // OnAfterHide hangs on this timer and not on the tween that deactivates the node. Both last
    // mainDuration_, so a kind that changes the length of one has to change the other.
    timer_ = eng::Sequence::Create(this).AppendInterval(mainDuration_).AppendCallback([this] {
        if (OnAfterHide) OnAfterHide();
    });
}

// ---- PopupBackground ----

eng::Image* PopupBackground::ImageComponent() {
    if (!image_.Get()) image_ = GetComponent<eng::Image>();
    return image_.Get();
}

void PopupBackground::Show() {
    BaseShow();
    if (!node().ActiveSelf()) {
        node().SetActive(true);  // OnEnable captures the colour and fades in
    } else if (hiding_) {
        FadeIn();  // still fading out: back in from where it stands
    }
    StartAfterShowTimer();
}

void PopupBackground::OnEnable() {
    PopupAnimation::OnEnable();
    if (!showing_) return;  // enabled while hidden (built active): its colour stays as set
    eng::Image* img = ImageComponent();
    if (!img) return;
    // While hiding_ is set the image holds a half-faded colour, so the earlier capture is kept.
    // Otherwise the present colour becomes the rest colour: black at alpha 0.6 is stored, cleared
    // to alpha 0 and faded back up to 0.6.
    if (!hiding_) origin = img->GetColor();
    eng::Color c = origin;
    c.a = 0;
    if (eng::TweenRunner* r = Runner()) r->KillTarget(img);
    img->SetColor(c);
    FadeIn();
}

void PopupBackground::FadeIn() {
    hiding_ = false;
    eng::Image* img = ImageComponent();
    if (!img) return;
    if (eng::TweenRunner* r = Runner()) r->KillTarget(img);
    eng::Tween::To(img, &eng::Image::GetColor, &eng::Image::SetColor, origin, mainDuration_)
        .SetEase(showEase_);
}

void PopupBackground::Hide() {
    BaseHide();
    // An inactive node has nothing to fade, but the hide sound and OnStartHide have already run.
    if (!node().ActiveSelf()) return;
    eng::Image* img = ImageComponent();
    if (!img) {
        node().SetActive(false);
        return;
    }
    if (eng::TweenRunner* r = Runner()) r->KillTarget(img);
    hiding_ = true;
    eng::Color clear = origin;
    clear.a = 0;
    eng::Tween::To(img, &eng::Image::GetColor, &eng::Image::SetColor, clear, mainDuration_)
        .SetEase(hideEase_)
        .OnComplete([this, img] {
            hiding_ = false;
            // The next OnEnable captures the image's colour as origin. Left clear here, the
            // background would then fade in towards alpha 0 and stay invisible.
            img->SetColor(origin);
            node().SetActive(false);
        })
        .SetLink(this);
}

// ---- what windows share ----

eng::RectTransform* PopupWindowAnimation::WindowRect() {
    if (!rect_.Get()) rect_ = GetComponent<eng::RectTransform>();
    return rect_.Get();
}

PopupBackground* PopupWindowAnimation::Background() {
    if (PopupBackground* b = notParentBackground.Get()) return b;
    // Only the direct parent is searched; a background higher up has to be set through
    // notParentBackground.
    eng::Node* parent = node().Parent();
    return parent ? parent->GetComponent<PopupBackground>() : nullptr;
}

void PopupWindowAnimation::CreateBlocker(bool fullscreen) {
    // A show that turns a hide round keeps the blocker already in place. Its size is taken once,
    // at creation, and does not follow the window afterwards.
    if (raycastBlocker_.Get()) return;
    eng::RectTransform* window = WindowRect();
    eng::Node* n = node().CreateChild("RaycastBlocker");
    n->SetLayer(node().Layer());
    n->SetAsLastSibling();  // over the window's contents
    auto* rt = n->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetSizeDelta(fullscreen ? eng::Vec2{9000, 9000} : (window ? window->Size() : eng::Vec2{0, 0}));
    rt->SetAnchoredPosition({0, 0});
    n->SetLocalScale({1, 1});
    n->AddComponent<eng::RaycastBlocker>()->SetColor(eng::Color(1, 1, 1, 0));
    raycastBlocker_ = n;
}

void PopupWindowAnimation::DestroyBlocker() {
    if (eng::Node* b = raycastBlocker_.Get()) {
        b->SetActive(false);  // stops catching touches in this frame already
        if (eng::Engine* e = eng::Engine::Current()) e->Destroy(b);
    }
    raycastBlocker_ = nullptr;
}

void PopupWindowAnimation::KillWindowTweens() {
    eng::TweenRunner* r = Runner();
    if (!r) return;
    // Tombstones tween the rectangle and wows tween the node's scale, so both targets are cleared.
    if (eng::RectTransform* rt = WindowRect()) r->KillTarget(rt);
    r->KillTarget(&node());
}

// Three cases: an inactive node is activated and OnEnable animates it; a hiding one drops its
// outgoing tweens and returns from where it stands; one already showing gets no new tweens.
void PopupWindowAnimation::ActivateForShow() {
    if (PopupBackground* b = Background()) b->Show();
    if (!node().ActiveSelf()) {
        node().SetActive(true);
    } else if (hiding_) {
        hiding_ = false;
        KillWindowTweens();
        RunShowTweens(false);
    }
}

void PopupWindowAnimation::OnEnable() {
    PopupAnimation::OnEnable();
    if (!showing_) return;  // enabled with its parent while hidden: nothing to animate
    hiding_ = false;
    RunShowTweens(true);
}

void PopupWindowAnimation::OnDestroy() {
    raycastBlocker_ = nullptr;  // goes with the window
    PopupAnimation::OnDestroy();
}

// ---- PopupTombstone ----

void PopupTombstone::Show() {
    BaseShow();
    ActivateForShow();
    StartAfterShowTimer();
}

void PopupTombstone::RunShowTweens(bool fromHidden) {
    eng::RectTransform* rt = WindowRect();
    if (!rt) return;
    if (fromHidden) {
        // Whatever position the window has now is taken as its resting place, which is why Hide
        // puts it back there before deactivating. A window resting at y = 20 starts at -80 and
        // rises to 20.
        positionOrigin = rt->AnchoredPosition();
        KillWindowTweens();
        rt->SetAnchoredPosition(positionOrigin - eng::Vec2{0, yOffset});
    }
    CreateBlocker(isBlockFullscreen);
    eng::Tween::To(rt, &eng::RectTransform::AnchoredPosition, &eng::RectTransform::SetAnchoredPosition,
                   positionOrigin, mainDuration_)
        .SetEase(showEase_)
        .OnComplete([this] { DestroyBlocker(); })
        .SetLink(this);
    if (eng::CanvasGroup* g = canvasGroup.Get()) {
        if (fromHidden) g->SetAlpha(0);
        // The fade is registered on rt and not on the group, so KillWindowTweens stops the slide
        // and the fade together.
        eng::Tween::To(
            rt, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, mainDuration_)
            .SetEase(showEase_)
            .SetLink(g);
    }
}

void PopupTombstone::Hide() {
    BaseHide();
    if (!node().ActiveSelf()) return;
    if (PopupBackground* b = Background()) b->Hide();
    eng::RectTransform* rt = WindowRect();
    KillWindowTweens();
    if (!rt) {
        node().SetActive(false);
        return;
    }
    hiding_ = true;
    CreateBlocker(isBlockFullscreen);
    eng::Tween::To(rt, &eng::RectTransform::AnchoredPosition, &eng::RectTransform::SetAnchoredPosition,
                   positionOrigin - eng::Vec2{0, yOffset}, mainDuration_)
        .SetEase(hideEase_)
        .OnComplete([this, rt] {
            hiding_ = false;
            // The next show from hidden reads this position as positionOrigin. Left at the hidden
            // spot, the window would come to rest yOffset lower after every cycle.
            rt->SetAnchoredPosition(positionOrigin);
            node().SetActive(false);
            DestroyBlocker();
        })
        .SetLink(this);
    if (eng::CanvasGroup* g = canvasGroup.Get())
        eng::Tween::To(
            rt, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, mainDuration_)
            .SetEase(hideEase_)
            .SetLink(g);
}

// ---- PopupWow ----

void PopupWow::Show() {
    BaseShow();
    ActivateForShow();
    StartAfterShowTimer();
}

void PopupWow::RunShowTweens(bool fromHidden) {
    KillWindowTweens();
    // Only a window coming from hidden starts at zero; one caught mid-hide at scale 0.4 grows on
    // from 0.4.
    if (fromHidden) node().SetLocalScale({0, 0});
    CreateBlocker(false);
    // A window that grows always springs out fast and settles, whatever ease was configured.
    showEase_ = eng::Ease::OutExpo;
    eng::Tween::Scale(&node(), 1.0f, mainDuration_)
        .SetEase(showEase_)
        .OnComplete([this] { DestroyBlocker(); })
        .SetLink(this);
}

void PopupWow::Hide() {
    BaseHide();
    if (!node().ActiveSelf()) return;
    if (PopupBackground* b = Background()) b->Hide();
    KillWindowTweens();
    hiding_ = true;
    CreateBlocker(false);
    // The scale may stay at zero after this, since a show from hidden sets it to zero anyway and
    // grows it from there.
    eng::Tween::Scale(&node(), 0.0f, mainDuration_)
        .SetEase(hideEase_)
        .OnComplete([this] {
            hiding_ = false;
            node().SetActive(false);
            DestroyBlocker();
        })
        .SetLink(this);
}
