/*
 * Draws the open quests as rows, builds their descriptions from localized pieces and swaps a paid
 * quest for its successor with an animation. Progress raised by the quest manager leads to
 * RefreshSingleQuestViews, which fills rows in slot order and then either pays finished quests
 * (panel open) or sets the badge (panel closed). CheckFinishedAndNewQuests does the paying and
 * starts a switch on each affected row; the switch calls the refresh again while the row is
 * hidden. Rows need their owner from Awake before they can animate.
 */
#include "game/progress/view/QuestView.h"

#include <algorithm>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/content/BalanceData.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/PopupView.h"

namespace {

using Provider = QuestView::QuestDescriptionProvider;
using Parts = Provider::Parts;

LoomTools::LoomTextSource* SourceOr(LoomTools::LoomTextSource* source) {
    // The result can still be null when no localization manager exists, so callers check it.
    return source ? source : LoomTools::LoomLocalizationManager::Instance();
}

int CoinsForRewardedVideo() {
    const BalanceData* balance = BalanceData::Instance();
    return balance ? balance->coinsForRewardedVideo : 0;
}

// Copies what a row shows (active flags, texts, colours) from one tree into another of the same
// shape, node by node in child order.
bool CopyState(const eng::Node& from, eng::Node& to) {
    // A node whose child count differs is left untouched together with its subtree, while its
    // siblings are still copied.
    if (from.ChildCount() != to.ChildCount()) return false;
    to.SetActive(from.ActiveSelf());
    auto fromTexts = from.GetComponents<eng::Text>();
    auto toTexts = to.GetComponents<eng::Text>();
    // The shorter list sets the limit, so an unequal number of components is tolerated and does
    // not change the returned result.
    for (size_t i = 0; i < std::min(fromTexts.size(), toTexts.size()); ++i) {
        toTexts[i]->SetText(fromTexts[i]->GetText());
        toTexts[i]->SetLanguage(fromTexts[i]->Language());
    }
    auto fromGraphics = from.GetComponents<eng::Graphic>();
    auto toGraphics = to.GetComponents<eng::Graphic>();
    for (size_t i = 0; i < std::min(fromGraphics.size(), toGraphics.size()); ++i)
        toGraphics[i]->SetColor(fromGraphics[i]->GetColor());
    bool same = true;
    // The recursive call stands before "&& same" on purpose: the other way round, the first
    // mismatch would short-circuit the copying of the remaining children.
    for (size_t i = 0; i < from.ChildCount(); ++i) same = CopyState(*from.Child(i), *to.Child(i)) && same;
    return same;
}

void CopyRect(eng::Node& from, eng::Node& to) {
    eng::RectTransform* a = from.GetComponent<eng::RectTransform>();
    eng::RectTransform* b = to.GetComponent<eng::RectTransform>();
    // Without a rectangle on both nodes only the position is carried over; the scale stays as it
    // was.
    if (!a || !b) {
        to.SetLocalPosition(from.LocalPosition());
        return;
    }
    b->SetAnchors(a->AnchorMin(), a->AnchorMax());
    b->SetPivot(a->Pivot());
    b->SetSizeDelta(a->SizeDelta());
    b->SetAnchoredPosition(a->AnchoredPosition());
    to.SetLocalScale(from.LocalScale());
}

// Every graphic under a node, inactive ones included.
std::vector<eng::Ref<eng::Graphic>> GraphicsOf(eng::Node& root) {
    std::vector<eng::Ref<eng::Graphic>> out;
    for (eng::Graphic* g : root.GetComponentsInChildren<eng::Graphic>(true)) out.emplace_back(g);
    return out;
}

eng::Tween FadeTo(eng::Component* owner, const eng::Ref<eng::Graphic>& graphic, float alpha, float duration) {
    // The starting alpha is read when the tween is built, not when it begins to play. The setter
    // asks the reference on each step because the graphic may be destroyed in the meantime.
    return eng::Tween::FromTo(owner, graphic.Get() ? graphic.Get()->GetColor().a : alpha, alpha, duration,
                              [graphic](float a) {
                                  if (eng::Graphic* g = graphic.Get()) g->SetAlpha(a);
                              });
}

}  // namespace

