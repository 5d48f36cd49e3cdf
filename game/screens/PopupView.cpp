/*
 * Fills a window's message and passes the stages of its animation on to the caller's callbacks.
 * Show composes the text, stores the callbacks and starts the animation, whose hooks, set by Wire,
 * come back to StartShow, AfterShow, StartHide and AfterHide. PopupDelayedButtons and PopupScroll
 * extend those steps to lock buttons while the window moves and to grow groups of contents once it
 * has arrived. PopupYesNo connects its buttons separately, through DefineOptions.
 */
#include "game/screens/PopupView.h"

#include "game/localization/LoomLocalizationManager.h"
#include "game/screens/LabelFill.h"

// ---- the message ----

std::optional<std::string> PopupView::ComposeMessage(std::string text, const std::vector<std::string>& codes,
                                                     const Values& values) {
    // codes[i] is replaced by values[i], so both lists must have the same length; a mismatch
    // yields nullopt, which makes Show refuse.
    if (codes.size() != values.size()) {
        eng::Log::Error("POPUP: Wrong substring replacement settings! {} codes, {} values", codes.size(),
                        values.size());
        return std::nullopt;
    }
    // Turns a written backslash and n into a real line break. This comes before the values go in,
    // so the same two characters inside a value stay as they are.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    // Codes are applied in list order to the text left by the previous ones, so a value may bring
    // in a later code. With codes A, B and values B1, x, the text A becomes B1 and then x1.
    for (size_t i = 0; i < codes.size(); ++i) {
        const std::string& code = codes[i];
        // An empty code matches at every position, so the replacing loop below would never end.
        if (code.empty()) {
            eng::Log::Warning("POPUP: replace code {} is empty; skipped", i);
            continue;
        }
        // Searching on after each inserted value: a value holding its own code is not replaced again.
        for (size_t at = text.find(code); at != std::string::npos;
             at = text.find(code, at + values[i].size()))
            text.replace(at, code.size(), values[i]);
    }
    return text;
}

// ---- showing and hiding ----

void PopupView::Awake() {
    Wire();
}

void PopupView::Wire() {
    PopupAnimation* a = animation.Get();
    if (!a) return;
    wiredTo_ = a;
    // Assigning replaces whatever the animation's four hooks held, so other code should go through
    // the view's own callbacks.
    a->OnStartShow = [this] { StartShow(); };
    a->OnStartHide = [this] { StartHide(); };
    a->OnAfterShow = [this] { AfterShow(); };
    a->OnAfterHide = [this] { AfterHide(); };
}

bool PopupView::Show(const Values& replacementValues) {
    return Show(Callback{}, Callback{}, replacementValues);
}

bool PopupView::Show(Callback after, const Values& replacementValues) {
    return Show(Callback{}, std::move(after), replacementValues);
}

bool PopupView::Show(Callback before, Callback after, const Values& replacementValues) {
    // The message is checked before anything is stored, so a refused one leaves the label and the
    // earlier callbacks as they were. A view without a label skips the check, and any values are
    // accepted.
    if (eng::Text* label = msgText.Get()) {
        LoomTools::LoomTextSource* source = localizationSource.Get();
        if (!source) source = LoomTools::LoomLocalizationManager::Instance();
        // Without any localization source the text is empty and the window still shows, provided
        // there are no codes and no values to mismatch.
        std::string text = source ? source->GetLocalText(localeKeyMsg) : std::string();
        std::optional<std::string> message = ComposeMessage(std::move(text), replaceCodes, replacementValues);
        if (!message) {
            eng::Log::Error("POPUP: \"{}\" is not shown: its message \"{}\" does not fit the values",
                            node().Name(), localeKeyMsg);
            return false;
        }
        label->SetText(std::move(*message));
        if (source && label->Language().empty()) label->SetLanguage(source->language);
    }
    OnAfterShow = std::move(after);
    OnStartShow = std::move(before);
    PopupAnimation* a = animation.Get();
    if (!a) {
        eng::Log::Error("POPUP: \"{}\" has no animation to show it", node().Name());
        return false;
    }
    // The animation may have been assigned or swapped since Awake. The hooks must be in place
    // first, because a->Show runs OnStartShow before it returns.
    if (wiredTo_.Get() != a) Wire();
    a->Show();
    return true;
}

void PopupView::Hide() {
    Hide(Callback{}, Callback{});
}
void PopupView::Hide(Callback after) {
    Hide(Callback{}, std::move(after));
}

void PopupView::Hide(Callback before, Callback after) {
    // Both callbacks are overwritten on each call, so a plain Hide during a running hide drops the
    // after callback given to the first one.
    OnStartHide = std::move(before);
    OnAfterHide = std::move(after);
    PopupAnimation* a = animation.Get();
    if (!a) return;
    if (wiredTo_.Get() != a) Wire();
    a->Hide();
}

void PopupView::StartShow() {
    if (OnStartShow) OnStartShow();
}

void PopupView::AfterShow() {
    // Set only when the show has finished and cleared as soon as a hide starts, so it is false
    // while the window moves.
    isActive_ = true;
    if (OnAfterShow) OnAfterShow();
}

