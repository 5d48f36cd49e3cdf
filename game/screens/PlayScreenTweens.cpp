/*
 * Animates the play screen's controls. Awake records where the roots rest; Start sets the coin
 * parts to their opening state and launches the entry routine, which one frame later plays the
 * entry sequence and sets off the looping wiggle. HideRoots and ResetRoots share a list of
 * invokers: the first to join slides the roots out, and the last to leave slides them back, both
 * through MoveRoots. Slide targets come from the recorded rest positions and not from where a root
 * stands, so reversing a slide midway causes no drift.
 */
#include "game/screens/PlayScreenTweens.h"

#include <algorithm>

namespace {

// The five roots in the order of Roots(): currency, back, settings, open bar, open quests.
constexpr eng::Vec2 kHideOffsets[] = {{0, 100}, {-200, 0}, {200, 0}, {-200, 0}, {200, 0}};

eng::Graphic* GraphicOf(eng::Button* b) {
    if (!b) return nullptr;
    if (eng::Graphic* g = b->targetGraphic.Get()) return g;
    return b->GetComponent<eng::Graphic>();
}

}  // namespace

PlayScreenTweens* PlayScreenTweens::Instance() {
    static eng::InstanceLookup<PlayScreenTweens> lookup;
    return lookup.Get();
}

// An index outside 0 to 4 gives a zero offset. Index 1 gives {-200, 0}, so a root resting at x =
// 120 hides at x = -80.
eng::Vec2 PlayScreenTweens::HideOffset(int rootIndex) {
    return rootIndex >= 0 && rootIndex < 5 ? kHideOffsets[rootIndex] : eng::Vec2{0, 0};
}

// The order has to match kHideOffsets, because MoveRoots pairs the two by index. Unset roots stay
// in the list as null so that those after them keep their index.
std::vector<eng::RectTransform*> PlayScreenTweens::Roots() const {
    return {rootCurrency.Get(), rootBack.Get(), rootSettings.Get(), rootOpenBar.Get(), rootOpenQuests.Get()};
}

void PlayScreenTweens::Awake() {
    // Someone may hide the roots before this component's first frame (the glass's tilt reports
    // at its start); the resting places must be the built ones, not wherever a slide has got to.
    RecordRestPositions();
}

// Called from both Awake and Start. Once at least one root is recorded, later calls change
// nothing, so a root assigned after that has no rest position and MoveRoots leaves it where it is.
void PlayScreenTweens::RecordRestPositions() {
    if (restRecorded_) return;
    rootAnchorPoses.clear();
    for (eng::RectTransform* r : Roots())
        if (r) rootAnchorPoses[r] = r->AnchoredPosition();
    // Made before its roots were set (outside a scene's build): the first frame records them.
    restRecorded_ = !rootAnchorPoses.empty();
}

void PlayScreenTweens::Start() {
    RecordRestPositions();
    PrepareEntry();
    StartRoutine(EntryRoutine());
}

void PlayScreenTweens::PrepareEntry() {
    if (eng::Graphic* coin = coinImage.Get()) coin->SetAlpha(0);
    if (eng::RectTransform* glint = coinBlickImage.Get())
        if (eng::RectTransform* from = coinBlickStart.Get())
            glint->node().SetLocalPosition(from->node().LocalPosition());
    if (eng::RectTransform* counter = currencyImage.Get()) {
        eng::Vec3 p = counter->node().LocalPosition();
        // EntryRoutine later adds the same 200 to wherever the counter then stands, so the two
        // numbers must stay equal: a counter built at x = 50 waits at -150 and slides back to 50.
        counter->node().SetLocalPosition({p.x - 200, p.y, p.z});
    }
    if (eng::Button* add = addMoneyButton.Get()) {
        if (eng::Graphic* g = GraphicOf(add)) g->SetAlpha(0);
        add->SetInteractable(false);
    }
}

