/*
 * Moves the start screen's two pages with tweens and slides the background with the device's tilt.
 * For each page a prepare step stops old tweens and sets the starting pose, and a go step builds
 * one timed sequence that brings the elements in. Leaving the start page fades its group, then
 * prepares the selection page; going back ends in the start intro again. Poses are offsets from
 * recorded rests, so the rests must be recorded before the first prepare. Positions are tweened on
 * the RectTransform and scale and rotation on its node, so stopping an element can take two kills.
 */
#include "game/screens/start/StartScreenTweens.h"

#include <algorithm>

#include "engine/platform/Accelerometer.h"
#include "game/bar/SelectScreenCocktails.h"
#include "game/progress/daily/DailyRewardManager.h"

namespace {

// The sequences of the two intros, told apart so one can stop without the other (one start
// screen at a time).
const char* const kStartIntro = "start screen: start intro";
const char* const kSelectIntro = "start screen: select intro";

// Null passes through, so a caller needs one check for both a missing widget and a missing
// RectTransform.
eng::RectTransform* RectOf(eng::Component* c) {
    return c ? c->node().GetComponent<eng::RectTransform>() : nullptr;
}

// Switches a page at once, without a fade. Alpha and both input flags change together, so a page
// hidden here stops taking input too.
void SetGroup(eng::CanvasGroup* g, bool shown) {
    if (!g) return;
    g->SetAlpha(shown ? 1 : 0);
    g->blocksRaycasts = shown;
    g->interactable = shown;
}

// The graphic is the tween's target, the key the selection page's prepare step hands to
// KillTarget. It must not be null, since the getter and setter use it directly.
eng::Tween FadeTo(eng::Graphic* g, float alpha, float duration) {
    return eng::Tween::To(
        g, [g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); }, alpha, duration);
}

eng::Tween MoveTo(eng::RectTransform* rt, eng::Vec2 to, float duration) {
    return eng::Tween::To(rt, &eng::RectTransform::AnchoredPosition, &eng::RectTransform::SetAnchoredPosition,
                          to, duration);
}

// Null while there is no reward manager or it has no button, so callers test the result each time
// instead of keeping it.
eng::Button* RewardButton() {
    DailyRewardManager* rewards = DailyRewardManager::Instance();
    return rewards ? rewards->rewardButton.Get() : nullptr;
}

eng::TweenRunner* Runner() {
    return eng::TweenRunner::Current();
}

}  // namespace

void StartScreenTweens::Awake() {
    RecordRests();
}

// Records the rests once, because after the first prepare step the elements stand at their offset
// poses. If Awake finds none of the references set, the flag stays false and Start tries again;
// one recorded element is enough to close the record.
void StartScreenTweens::RecordRests() {
    if (restsRecorded_) return;
    for (eng::RectTransform* rt : {RectOf(playButton.Get()), RectOf(moreGamesButton.Get()), umbrella.Get(),
                                   currencyImage.Get(), background.Get()})
        if (rt) rests_[rt] = rt->AnchoredPosition();
    restsRecorded_ = !rests_.empty();
}

// An element without a record answers with wherever it stands now, and null answers with {0, 0}.
eng::Vec2 StartScreenTweens::Rest(eng::RectTransform* rt) const {
    auto it = rests_.find(rt);
    return it != rests_.end() ? it->second : (rt ? rt->AnchoredPosition() : eng::Vec2{0, 0});
}

void StartScreenTweens::Start() {
    RecordRests();
    SetGroup(groupStart.Get(), false);
    SetGroup(groupSelect.Get(), false);
    // StartScreenPrepare flips this flag instead of setting it, so it has to be false here to come
    // out true and make Update run the intro.
    readyToStartScreenGo = false;
    StartScreenPrepare();
    filter.clear();
    // Readings taken before the screen started are left out of the average.
    samplesSeen_ = eng::Accelerometer::Get().SampleCount();
}

void StartScreenTweens::Update() {
    if (readyToStartScreenGo) {
        readyToStartScreenGo = false;
        StartScreenGo();
    }
    FollowTilt(eng::Engine::Current()->GetClock().DeltaTime());
}

// ---- the tilt ----

