/*
 * Runs the consent screen as a state machine that advances once a frame. Init picks the window
 * pair for the orientation, fills the fixed labels and wires the buttons; loading calls and the OK
 * click then go through Request, which only parks the wanted state in next_. Update picks it up,
 * has Show switch the nodes, and moves the cover's alpha: up to 1 in Done, where the acceptance
 * callback follows, and down to 0 in the other states. Init has to come first, since it chooses
 * the windows the rest works on.
 */
#include "game/policy/PolicyView.h"

#include <algorithm>

namespace PolicyPopup {
namespace {

eng::Color Lerp(eng::Color a, eng::Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void PolicyView::Init(PolicyViewOrientation orientation, const PolicyViewStyle& style,
                      LoomTools::LoomTextSource* textSource) {
    if (eng::Node* canvas = mainCanvas.Get()) canvas->SetActive(true);
    bool portrait = orientation == PolicyViewOrientation::Portrait;
    window = portrait ? windowPortrait : windowLandscape;
    errorWindow = portrait ? errorPortrait : errorLandscape;
    // The chosen pair is hidden too: Show turns on whichever window its state needs.
    for (auto* w : {windowLandscape.Get(), errorLandscape.Get(), windowPortrait.Get(), errorPortrait.Get()})
        ActivateNode(w, false);

    PolicyWindow* w = window.Get();
    PolicyWindow* e = errorWindow.Get();
    for (PolicyWindow* p : {w, e}) {
        if (!p) continue;
        p->SetStyle(style);
        if (textSource) p->SetLanguage(textSource->language);
    }
    // Without a text source the fixed labels become empty. The pointer is used only during Init;
    // no click handler captures it.
    auto text = [textSource](const char* key) {
        return textSource ? textSource->GetLocalText(key) : std::string();
    };
    if (w) {
        if (eng::Text* t = w->headerText.Get()) t->SetText("");
        if (eng::Text* t = w->mainText.Get()) t->SetText("");
        if (eng::Text* t = w->agreeText.Get()) t->SetText(text("agree"));
        if (eng::Text* t = w->okText.Get()) t->SetText(text("button_ok"));
        if (eng::Button* b = w->agreeButton.Get())
            agreeClick_ = b->OnClick.Connect([this] { SetIsChecked(!checked_); });
        if (eng::Button* b = w->okButton.Get())
            okClick_ = b->OnClick.Connect([this] { Request(State::Done); });
    }
    if (e) {
        if (eng::Text* t = e->mainText.Get()) t->SetText(text("no_connection"));
        if (eng::Text* t = e->okText.Get()) t->SetText(text("try_again"));
        if (eng::Button* b = e->okButton.Get())
            retryClick_ = b->OnClick.Connect([this] {
                if (OnUserRetriesLoading) OnUserRetriesLoading();
            });
    }
    if (eng::Image* cover = overlayImage.Get()) {
        eng::Color c = cover->GetColor();
        // Both ends keep the cover's own red, green and blue, so the fade changes alpha alone.
        overlayColorTransparent = {c.r, c.g, c.b, 0};
        overlayColorOpaque = {c.r, c.g, c.b, 1};
        cover->SetColor(overlayColorOpaque);
        cover->SetRaycastTarget(false);
    }
    if (eng::Image* spinner = loadingImage.Get()) {
        if (style.loadingSprite) spinner->SetSprite(style.loadingSprite);
        spinner->node().SetActive(true);
    }
}

void PolicyView::EndLoading(const std::string& header, const std::string& main) {
    // One empty half is enough to count as a failed load, and the window's texts are then left
    // untouched.
    if (header.empty() || main.empty()) {
        Request(State::Error);
        return;
    }
    if (PolicyWindow* w = window.Get()) {
        if (eng::Text* t = w->headerText.Get()) t->SetText(header);
        if (eng::Text* t = w->mainText.Get()) t->SetText(main);
    }
    Request(State::Loaded);
}

// Works at once, not on the next frame. Hiding the OK button is what ties acceptance to the tick,
// as the button's click handler does not test checked_ itself.
void PolicyView::SetIsChecked(bool on) {
    checked_ = on;
    if (PolicyWindow* w = window.Get()) {
        ActivateNode(w->checkmarkImage.Get(), on);
        ActivateNode(w->okButton.Get(), on);
    }
}

HypertextContainer* PolicyView::HrefContainer() {
    PolicyWindow* w = window.Get();
    return w ? w->hrefContainer.Get() : nullptr;
}

void PolicyView::Request(State s) {
    // Asking for the current state while another one waits still goes through and cancels the
    // waiting one: with Loading shown and Error parked, StartLoading overwrites Error, and Update
    // then finds nothing to change.
    if (s == current_ && !next_) return;
    // Once accepted the screen only fades out: a late retry or load cannot bring a window back.
    if (current_ == State::Done) return;
    next_ = s;
}

void PolicyView::Show(State s) {
    PolicyWindow* w = window.Get();
    PolicyWindow* e = errorWindow.Get();
    eng::Image* spinner = loadingImage.Get();
    switch (s) {
        case State::Loading:
            ActivateNode(w, true);
            if (w) w->SetContentEnabled(false);
            ActivateNode(spinner, true);
            ActivateNode(e, false);
            break;
        case State::Error:
            ActivateNode(w, false);
            ActivateNode(spinner, false);
            ActivateNode(e, true);
            break;
        case State::Loaded:
            ActivateNode(w, true);
            if (w) w->SetContentEnabled(true);
            // Must come after SetContentEnabled(true), which also turns on the checkmark and the
            // OK button; this hides both again, so the document appears unticked.
            SetIsChecked(false);
            ActivateNode(spinner, false);
            ActivateNode(e, false);
            break;
        case State::Done:
            // The windows stay as they are under the cover, which now catches the clicks itself
            // while it fades in.
            if (eng::Image* cover = overlayImage.Get()) cover->SetRaycastTarget(true);
            break;
        case State::None:
            break;
    }
    current_ = s;
}

void PolicyView::Update() {
    if (next_) {
        State s = *next_;
        next_.reset();
        if (s != current_) Show(s);
    }
    const float dt = eng::Engine::Current()->GetClock().DeltaTime();
    // The part of the fade done this frame: 0.02 s of a 0.4 s fade gives 0.05, so 20 frames in
    // all. A duration of zero or less finishes in one frame instead of dividing by it.
    const float step = transitionsDuration > 0 ? dt / transitionsDuration : 1.0f;
    if (eng::Image* cover = overlayImage.Get()) {
        // The cover's own alpha is the only record of progress. It can serve as the Lerp position
        // because the two end colours have alpha 0 and 1.
        float alpha = cover->GetColor().a;
        if (current_ == State::Done) {
            if (alpha < 1) {
                alpha = std::min(alpha + step, 1.0f);
                cover->SetColor(Lerp(overlayColorTransparent, overlayColorOpaque, alpha));
            }
            // Also when the cover was opaque already: the acceptance must not wait for ever.
            if (alpha >= 1 && !acceptedRun_) {
                // Set before the call, so the callback cannot be run a second time from here.
                acceptedRun_ = true;
                if (OnUserAcceptsPolicy) OnUserAcceptsPolicy();
            }
        } else if (alpha > 0) {
            cover->SetColor(Lerp(overlayColorTransparent, overlayColorOpaque, std::max(alpha - step, 0.0f)));
        }
    } else if (current_ == State::Done && !acceptedRun_) {
        acceptedRun_ = true;  // without a cover there is nothing to wait for
        if (OnUserAcceptsPolicy) OnUserAcceptsPolicy();
    }
    if (current_ == State::Loading)
        if (eng::Image* spinner = loadingImage.Get()) {
            eng::Node& n = spinner->node();
            // Not scaled by the frame time: at -4 degrees a full turn takes 90 frames, whatever
            // the frame rate.
            n.SetLocalRotation(n.LocalRotation() + loadingDeltaRotation);
        }
}

}  // namespace PolicyPopup