void PopupView::StartHide() {
    isActive_ = false;
    if (OnStartHide) OnStartHide();
}

void PopupView::AfterHide() {
    if (OnAfterHide) OnAfterHide();
}

// ---- PopupYesNo ----

void PopupYesNo::RemoveListeners() {
    for (auto* ref : {&btnYes, &btnNo, &btnExtra})
        if (eng::Button* b = ref->Get()) b->OnClick.Disconnect(this);
}

// Earlier handlers go first, so repeated calls do not leave several on one button. An answer
// disconnects all three buttons when it is done, so a window shown again needs its options defined
// again.
void PopupYesNo::DefineOptions(Callback yes, Callback no, Callback extra) {
    RemoveListeners();
    actionYes = std::move(yes);
    actionNo = std::move(no);
    actionExtra = std::move(extra);
    auto answer = [this](Callback PopupYesNo::*action) {
        return [this, action] {
            Callback run = this->*action;  // the action may define the options again
            if (run) run();
            RemoveListeners();
        };
    };
    if (eng::Button* b = btnYes.Get()) b->OnClick.Connect(this, answer(&PopupYesNo::actionYes));
    if (eng::Button* b = btnNo.Get()) b->OnClick.Connect(this, answer(&PopupYesNo::actionNo));
    if (eng::Button* b = btnExtra.Get()) b->OnClick.Connect(this, answer(&PopupYesNo::actionExtra));
}

// ---- PopupDelayedButtons ----

void PopupDelayedButtons::SetButtons(bool on) {
    for (auto& ref : delayedButtons)
        if (eng::Button* b = ref.Get()) b->SetInteractable(on);
}

void PopupDelayedButtons::StartShow() {
    PopupView::StartShow();
    // Locking follows the base step, so it has the last word over anything the caller's
    // OnStartShow does to these buttons.
    SetButtons(false);
}

void PopupDelayedButtons::AfterShow() {
    PopupView::AfterShow();
    SetButtons(true);
}

void PopupDelayedButtons::StartHide() {
    PopupView::StartHide();
    SetButtons(false);
}

// ---- PopupScroll ----

void PopupScroll::StartShow() {
    PopupView::StartShow();
    // Passing false drops growth left from an earlier show without finishing it; otherwise
    // AfterShowAnimations could run for a show that has just begun.
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(eng::TweenId(this), false);
    for (auto& group : delayedGroups)
        for (auto& ref : group)
            if (eng::Node* n = ref.Get()) n->SetLocalScale({0, 0});
    if (LabelFill* old = windowFill_.Get())
        if (eng::Engine* e = eng::Engine::Current()) e->Destroy(&old->node());
    windowFill_ = nullptr;
}

void PopupScroll::AfterShow() {
    PopupView::AfterShow();
    // GrowGroups is reached in three ways: at once when the preset, its parent or the factory is
    // missing, at once when the factory returns null, and otherwise when the fill ends.
    LabelFill* preset = windowFillPreset.Get();
    eng::Node* parent = preset ? preset->node().Parent() : nullptr;
    if (!parent || !makeWindowFill) {
        GrowGroups();
        return;
    }
    LabelFill* fill = makeWindowFill(parent);
    if (!fill) {
        GrowGroups();
        return;
    }
    // Puts the new fill at the preset's place among its siblings, which keeps the drawing order.
    fill->node().SetSiblingIndex(preset->node().SiblingIndex());
    fill->node().SetActive(true);
    windowFill_ = fill;
    eng::Ref<PopupScroll> self(this);
    fill->Fill(FILL_TIME, [self] {
        if (PopupScroll* s = self.Get()) s->GrowGroups();
    });
}

void PopupScroll::GrowGroups() {
    eng::Sequence seq = eng::Sequence::Create(this);
    // The id lets StartShow and StartHide find this sequence and kill it.
    seq.SetId(eng::TweenId(this));
    float t = 0;
    for (auto& group : delayedGroups) {
        bool anyActive = false;
        for (auto& ref : group)
            if (eng::Node* n = ref.Get(); n && n->ActiveInHierarchy()) anyActive = true;
        if (!anyActive) continue;  // an empty group takes no time
        for (auto& ref : group)
            if (eng::Node* n = ref.Get())
                seq.Insert(t, eng::Tween::Scale(n, 1.0f, GROUPS_SHOW_TIME).SetEase(eng::Ease::OutQuad));
        // Only groups with an active node move the clock on. With three groups and the middle one
        // inactive, the first starts at 0 and the third at GROUPS_DELAY, not at twice that.
        t += GROUPS_DELAY;
    }
    seq.OnComplete([this] {
        if (AfterShowAnimations) AfterShowAnimations();
    });
}

void PopupScroll::StartHide() {
    PopupView::StartHide();
    // Whatever has not grown yet jumps to full size, and the growth's completion still runs.
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(eng::TweenId(this), true);
    // Hidden before the growth began (the window was still moving in): full size all the same.
    for (auto& group : delayedGroups)
        for (auto& ref : group)
            if (eng::Node* n = ref.Get()) n->SetLocalScale({1, 1});
}