void StartScreenTweens::AddSample(eng::Vec3 g) {
    // The new sample goes in before old ones drop off the front: with a window of 5, the sixth
    // sample pushes out the first. A window below 1 counts as 1, so the filter is never empty
    // after this call.
    filter.push_back(g);
    while (int(filter.size()) > std::max(1, filterWindowSize)) filter.pop_front();
}

void StartScreenTweens::FollowTilt(float dt) {
    eng::Accelerometer& acc = eng::Accelerometer::Get();
    // Every sample the sensor gave since the last frame counts, however many frames they span.
    const uint64_t count = acc.SampleCount();
    bool fresh = false;
    for (eng::Vec3 g : acc.SamplesSince(samplesSeen_)) {
        AddSample(g);
        fresh = true;
    }
    samplesSeen_ = count;
    // The desktop's stand-in computes its reading when asked: each frame's reading is its sample.
    if (!fresh && (acc.GeneratorActive() || filter.empty())) AddSample(acc.Acceleration());
    eng::Vec3 a{0, 0, 0};
    for (eng::Vec3 s : filter) a = {a.x + s.x, a.y + s.y, a.z + s.z};
    // At least one sample is in the filter by now, since an empty one was given the current
    // reading above, so n is never 0.
    const float n = float(filter.size());
    a = {a.x / n, a.y / n, a.z / n};
    eng::RectTransform* bg = background.Get();
    if (!bg) return;
    const eng::Vec2 rest = Rest(bg);
    // The background moves against the tilt: with its rest at 0, an average a.x of 0.5 and xLimit
    // 100, the target is -50.
    const eng::Vec2 target{rest.x - a.x * xLimit, rest.y - a.y * yLimit};
    // A long frame moves the background all the way, never past its target.
    const float t = std::clamp(dt * sensitivity, 0.0f, 1.0f);
    // Each frame covers a share t of the remaining way: with dt 0.016 and sensitivity 2, t is
    // 0.032, so a background 50 units off moves 1.6 units and slows as it gets closer.
    const eng::Vec2 p = bg->AnchoredPosition();
    bg->SetAnchoredPosition({p.x + (target.x - p.x) * t, p.y + (target.y - p.y) * t});
}

// ---- the start page ----

void StartScreenTweens::StartScreenPrepare() {
    // An intro still running is stopped first, or it would pull the elements out of the pose set
    // below and enable the buttons early.
    eng::TweenRunner* runner = Runner();
    if (runner) runner->Kill(eng::TweenId(kStartIntro));
    // Stays false until the intro's callback at 1.0 s, so a touch can't start a scale tween while
    // the intro is scaling the umbrella.
    readyToPunchUmbrella = false;
    if (eng::RectTransform* rt = RectOf(playButton.Get())) {
        if (runner) runner->KillTarget(rt);
        rt->SetAnchoredPosition(Rest(rt) + eng::Vec2{100, 0});
        rt->node().SetLocalScale({0.5f, 0.5f});
    }
    if (eng::RectTransform* rt = RectOf(moreGamesButton.Get())) {
        if (runner) runner->KillTarget(rt);
        rt->SetAnchoredPosition(Rest(rt) - eng::Vec2{100, 0});
        rt->node().SetLocalScale({0.5f, 0.5f});
    }
    // Killing by node also ends the endless wobble left by an earlier intro, which the kill by id
    // above does not cover. Without it, each return to this page would add another wobble. The
    // rotation is reset because the wobble may stop in mid-swing.
    for (eng::RectTransform* rt : {leaf1.Get(), leaf2.Get(), leaf3.Get(), umbrellaShadow.Get()}) {
        if (!rt) continue;
        if (runner) runner->KillTarget(&rt->node());
        rt->node().SetLocalScale({0, 0});
        rt->node().SetLocalRotation(0);
    }
    // Two kills are needed: the move targets the RectTransform, while the scaling by the intro and
    // by touches targets the node.
    if (eng::RectTransform* rt = umbrella.Get()) {
        if (runner) {
            runner->KillTarget(rt);
            runner->KillTarget(&rt->node());
        }
        rt->node().SetLocalScale({1, 1});
        rt->SetAnchoredPosition(Rest(rt) + eng::Vec2{130, 450});
    }
    for (eng::Button* b : {playButton.Get(), moreGamesButton.Get()})
        if (b) b->SetInteractable(false);
    SetGroup(groupSelect.Get(), false);
    SetGroup(groupStart.Get(), true);
    // From false this becomes true and Update runs the intro; PrepareAndRunStartIntro sets it to
    // true beforehand, so it becomes false and Update stays out of it.
    readyToStartScreenGo = !readyToStartScreenGo;
}