// ---- the descriptions ----

std::string_view Provider::code(Parts part) {
    static constexpr std::array<std::string_view, PARTS_COUNT> kCodes = {
        "%", "N", "ADS_N", "COCKTAILS", "FRUITS", "ICE", "STRAWS", "GLASSES", "STICKERS", "G", "GAMES"};
    // The table is indexed by the numeric value of the part, so its entries must keep the order of
    // the enum.
    auto i = size_t(part);
    return i < kCodes.size() ? kCodes[i] : std::string_view();
}

const std::string& Provider::defaultPatterns(QuestType type) {
    static const std::map<QuestType, std::string> kPatterns = [] {
        auto join = [](std::initializer_list<std::string_view> pieces) {
            std::string out;
            for (std::string_view p : pieces) {
                // The separator goes only between pieces, giving for example quest_add%N%FRUITS,
                // which Format later cuts at the same separator.
                if (!out.empty()) out += code(Parts::Separator);
                out += p;
            }
            return out;
        };
        return std::map<QuestType, std::string>{
            {QuestType::None, ""},
            {QuestType::Fill, join({"quest_fill", code(Parts::Amount), code(Parts::Cocktails)})},
            {QuestType::Drink, join({"quest_drink", code(Parts::Amount), code(Parts::Cocktails)})},
            {QuestType::AddFruits, join({"quest_add", code(Parts::Amount), code(Parts::Fruits)})},
            {QuestType::AddIceCubes, join({"quest_add", code(Parts::Amount), code(Parts::Ice)})},
            {QuestType::BuyFruit, join({"quest_buy", code(Parts::Fruits)})},
            {QuestType::BuyStraw, join({"quest_buy", code(Parts::Straws)})},
            {QuestType::BuyGlass, join({"quest_buy", code(Parts::Glasses)})},
            {QuestType::BuySticker, join({"quest_buy", code(Parts::Stickers)})},
            {QuestType::VideoAds, join({"quest_video", code(Parts::AdsReward), code(Parts::Money)})},
            {QuestType::Mix, join({"quest_blend", code(Parts::Amount), code(Parts::Cocktails)})},
            {QuestType::Shake, join({"quest_shake", code(Parts::Amount), code(Parts::Cocktails)})},
            {QuestType::Minigames, join({"quest_win", code(Parts::Amount), code(Parts::Games)})},
        };
    }();
    static const std::string kEmpty;
    auto it = kPatterns.find(type);
    // A type missing from the table yields the empty pattern; the static string keeps the returned
    // reference valid.
    return it == kPatterns.end() ? kEmpty : it->second;
}

std::string_view Provider::PluralEnding(int n) {
    // In 64 bits, so the magnitude of the lowest int is no overflow.
    int64_t magnitude = n < 0 ? -int64_t(n) : int64_t(n);
    int64_t lastTwo = magnitude % 100;
    int64_t last = magnitude % 10;
    // The teens are tested first because their last digit would mislead: 12 and 112 give
    // "_regular", while 22 gives "_234" and 21 gives "_1". 0 and 5 fall through to "_regular".
    if (lastTwo >= 10 && lastTwo <= 19) return "_regular";
    if (last == 1) return "_1";
    if (last >= 2 && last <= 4) return "_234";
    return "_regular";
}

std::string Provider::Get(const QuestInfo& quest, LoomTools::LoomTextSource* source) {
    return Format(quest, defaultPatterns(quest.type), source);
}

