#pragma once
// How a window comes and goes. A popup animation sits on the window's node: Show puts the window
// on the back-key stack, plays its show sound, runs OnStartShow and, MainDuration seconds later,
// OnAfterShow; Hide mirrors it. The kinds add the look:
//   PopupBackground  a full-screen dimming image that fades in and out (never on the back-key stack)
//   PopupTombstone   the window rises 100 units into place while it fades in
//   PopupWow         the window grows from nothing
// While a tombstone or wow moves, a transparent "RaycastBlocker" child lies over its contents so
// its buttons cannot be pressed mid-flight (with isBlockFullscreen, over the whole screen).
//
// A Show while the window is still hiding takes it back from where it is: the hide's tweens and
// timer are dropped, so the window never goes inactive after it was asked to show. A Hide while
// it is still showing drops the show's timer the same way.
#include <functional>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/EscapeBehaviour.h"

class AudioComponent;

class PopupAnimation : public EscapeBehaviour {
public:
    eng::Ref<AudioComponent> soundShow, soundHide;
    std::function<void()> OnStartShow, OnStartHide, OnAfterShow, OnAfterHide;

    float MainDuration() const { return mainDuration_; }
    void SetMainDuration(float seconds) { mainDuration_ = seconds > 0 ? seconds : 0; }
    eng::Ease ShowEase() const { return showEase_; }
    void SetShowEase(eng::Ease e) { showEase_ = e; }
    eng::Ease HideEase() const { return hideEase_; }
    void SetHideEase(eng::Ease e) { hideEase_ = e; }

    virtual void Show();
    virtual void Hide();

    // True from a Show until the next Hide starts.
    bool IsShowing() const { return showing_; }

protected:
    // The step every kind runs first: the back-key stack, the sound and the start callback.
    void BaseShow();
    // The step every kind runs last, once its node is active: the timer of the after callback.
    void StartAfterShowTimer();
    void BaseHide();
    // A background is drawn behind a window that is on the stack already.
    virtual bool JoinsEscapeStack() const { return true; }

    float mainDuration_ = 0.167f;
    eng::Ease showEase_ = eng::Ease::Linear;
    eng::Ease hideEase_ = eng::Ease::Linear;
    bool showing_ = false;

private:
    eng::Sequence timer_;
};

class PopupBackground : public PopupAnimation {
public:
    // The dimming image (found on the same node on first use).
    eng::Image* ImageComponent();
    // Its colour at rest, captured each time the node is enabled from hidden.
    eng::Color origin = eng::Color::White();

    void Show() override;
    void Hide() override;

protected:
    bool JoinsEscapeStack() const override { return false; }
    void OnEnable() override;

private:
    void FadeIn();
    eng::Ref<eng::Image> image_;
    bool hiding_ = false;
};

// What tombstones and wows share: the background behind them and the touch blocker.
class PopupWindowAnimation : public PopupAnimation {
public:
    // The background to show with the window; else the PopupBackground of the parent, if any.
    eng::Ref<PopupBackground> notParentBackground;
    // The window's rectangle (found on first use).
    eng::RectTransform* WindowRect();
    // The blocker lying over the window while it moves (null when none).
    eng::Node* RaycastBlocker() const { return raycastBlocker_.Get(); }

protected:
    PopupBackground* Background();
    void CreateBlocker(bool fullscreen);
    void DestroyBlocker();
    void KillWindowTweens();
    // Shows the window: activates it (the kind's OnEnable runs the show tweens), or, when it is
    // still on screen hiding, turns it round at once.
    void ActivateForShow();
    virtual void RunShowTweens(bool fromHidden) = 0;
    void OnEnable() override;
    void OnDestroy() override;

    bool hiding_ = false;

private:
    eng::Ref<eng::RectTransform> rect_;
    eng::Ref<eng::Node> raycastBlocker_;
};

class PopupTombstone : public PopupWindowAnimation {
public:
    static constexpr float yOffset = 100;
    // The window's group alpha.
    eng::Ref<eng::CanvasGroup> canvasGroup;
    // Block touches over the whole screen while moving, not just over the window.
    bool isBlockFullscreen = false;
    // The resting anchored position, captured when shown from hidden.
    eng::Vec2 positionOrigin{0, 0};

    void Show() override;
    void Hide() override;

protected:
    void RunShowTweens(bool fromHidden) override;
};

class PopupWow : public PopupWindowAnimation {
public:
    void Show() override;
    void Hide() override;

protected:
    void RunShowTweens(bool fromHidden) override;
};