// Expects the pose StartScreenPrepare has set. The numbers given to Insert and InsertCallback are
// seconds from the start of the sequence, so parts overlap freely.
void StartScreenTweens::StartScreenGo() {
    ++startIntros_;
    eng::Sequence seq = eng::Sequence::Create(this);
    seq.SetId(eng::TweenId(kStartIntro));
    // Brings one button from its offset, half-size pose to its rest in 0.5 s, and makes it
    // clickable at the moment it arrives.
    auto button = [&](eng::Button* b) {
        eng::RectTransform* rt = RectOf(b);
        if (!rt) return;
        seq.Insert(0, MoveTo(rt, Rest(rt), 0.5f).SetEase(eng::Ease::OutExpo));
        seq.Insert(0, eng::Tween::Scale(&rt->node(), 1.0f, 0.5f).SetEase(eng::Ease::OutBack));
        for (eng::Graphic* g : b->node().GetComponentsInChildren<eng::Graphic>(true)) {
            g->SetAlpha(0);
            seq.Insert(0, FadeTo(g, 1, 0.5f).SetEase(eng::Ease::Linear));
        }
        // The callback fires half a second later, when the button may be gone; the Ref then gives
        // null and nothing happens.
        eng::Ref<eng::Button> ref(b);
        seq.InsertCallback(0.5f, [ref] {
            if (eng::Button* bb = ref.Get()) bb->SetInteractable(true);
        });
    };
    button(playButton.Get());
    button(moreGamesButton.Get());
    seq.InsertCallback(0.1f, [] {
        if (eng::Button* reward = RewardButton()) reward->SetInteractable(true);
        if (DailyRewardManager* rewards = DailyRewardManager::Instance()) rewards->SetShaking();
    });
    for (eng::Graphic* g : {island.Get(), title.Get()}) {
        if (!g) continue;
        g->SetAlpha(0);
        seq.Insert(0, FadeTo(g, 1, 0.1f).SetEase(eng::Ease::Linear));
    }
    if (eng::RectTransform* shadow = umbrellaShadow.Get())
        seq.Insert(0.1f, eng::Tween::Scale(&shadow->node(), 1.0f, 0.5f).SetEase(eng::Ease::InExpo));
    // Lands from 0.5 to 0.6 s, shrinks to 0.7 by 0.8 s and is back at full size by 1.0 s, which is
    // when touches are let in.
    if (eng::RectTransform* u = umbrella.Get()) {
        seq.Insert(0.5f, MoveTo(u, Rest(u), 0.1f).SetEase(eng::Ease::Linear));
        seq.Insert(0.6f, eng::Tween::Scale(&u->node(), 0.7f, 0.2f).SetEase(eng::Ease::OutQuart));
        seq.Insert(0.8f, eng::Tween::Scale(&u->node(), 1.0f, 0.2f).SetEase(eng::Ease::InQuad));
    }
    seq.InsertCallback(1.0f, [this] { readyToPunchUmbrella = true; });
    struct Wobble {
        eng::RectTransform* leaf;
        float grow, wobble, degrees, duration;
        int vibrato;
        float elasticity;
    };
    // Each wobble begins as its leaf's 0.6 s growth ends: 0.1 + 0.6 = 0.7, 0.15 + 0.6 = 0.75 and
    // 0.2 + 0.6 = 0.8.
    const Wobble leaves[] = {{leaf1.Get(), 0.1f, 0.7f, 2, 5.4365635f, 2, 0.9f},
                             {leaf2.Get(), 0.15f, 0.75f, 3, 10.873127f, 1, 0.7f},
                             {leaf3.Get(), 0.2f, 0.8f, 3, 8.154845f, 1, 0.8f}};
    for (const Wobble& w : leaves) {
        if (!w.leaf) continue;
        eng::Node* n = &w.leaf->node();
        seq.Insert(w.grow, eng::Tween::Scale(n, 1.0f, 0.6f).SetEase(eng::Ease::OutBack));
        // The callback runs after this function has returned, so it needs its own copy instead of
        // a reference into the local array.
        Wobble copy = w;
        seq.InsertCallback(w.wobble, [n, copy] {
            // The leaf's own endless wobble, not part of the intro: it outlives it.
            eng::Tween::PunchRotation(n, copy.degrees, copy.duration, copy.vibrato, copy.elasticity)
                .SetEase(eng::Ease::Linear)
                .SetLoops(-1);
        });
    }
}