// Cuts the pattern at the separators, turns each piece into text and joins the results with
// spaces. For quest_add%N%FRUITS and a requirement of 3 the pieces become the text of quest_add,
// the number 3 and the text of fruits_234.
std::string Provider::Format(const QuestInfo& quest, const std::string& pattern,
                             LoomTools::LoomTextSource* source) {
    LoomTools::LoomTextSource* texts = SourceOr(source);
    // With no text source the looked-up words are empty, but numbers are still printed.
    auto text = [texts](const std::string& key) { return texts ? texts->GetLocalText(key) : std::string(); };
    auto lower = [](std::string_view token) {
        std::string out(token);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    };
    // These tokens are nouns that need a plural form; a token left out of this list would be
    // looked up as a plain key without an ending.
    static constexpr std::array kWords = {Parts::Cocktails, Parts::Fruits,   Parts::Ice,  Parts::Straws,
                                          Parts::Glasses,   Parts::Stickers, Parts::Games};
    std::string out;
    std::string_view separator = code(Parts::Separator);
    for (size_t start = 0;;) {
        size_t at = pattern.find(separator, start);
        std::string piece = pattern.substr(start, at == std::string::npos ? std::string::npos : at - start);
        std::string shown;
        if (piece == code(Parts::Amount)) {
            shown = std::to_string(quest.requirement);
        } else if (piece == code(Parts::AdsReward)) {
            shown = std::to_string(CoinsForRewardedVideo());
        } else if (piece == code(Parts::Money)) {
            // The ending must agree with the number printed beside it, which for a video quest is
            // the coins paid and not the count of videos required.
            int n = quest.type == QuestType::VideoAds ? CoinsForRewardedVideo() : quest.requirement;
            shown = text("coins" + std::string(PluralEnding(n)));
        } else if (std::any_of(kWords.begin(), kWords.end(),
                               [&piece](Parts p) { return piece == code(p); })) {
            // The ending follows the requirement even where the pattern prints no number, as in
            // the purchase quests.
            shown = text(lower(piece) + std::string(PluralEnding(quest.requirement)));
        } else {
            shown = text(piece);
        }
        // start is 0 only for the first piece, so the result has no leading space.
        if (start > 0) out += ' ';
        out += shown;
        if (at == std::string::npos) break;
        start = at + separator.size();
    }
    return out;
}

// ---- a row ----

void QuestView::SingleQuestView::SetIsPermanentlyHidden(bool value) {
    m_isPermanentlyHidden = value;
    if (eng::Node* p = parent.Get()) p->SetActive(!value);
}

// Writes the quest into whichever labels the scene has set and hands back through isDone whether
// it is finished, which the caller counts.
void QuestView::SingleQuestView::Show(const QuestInfo& quest, bool& isDone) {
    LoomTools::LoomTextSource* texts = LoomTools::LoomLocalizationManager::Instance();
    auto write = [texts](const eng::Ref<eng::Text>& ref, std::string value) {
        eng::Text* label = ref.Get();
        if (!label) return;
        label->SetText(std::move(value));
        // Only a label without a language takes the current one, so a language already set is
        // kept.
        if (texts && label->Language().empty()) label->SetLanguage(texts->language);
    };
    write(descriptionText, QuestDescriptionProvider::Get(quest));
    write(progressText, std::to_string(quest.progress) + " / " + std::to_string(quest.requirement));
    write(rewardText, std::to_string(QuestBook::RewardOf(quest)));
    // progressLayout: the canvas lays rectangles out again before it draws, so the row has
    // nothing more to rebuild here.
    isDone = quest.IsDone();
    if (eng::Node* check = isDoneCheckmark.Get()) check->SetActive(isDone);
}

std::string QuestView::SingleQuestView::PoorText(std::string text) {
    // From the end: the last "<" that a ">" follows opens the innermost-last tag; a "<" with no
    // ">" after it is text and is stepped over, so a broken tag can never keep the loop going.
    size_t searchFrom = std::string::npos;
    while (!text.empty()) {
        // Traced on "<b>Hi</b>": the closing tag goes first, leaving "<b>Hi", then the opening
        // one, leaving "Hi". In "a < b" the sign has no partner, the search moves left of it,
        // finds nothing and the text stays whole.
        size_t open = text.rfind('<', searchFrom);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open);
        if (close != std::string::npos) {
            text.erase(open, close - open + 1);
            // The search restarts from the end because an erasure can join the characters around
            // it into a new tag: "<<b>i>" becomes "<i>", which must go too.
            searchFrom = std::string::npos;
        } else if (open == 0) {
            // Stepping left from 0 would wrap round to npos and find the same sign again without
            // end.
            break;
        } else {
            searchFrom = open - 1;
        }
    }
    return text;
}

