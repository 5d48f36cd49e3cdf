/*
 * Prepares the daily rows before the window appears and animates the focused one once it has
 * settled. DefineDay has to run before the window is shown, because it picks the focused row and
 * stores the predicate that StartShow and AfterShow both ask. StartShow sets the starting pose
 * (mark enlarged and transparent, cover opaque, yes button off), and AfterShow runs its tweens
 * from that pose. The hide steps switch the button off and then tell the listener.
 */
#include "game/progress/daily/PopupDailyReward.h"

#include "game/localization/LoomLocalizationManager.h"
#include "game/localization/LoomTextSource.h"

eng::Graphic* PopupDailyReward::DailyRewardItem::MarkGraphic() {
    if (!m_markGr.Get())
        if (eng::Node* mark = achievedMark.Get()) m_markGr = mark->GetComponent<eng::Graphic>();
    return m_markGr.Get();
}

void PopupDailyReward::DefineDay(int day, std::function<bool()> MustNotify) {
    currentDayItem = -1;
    // The first row with a matching day wins, so a duplicate day further down is not reached.
    for (size_t i = 0; i < dailyRewards.size(); ++i)
        if (dailyRewards[i].day == day) {
            currentDayItem = int(i);
            break;
        }
    if (currentDayItem < 0) {
        eng::Log::Info("All daily rewards are shown.");
        // With no rows at all this gives -1, which CurrentDayItem turns into null.
        currentDayItem = int(dailyRewards.size()) - 1;
    }
    MustNotifyThisDay = std::move(MustNotify);
}

PopupDailyReward::DailyRewardItem* PopupDailyReward::CurrentDayItem() {
    if (currentDayItem < 0 || currentDayItem >= int(dailyRewards.size())) return nullptr;
    return &dailyRewards[size_t(currentDayItem)];
}

void PopupDailyReward::SetYes(bool on) {
    if (eng::Button* yes = btnYes.Get()) yes->SetInteractable(on);
}

void PopupDailyReward::StartShow() {
    PopupYesNo::StartShow();
    LoomTools::LoomTextSource* source = localizationSource.Get();
    if (!source) source = LoomTools::LoomLocalizationManager::Instance();
    const std::string word = source ? source->GetLocalText(localeKeyDay) : std::string();
    DailyRewardItem* current = CurrentDayItem();
    // Without a focused row the limit is 0, so rows numbered from 1 up count as future and lose
    // their mark.
    const int focusDay = current ? current->day : 0;
    for (DailyRewardItem& row : dailyRewards) {
        const bool future = row.day > focusDay;
        if (eng::Text* t = row.dayText.Get()) {
            t->SetText(word + " " + std::to_string(row.day));
            if (source && t->Language().empty()) t->SetLanguage(source->language);
            t->SetColor(future ? futureDaysColor : pastDaysColor);
        }
        if (eng::Node* mark = row.achievedMark.Get()) mark->SetActive(!future);
        if (eng::CanvasGroup* g = row.itemGroup.Get()) g->SetAlpha(future ? 0.75f : 1.0f);
    }
    if (current && MustNotify()) {
        // An animation left from an earlier showing would go on writing scale and alpha, so it is
        // stopped before the starting pose is set.
        current->markSq.Kill();
        if (eng::Node* mark = current->achievedMark.Get()) {
            if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->KillTarget(mark);
            mark->SetLocalScale({3, 3});
        }
        if (eng::Graphic* g = current->MarkGraphic()) g->SetAlpha(0);
    }
    if (eng::Graphic* cover = hidePanel.Get()) {
        if (eng::TweenRunner* r = eng::TweenRunner::Current()) r->KillTarget(cover);
        cover->SetAlpha(1);
    }
    SetYes(false);
}

void PopupDailyReward::AfterShow() {
    PopupYesNo::AfterShow();
    // Asked once here, so the button and the animation act on the same answer.
    const bool waiting = MustNotify();
    SetYes(waiting);
    DailyRewardItem* current = CurrentDayItem();
    if (waiting && current) {
        eng::Node* mark = current->achievedMark.Get();
        eng::Graphic* g = current->MarkGraphic();
        if (mark) {
            eng::Sequence seq = eng::Sequence::Create(this);
            // Scale and alpha both start at 0.5 s and last 0.5 s, so the mark lands at its normal
            // size and full opacity 1 s after the sequence starts.
            seq.Insert(0.5f, eng::Tween::Scale(mark, 1.0f, 0.5f).SetEase(eng::Ease::OutElastic));
            if (g)
                seq.Insert(0.5f, eng::Tween::To(
                                     g, [g] { return g->GetColor().a; }, [g](float a) { g->SetAlpha(a); },
                                     1.0f, 0.5f)
                                     .SetEase(eng::Ease::OutExpo));
            current->markSq = seq;
        }
    }
    if (eng::Graphic* cover = hidePanel.Get())
        eng::Tween::To(
            cover, [cover] { return cover->GetColor().a; }, [cover](float a) { cover->SetAlpha(a); }, 0.0f,
            0.5f);
}

void PopupDailyReward::StartHide() {
    PopupYesNo::StartHide();
    SetYes(false);
}

void PopupDailyReward::AfterHide() {
    PopupYesNo::AfterHide();
    if (OnHideRewardPopup) OnHideRewardPopup();
}
