#pragma once
// The play screen's frame in motion: the buttons and the coin counter come in when the screen
// opens, the open-bar button wiggles every few seconds while the bar is closed, and the five
// button groups (the roots) slide off-screen while something needs the whole screen: a tool at
// work, the glass past 90°, a minigame offer. Hiding is shared: everyone who hid the roots
// passes itself, and the roots come back only when the last of them has let go.
#include <map>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Groups.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

class PlayScreenTweens : public eng::Component {
public:
    // Seconds of a root's slide.
    static constexpr float ROOTS_TIME = 0.3f;

    static PlayScreenTweens* Instance();

    eng::Ref<eng::Button> backButton, settingsButton, openBarButton, openQuestsButton, addMoneyButton;
    eng::Ref<eng::Graphic> coinImage;
    eng::Ref<eng::RectTransform> coinBlickImage, coinBlickStart, coinBlickEnd;
    eng::Ref<eng::RectTransform> currencyImage;
    eng::Ref<eng::RectTransform> rootCurrency, rootBack, rootSettings, rootOpenBar, rootOpenQuests;
    // The layer of the screen's popups, faded out while the roots are hidden.
    eng::Ref<eng::CanvasGroup> groupPopups;
    eng::Ref<eng::ParticleSystem> bubblesPs;
    // The bar popup; while it is active the bar is open.
    eng::Ref<eng::Node> barPopupObject;

    // Resting anchored positions of the roots, taken when the screen is built.
    std::map<const eng::RectTransform*, eng::Vec2> rootAnchorPoses;
    // Who currently wants the roots hidden.
    std::vector<eng::Ref<eng::Object>> rootInvokers;

    void HideRoots(eng::Object* invoker);
    void ResetRoots(eng::Object* invoker);
    bool RootsHidden() const { return !rootInvokers.empty(); }

    // Where each root goes while hidden, from its resting place.
    static eng::Vec2 HideOffset(int rootIndex);

protected:
    void Awake() override;
    void Start() override;

private:
    std::vector<eng::RectTransform*> Roots() const;
    void RecordRestPositions();
    void PrepareEntry();
    eng::Routine EntryRoutine();
    void StartWiggle();
    void MoveRoots(bool hidden);
    bool restRecorded_ = false;
};