void QuestView::SingleQuestView::PoorText(eng::Text* label) {
    if (label) label->SetText(PoorText(label->GetText()));
}

void QuestView::SingleQuestView::ComeBack(eng::Node* row) const {
    if (!row) return;
    // The refresh during the switch may have found no quest for this row; the flag keeps it hidden
    // then.
    row->SetActive(!m_isPermanentlyHidden);
    // A window opened again while the row was away grew its other rows and left this one at
    // nothing (hidden rows do not grow).
    if (row->LocalScale().x == 0 || row->LocalScale().y == 0) row->SetLocalScale({1, 1});
}

// Starts the switch at once, or after SWITCH_BUSY_WAIT when one is still running. The callbacks
// hold this row by address, so the list of rows must not be resized while a switch is pending.
void QuestView::SingleQuestView::SwitchToNextQuest(std::function<void()> OnReadyToRefresh) {
    eng::Component* o = owner.Get();
    if (!o) {
        // Nothing to animate with: the row is redrawn at once.
        if (OnReadyToRefresh) OnReadyToRefresh();
        return;
    }
    if (switchSq.IsActive()) {
        eng::Tween::DelayedCall(o, SWITCH_BUSY_WAIT, [this, OnReadyToRefresh = std::move(OnReadyToRefresh)] {
            PerformSwitch(OnReadyToRefresh);
        });
        return;
    }
    PerformSwitch(OnReadyToRefresh);
}

