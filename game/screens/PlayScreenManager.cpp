/*
 * Plays the play screen's music and leads the player back out of the screen. Start joins the
 * escape stack and starts the loop; the back key and the back button both end in ToStart, which
 * leaves that stack and starts the move.
 */
#include "game/screens/PlayScreenManager.h"

#include "game/analytics/AnalyticsManager.h"
#include "game/audio/AudioComponent.h"
#include "game/audio/AudioManager.h"
#include "game/content/GlassData.h"
#include "game/content/StickerData.h"
#include "game/screens/RateApp.h"

void PlayScreenManager::Start() {
    Escape::Connect(this);
    PlayMainLoop();
}

void PlayScreenManager::PlayMainLoop() {
    AudioComponent* music = mainLoop.Get();
    // With no loop assigned the method stops here, so music already playing goes on.
    if (!music) return;
    if (AudioManager* audio = AudioManager::Instance()) audio->StopAllMusic(music->AllClips());
    music->volume = generalVolume;
    music->Execute();
}

void PlayScreenManager::MinigameExited() {
    PlayMainLoop();
    if (RateApp* rate = RateApp::Instance()) rate->ShowPopup();
}

void PlayScreenManager::ClickBackFromPlay() {
    AnalyticsManager::Send(AnalyticsManager::Event::ClickBackFromPlay);
    ToStart();
}

void PlayScreenManager::OnEscape() {
    ToStart();
}

void PlayScreenManager::ToStart() {
    Escape::Disconnect(this);
    MoveToScreenPrevious(true);
    // The pictures go once nothing shows them any more.
    OnFadeScreen.Connect(this, [] {
        // Both stores are looked up when the fade signal arrives, so either may be missing by
        // then.
        if (GlassData* glasses = GlassData::Instance()) glasses->FreeResources();
        if (StickerData* stickers = StickerData::Instance()) stickers->FreeResources();
    });
}