eng::Routine PlayScreenTweens::EntryRoutine() {
    eng::WaitResult r = co_await eng::WaitFrame();
    // A cancelled wait starts neither the entry sequence nor the wiggle.
    if (r == eng::WaitResult::Cancelled) co_return;

    // The steps overlap: the coin fades in from 0 to 0.2 s, the counter slides from 0.2 to 0.5 s,
    // the glint crosses from 0.3 to 0.6 s, and the add button fades in from 0.5 to 0.75 s and can
    // be pressed only after that.
    eng::Sequence entry = eng::Sequence::Create(this);
    entry.InsertCallback(0, [this] {
        for (auto* ref : {&backButton, &settingsButton, &openBarButton, &openQuestsButton})
            if (eng::Button* b = ref->Get()) b->SetInteractable(true);
    });
    if (eng::Graphic* coin = coinImage.Get())
        entry.Insert(0, eng::Tween::To(
                            coin, [coin] { return coin->GetColor().a; },
                            [coin](float a) { coin->SetAlpha(a); }, 1.0f, 0.2f)
                            .SetEase(eng::Ease::Linear));
    if (eng::RectTransform* counter = currencyImage.Get())
        entry.Insert(0.2f,
                     eng::Tween::LocalMoveX(&counter->node(), counter->node().LocalPosition().x + 200, 0.3f)
                         .SetEase(eng::Ease::OutQuad));
    if (eng::RectTransform* glint = coinBlickImage.Get())
        if (eng::RectTransform* to = coinBlickEnd.Get())
            entry.Insert(0.3f, eng::Tween::LocalMove(&glint->node(), to->node().LocalPosition().xy(), 0.3f)
                                   .SetEase(eng::Ease::Linear));
    if (eng::Button* add = addMoneyButton.Get()) {
        if (eng::Graphic* g = GraphicOf(add)) {
            eng::Ref<eng::Button> addRef(add);
            entry.Insert(
                0.5f, eng::Tween::To(
                          g, [g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, 1.0f, 0.25f)
                          .SetEase(eng::Ease::OutQuad)
                          .OnComplete([addRef] {
                              if (eng::Button* b = addRef.Get()) b->SetInteractable(true);
                          }));
        } else {
            // Without a graphic there is no fade whose completion could enable the button, so it
            // is enabled at once.
            add->SetInteractable(true);
        }
    }
    StartWiggle();
}

void PlayScreenTweens::StartWiggle() {
    eng::Node* bar = barPopupObject.Get();
    eng::TweenId id(bar ? static_cast<eng::Object*>(bar) : static_cast<eng::Object*>(this));
    // Ends a loop started earlier under the same id, so calling this again does not stack a second
    // wiggle on the first.
    if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->Kill(id);
    eng::Sequence::Create(this)
        .AppendInterval(2.5f)
        .AppendCallback([this] {
            eng::Node* barNode = barPopupObject.Get();
            if (barNode && barNode->ActiveSelf()) return;  // the bar is open: its button keeps still
            if (eng::RectTransform* root = rootOpenBar.Get())
                eng::Tween::ShakeRotation(&root->node(), 0.8f, 15, 10, 90, true);
        })
        .AppendInterval(1.0f)
        .SetLoops(-1)
        .SetId(id);
}

void PlayScreenTweens::HideRoots(eng::Object* invoker) {
    std::erase_if(rootInvokers, [](const eng::Ref<eng::Object>& r) { return !r.Get(); });
    // Counted after dead invokers are dropped and before this one is added. If A hides, B hides, A
    // resets and B resets, only the first call (before = 0) slides the roots out and only the last
    // (list empty) brings them back.
    const size_t before = rootInvokers.size();
    if (invoker && std::none_of(rootInvokers.begin(), rootInvokers.end(),
                                [invoker](const eng::Ref<eng::Object>& r) { return r.Get() == invoker; }))
        rootInvokers.emplace_back(invoker);
    if (before > 0) return;  // hidden already
    MoveRoots(true);
    if (eng::CanvasGroup* g = groupPopups.Get()) {
        if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->KillTarget(g);
        // Input to the popups goes off at once, while the fade still has ROOTS_TIME to run.
        g->blocksRaycasts = false;
        g->interactable = false;
        eng::Tween::To(
            g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, ROOTS_TIME);
    }
    if (eng::ParticleSystem* ps = bubblesPs.Get()) ps->Stop();
}

void PlayScreenTweens::ResetRoots(eng::Object* invoker) {
    // One pass drops this invoker together with those that have died, so a destroyed object cannot
    // keep the roots hidden once somebody else lets go.
    std::erase_if(rootInvokers,
                  [invoker](const eng::Ref<eng::Object>& r) { return !r.Get() || r.Get() == invoker; });
    if (!rootInvokers.empty()) return;
    MoveRoots(false);
    if (eng::CanvasGroup* g = groupPopups.Get()) {
        if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->KillTarget(g);
        // The popups take input again, and the bubbles restart, only when the fade back in has
        // completed.
        g->blocksRaycasts = false;
        g->interactable = false;
        eng::Ref<eng::ParticleSystem> bubbles = bubblesPs;
        eng::Tween::To(
            g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 1.0f, ROOTS_TIME)
            .OnComplete([g, bubbles] {
                g->blocksRaycasts = true;
                g->interactable = true;
                if (eng::ParticleSystem* ps = bubbles.Get()) ps->Play();
            });
    }
}

void PlayScreenTweens::MoveRoots(bool hidden) {
    std::vector<eng::RectTransform*> roots = Roots();
    for (size_t i = 0; i < roots.size(); ++i) {
        eng::RectTransform* r = roots[i];
        if (!r) continue;
        auto rest = rootAnchorPoses.find(r);
        if (rest == rootAnchorPoses.end()) continue;
        eng::Vec2 to = hidden ? rest->second + HideOffset(int(i)) : rest->second;
        // A slide the other way still running gives way to this one.
        if (eng::TweenRunner* runner = eng::TweenRunner::Current()) runner->KillTarget(r);
        eng::Tween::To(r, &eng::RectTransform::AnchoredPosition, &eng::RectTransform::SetAnchoredPosition, to,
                       ROOTS_TIME);
    }
}
