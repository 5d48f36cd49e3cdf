#pragma once
// What a window says and who hears about it. A popup view fills in the window's localized
// message (the two characters \n become a line break; each replace code is replaced in order by
// the value given to Show), starts its animation and passes the caller's before and after
// callbacks through. IsActive is true from the end of the show animation to the start of hiding.
//
// The kinds:
//   PopupYesNo           yes, no and an optional third button; each definition answers one click
//   PopupDelayedButtons  its buttons can be pressed only while the window stands still
//   PopupScroll          a fill sweeps over the window, then groups of elements grow in one by one
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/screens/LabelFill.h"
#include "game/screens/PopupAnimation.h"

namespace LoomTools {
class LoomTextSource;
}

class PopupView : public eng::Component {
public:
    using Callback = std::function<void()>;
    using Values = std::vector<std::string>;

    eng::Ref<PopupAnimation> animation;
    // Where the message comes from; the shared LoomLocalizationManager when unset.
    eng::Ref<LoomTools::LoomTextSource> localizationSource;
    // The message label; no message handling when unset.
    eng::Ref<eng::Text> msgText;
    std::string localeKeyMsg;
    // Placeholders in the message, replaced in order by the values given to Show.
    std::vector<std::string> replaceCodes;

    bool IsActive() const { return isActive_; }

    // Fills in the message and shows the window. A message whose codes and values disagree is
    // not shown (false, with a log line).
    bool Show(const Values& replacementValues = {});
    bool Show(Callback after, const Values& replacementValues = {});
    bool Show(Callback before, Callback after, const Values& replacementValues = {});
    // Hide() clears both hide callbacks; Hide(after) clears before.
    void Hide();
    void Hide(Callback after);
    void Hide(Callback before, Callback after);

    // The message as shown: line breaks for \n, then each code replaced by its value in order
    // (a value that holds a later code is replaced again). Empty when the counts disagree; an
    // empty code is skipped.
    static std::optional<std::string> ComposeMessage(std::string text, const std::vector<std::string>& codes,
                                                     const Values& values);

protected:
    virtual void StartShow();
    virtual void AfterShow();
    virtual void StartHide();
    virtual void AfterHide();

    void Awake() override;
    // Points the animation's four callbacks at this view (replacing what it held).
    void Wire();

    bool isActive_ = false;
    Callback OnStartShow, OnAfterShow, OnStartHide, OnAfterHide;

private:
    eng::Ref<PopupAnimation> wiredTo_;
};

class PopupYesNo : public PopupView {
public:
    eng::Ref<eng::Button> btnYes, btnNo, btnExtra;

    // One click answers: the listener runs its action, then removes all three listeners. The
    // actions hide the window themselves.
    void DefineOptions(Callback yes, Callback no, Callback extra = {});

protected:
    Callback actionYes, actionNo, actionExtra;

private:
    void RemoveListeners();
};

class PopupDelayedButtons : public PopupView {
public:
    std::vector<eng::Ref<eng::Button>> delayedButtons;

protected:
    void StartShow() override;
    void AfterShow() override;
    void StartHide() override;

private:
    void SetButtons(bool on);
};

class PopupScroll : public PopupView {
public:
    static constexpr float FILL_TIME = 0.167f;
    static constexpr float GROUPS_DELAY = 0.1f;
    static constexpr float GROUPS_SHOW_TIME = 0.1f;

    // The fill kept inactive as a template: its parent and place are where each copy goes.
    eng::Ref<LabelFill> windowFillPreset;
    // Builds a copy of the template under the given parent (the engine copies no nodes).
    std::function<LabelFill*(eng::Node* parent)> makeWindowFill;
    // Groups of elements that grow in one group after the other.
    std::vector<std::vector<eng::Ref<eng::Node>>> delayedGroups;
    Callback AfterShowAnimations;

    LabelFill* WindowFill() const { return windowFill_.Get(); }

protected:
    void StartShow() override;
    void AfterShow() override;
    void StartHide() override;

private:
    void GrowGroups();
    eng::Ref<LabelFill> windowFill_;
};