void StartScreenTweens::StartScreenVanish() {
    if (eng::Button* reward = RewardButton()) reward->SetInteractable(false);
    eng::CanvasGroup* g = groupStart.Get();
    if (!g) {
        SelectScreenPrepare();
        return;
    }
    // Input goes off before the fade, so a second tap during its 0.25 s finds nothing to press.
    g->blocksRaycasts = false;
    g->interactable = false;
    // A repeated call replaces the running fade, so the selection page is prepared by one fade and
    // not by two. SelectScreenVanish also looks for a tween on this group to tell that the fade is
    // still under way.
    if (eng::TweenRunner* r = Runner()) r->KillTarget(g);
    eng::Ref<StartScreenTweens> self(this);
    eng::Tween::To(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.25f)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self] {
            if (StartScreenTweens* t = self.Get()) t->SelectScreenPrepare();
        });
}

// ---- the selection page ----

void StartScreenTweens::SelectScreenPrepare() {
    // Sets the selection page's starting pose and, unlike the start page's prepare step, runs the
    // intro itself at the end.
    eng::TweenRunner* runner = Runner();
    if (eng::Graphic* coin = coinImage.Get()) {
        if (runner) runner->KillTarget(coin);
        coin->SetAlpha(0);
    }
    // The glint's loop is a sequence of its own under the glint's id and goes on after the intro,
    // so it has to be stopped here or each visit would start one more.
    if (eng::RectTransform* glint = coinBlickImage.Get()) {
        if (runner) runner->Kill(eng::TweenId(glint));
        if (eng::RectTransform* from = coinBlickStart.Get())
            glint->SetAnchoredPosition(from->AnchoredPosition());
    }
    if (eng::RectTransform* counter = currencyImage.Get()) {
        if (runner) runner->KillTarget(counter);
        counter->SetAnchoredPosition(Rest(counter) - eng::Vec2{200, 0});
    }
    if (eng::Button* add = addMoneyButton.Get()) {
        if (auto* g = add->GetComponent<eng::Graphic>()) {
            if (runner) runner->KillTarget(g);
            g->SetAlpha(0);
        }
        add->SetInteractable(false);
    }
    if (SelectScreenCocktails* list = cocktailsView.Get()) list->AnimationPrepare();
    SetGroup(groupStart.Get(), false);
    SetGroup(groupSelect.Get(), true);
    SelectScreenGo();
}