void QuestView::SingleQuestView::PerformSwitch(const std::function<void()>& OnReadyToRefresh) {
    eng::Component* o = owner.Get();
    eng::Node* row = parent.Get();
    eng::Node* under = row ? row->Parent() : nullptr;
    // The new quest must be drawn even when the row cannot be animated, so the callback still
    // runs.
    if (!o || !under) {
        if (OnReadyToRefresh) OnReadyToRefresh();
        return;
    }
    // This has to come before the alphas are read below: the old sequence's kill handler restores
    // them, and half-faded values would otherwise be recorded as the row's full ones.
    if (switchSq.IsActive()) switchSq.Kill(true);  // a switch still running after the wait ends now

    // 1. The snapshot: a row of the same look with this one's state, right after it.
    eng::Node* snapshot = makeSnapshot ? makeSnapshot(under) : nullptr;
    if (snapshot) {
        if (!CopyState(*row, *snapshot))
            eng::Log::Warning("QUESTS: the snapshot of a quest row has another shape");
        CopyRect(*row, *snapshot);
        // CopyState also copied the row's own active flag, which may be off, so the snapshot is
        // switched on explicitly.
        snapshot->SetActive(true);
        snapshot->SetSiblingIndex(row->SiblingIndex() + 1);
        for (eng::Text* label : snapshot->GetComponentsInChildren<eng::Text>(true)) PoorText(label);
    }
    // Hidden only after the copy, and kept hidden through the redraw, so the player sees the old
    // quest leave on the snapshot and not the text change.
    row->SetActive(false);

    // 2. The hidden row is redrawn with its new quest.
    eng::Sequence seq = eng::Sequence::Create(o);
    seq.AppendInterval(SWITCH_REFRESH_DELAY);
    seq.AppendCallback([OnReadyToRefresh] {
        if (OnReadyToRefresh) OnReadyToRefresh();
    });

    // 3. The snapshot fades and slides out to the left.
    eng::Ref<eng::Node> snapRef(snapshot);
    // With D for the refresh delay and F for the fade time, the snapshot leaves from D to D + F
    // and the row returns from D + F to D + 2F. Without a snapshot the times stay the same and the
    // place is merely empty.
    float outStart = SWITCH_REFRESH_DELAY;
    if (snapshot) {
        eng::Vec3 from = snapshot->LocalPosition();
        seq.Insert(outStart,
                   eng::Tween::FromTo(o, 0.0f, -SWITCH_SLIDE, SWITCH_FADE_TIME, [snapRef, from](float dx) {
                       if (eng::Node* n = snapRef.Get()) n->SetLocalPosition({from.x + dx, from.y, from.z});
                   }));
        for (const eng::Ref<eng::Graphic>& g : GraphicsOf(*snapshot))
            seq.Insert(outStart, FadeTo(o, g, 0.0f, SWITCH_FADE_TIME));
    }

    // 4. The row comes back, fading in from transparent.
    float inStart = outStart + SWITCH_FADE_TIME;
    // Inactive graphics are included because the refresh may switch some on before the row
    // returns, such as the checkmark. Each alpha is kept at the same index as its graphic, for the
    // fade and for the kill handler.
    std::vector<eng::Ref<eng::Graphic>> rowGraphics = GraphicsOf(*row);
    std::vector<float> alphas;
    for (const eng::Ref<eng::Graphic>& g : rowGraphics) {
        alphas.push_back(g.Get()->GetColor().a);
        // Cleared now so the row does not flash at full strength when it is activated.
        g.Get()->SetAlpha(0);
    }
    eng::Ref<eng::Node> rowRef(row);
    seq.InsertCallback(inStart, [this, snapRef, rowRef] {
        // The snapshot is only hidden here; the kill handler destroys it, which also covers a
        // switch stopped before this moment.
        if (eng::Node* n = snapRef.Get()) n->SetActive(false);
        ComeBack(rowRef.Get());
    });
    for (size_t i = 0; i < rowGraphics.size(); ++i) {
        eng::Ref<eng::Graphic> g = rowGraphics[i];
        seq.Insert(inStart, eng::Tween::FromTo(o, 0.0f, alphas[i], SWITCH_FADE_TIME, [g](float a) {
                       if (eng::Graphic* graphic = g.Get()) graphic->SetAlpha(a);
                   }));
    }

    // 5. Done or stopped: the row stands as it should, the snapshot is gone.
    seq.OnKill([this, snapRef, rowRef, rowGraphics, alphas] {
        // After a normal end this changes nothing visible; after an early stop it brings back
        // graphics caught at zero or halfway.
        for (size_t i = 0; i < rowGraphics.size(); ++i)
            if (eng::Graphic* g = rowGraphics[i].Get()) g->SetAlpha(alphas[i]);
        ComeBack(rowRef.Get());
        if (eng::Node* n = snapRef.Get())
            if (eng::Engine* e = eng::Engine::Current()) e->Destroy(n);
        // Emptying the handle lets the next SwitchToNextQuest see the row as free.
        switchSq = eng::Sequence();
    });
    switchSq = seq;
}

// ---- the view ----

QuestView* QuestView::Instance() {
    static eng::InstanceLookup<QuestView> lookup;
    return lookup.Get();
}

void QuestView::Awake() {
    // A row without an owner redraws at once instead of animating.
    for (SingleQuestView& row : singleViews) row.owner = this;
}

void QuestView::Start() {
    if (QuestManager* quests = QuestManager::Instance()) {
        progressLink_ = quests->OnQuestProgress.Connect([this] { RefreshSingleQuestViews(); });
    } else {
        eng::Log::Error("QUESTS: the quest view found no quest manager");
    }
    // The signal covers only later progress, so the state loaded before the view started is drawn
    // here.
    RefreshSingleQuestViews();
    // The refresh leaves the badge alone when nothing is finished, so the current count is applied
    // to the scene once in any case.
    SetNotifications(m_notifications);
}