void StartScreenTweens::SelectScreenGo() {
    ++selectIntros_;
    // Back works from the first moment, so the page can be left in mid-intro; SelectScreenVanish
    // then kills what is left of the sequence.
    if (eng::Button* back = backButton.Get()) back->SetInteractable(true);
    eng::Sequence seq = eng::Sequence::Create(this);
    seq.SetId(eng::TweenId(kSelectIntro));
    if (eng::Graphic* coin = coinImage.Get()) seq.Insert(0, FadeTo(coin, 1, 0.2f).SetEase(eng::Ease::Linear));
    if (eng::RectTransform* counter = currencyImage.Get())
        seq.Insert(0.2f, MoveTo(counter, Rest(counter), 0.3f).SetEase(eng::Ease::OutQuad));
    eng::Ref<eng::RectTransform> glint = coinBlickImage, from = coinBlickStart, to = coinBlickEnd;
    // Starts a loop of 6.3 s: 0.3 s across, a jump back to the start, then 6 s of rest. The three
    // references are looked up only when the callback fires, and a missing one means no glint.
    seq.InsertCallback(0.3f, [glint, from, to] {
        eng::RectTransform* g = glint.Get();
        eng::RectTransform* a = from.Get();
        eng::RectTransform* b = to.Get();
        if (!g || !a || !b) return;
        const eng::Vec2 start = a->AnchoredPosition();
        eng::Sequence::Create(g)
            .Append(MoveTo(g, b->AnchoredPosition(), 0.3f).SetEase(eng::Ease::Linear))
            .AppendCallback([g, start] { g->SetAnchoredPosition(start); })
            .AppendInterval(6)
            .SetLoops(-1)
            .SetId(eng::TweenId(g));
    });
    eng::Ref<SelectScreenCocktails> list = cocktailsView;
    seq.InsertCallback(0.4f, [list] {
        if (SelectScreenCocktails* l = list.Get()) l->AnimationGo();
    });
    if (eng::Button* add = addMoneyButton.Get()) {
        eng::Ref<eng::Button> ref(add);
        // With a graphic, the button turns clickable when its fade ends at 0.75 s; without one
        // there is nothing to wait for and it does so at 0.5 s.
        if (auto* g = add->GetComponent<eng::Graphic>())
            seq.Insert(0.5f, FadeTo(g, 1, 0.25f).SetEase(eng::Ease::OutQuad).OnComplete([ref] {
                if (eng::Button* b = ref.Get()) b->SetInteractable(true);
            }));
        else
            seq.InsertCallback(0.5f, [ref] {
                if (eng::Button* b = ref.Get()) b->SetInteractable(true);
            });
    }
}

// The way back from the selection page, with both steps in one call instead of waiting for the
// next Update.
void StartScreenTweens::PrepareAndRunStartIntro() {
    // Set before the prepare step toggles it off: the intro runs here, once.
    readyToStartScreenGo = true;
    StartScreenPrepare();
    StartScreenGo();
}

void StartScreenTweens::SelectScreenVanish() {
    if (eng::Button* back = backButton.Get()) back->SetInteractable(false);
    if (SelectScreenCocktails* list = cocktailsView.Get()) list->AnimationVanish();
    eng::TweenRunner* runner = Runner();
    // Nothing of the selection page's intro may arrive once the page is going.
    if (runner) runner->Kill(eng::TweenId(kSelectIntro));
    eng::CanvasGroup* start = groupStart.Get();
    if (runner && start && runner->IsTweeningTarget(start)) {
        // Back before the start page had faded out: its fade stops short of preparing the
        // selection page, and the start page comes straight back.
        runner->KillTarget(start);
        PrepareAndRunStartIntro();
        return;
    }
    eng::CanvasGroup* g = groupSelect.Get();
    if (!g) {
        PrepareAndRunStartIntro();
        return;
    }
    g->blocksRaycasts = false;
    g->interactable = false;
    // Drops a fade left by an earlier call, so the start intro is not run once for each of them.
    if (runner) runner->KillTarget(g);
    eng::Ref<StartScreenTweens> self(this);
    eng::Tween::To(
        g, [g] { return g->Alpha(); }, [g](float a) { g->SetAlpha(a); }, 0.0f, 0.25f)
        .SetEase(eng::Ease::Linear)
        .OnComplete([self] {
            if (StartScreenTweens* t = self.Get()) t->PrepareAndRunStartIntro();
        });
}

// ---- the umbrella ----

void StartScreenTweens::HoldUmbrella() {
    eng::RectTransform* u = umbrella.Get();
    if (!readyToPunchUmbrella || !u) return;
    // The previous scale tween is ended first, so that press and release never pull the same node
    // two ways.
    if (eng::TweenRunner* r = Runner()) r->KillTarget(&u->node(), true);
    eng::Tween::Scale(&u->node(), eng::Vec2{0.75f, 0.85f}, 0.2f);
}

void StartScreenTweens::ReleaseUmbrella() {
    eng::RectTransform* u = umbrella.Get();
    // A release that comes after StartScreenPrepare has cleared the flag is ignored; that step has
    // already put the scale back to 1.
    if (!readyToPunchUmbrella || !u) return;
    if (eng::TweenRunner* r = Runner()) r->KillTarget(&u->node(), true);
    eng::Tween::Scale(&u->node(), 1.0f, 0.25f);
}