void QuestView::SetNotifications(int value) {
    m_notifications = value;
    if (eng::Node* badge = notificationGroup.Get()) badge->SetActive(value > 0);
    if (eng::Text* label = notificationText.Get()) label->SetText(std::to_string(value));
}

bool QuestView::IsPanelOpen() const {
    PopupScroll* popup = questsPopup.Get();
    return popup && popup->IsActive();
}

// Fills the rows from the top with the quests that have a type. Slots holding Fill, None and Mix
// use rows 0 and 1, and row 2 is hidden.
void QuestView::RefreshSingleQuestViews() {
    QuestManager* quests = QuestManager::Instance();
    if (!quests) return;
    // Slots and rows must match in number, empty slots included; this is what keeps the index
    // below within the rows.
    if (quests->currentQuests.size() != singleViews.size()) {
        eng::Log::Error("SingleViews[] !~ ModelQuests[] : {} != {}", singleViews.size(),
                        quests->currentQuests.size());
        return;
    }
    size_t shown = 0;
    int done = 0;
    for (const QuestInfo& quest : quests->currentQuests) {
        if (quest.type == QuestType::None) continue;
        bool isDone = false;
        singleViews[shown++].Show(quest, isDone);
        if (isDone) ++done;
    }
    for (size_t i = shown; i < singleViews.size(); ++i) singleViews[i].SetIsPermanentlyHidden(true);
    if (eng::Node* none = noMoreQuests.Get()) none->SetActive(shown == 0);
    // Returning here keeps a badge count raised by NewQuestEmerged from being overwritten with 0.
    if (done == 0) return;
    // An open panel pays finished quests straight away. With the panel closed the badge is set to
    // their number, not increased by it, so repeated refreshes do not inflate it.
    if (IsPanelOpen())
        CheckFinishedAndNewQuests();
    else
        SetNotifications(done);
}

void QuestView::NewQuestEmerged() {
    // While the panel is open the player can see the rows, so nothing is added to the badge.
    if (!IsPanelOpen()) SetNotifications(m_notifications + 1);
}

void QuestView::ShowQuestPanel() {
    if (PopupScroll* popup = questsPopup.Get()) popup->Show();
    RefreshSingleQuestViews();
    // Cleared after the refresh, because the refresh may itself set the badge.
    SetNotifications(0);
    // Payment hangs on the popup's hook, so the rows are switched once the opening animation is
    // over.
    if (PopupScroll* popup = questsPopup.Get())
        popup->AfterShowAnimations = [this] { CheckFinishedAndNewQuests(); };
}

void QuestView::HideQuestPanel() {
    if (PopupScroll* popup = questsPopup.Get()) popup->Hide();
}

// Pays the finished quests, then animates the rows whose slots CompleteQuests reported as
// refilled.
void QuestView::CheckFinishedAndNewQuests() {
    QuestManager* quests = QuestManager::Instance();
    if (!quests) return;
    // Rows show the quests that have a type, in slot order, so a slot's row is the number of such
    // quests before it; taken before the refill, it is the row that showed the paid quest.
    std::vector<int> rowOfSlot;
    int row = 0;
    // An empty slot gets -1 and does not advance the row: Fill, None, Mix gives 0, -1, 1.
    for (const QuestInfo& quest : quests->currentQuests)
        rowOfSlot.push_back(quest.type == QuestType::None ? -1 : row++);
    std::vector<int> newQuestIndices;
    quests->CompleteQuests(newQuestIndices);
    for (int slot : newQuestIndices) {
        int r = slot >= 0 && size_t(slot) < rowOfSlot.size() ? rowOfSlot[size_t(slot)] : -1;
        // A slot that was empty before has no old row to slide away, so no switch is started for
        // it.
        if (r < 0 || size_t(r) >= singleViews.size()) continue;
        // Each switch redraws the whole list and not just its own row, since the refill can change
        // which row a quest belongs to.
        singleViews[size_t(r)].SwitchToNextQuest([this] { RefreshSingleQuestViews(); });
    }
}
