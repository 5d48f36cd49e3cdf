/*
 * Starts the loads listed in the settings, polls their progress every frame and moves to the next
 * screen once all have reached LOADING_COMPLETE. Start gathers the operations once; the text and
 * the completion test both read that list.
 */
#include "game/screens/LoadingScreenManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

// If the mark is 0.9, loads at 0.9 and 0.45 give 1.35 / 1.8 = 0.75, shown as "75 %".
std::string LoadingScreenManager::ProgressText(const std::vector<float>& progress) {
    if (progress.empty()) return "100 %";
    double sum = 0;
    bool allHeld = true;
    for (float p : progress) {
        sum += p;
        allHeld = allHeld && p >= LOADING_COMPLETE;
    }
    double share = std::clamp(sum / (double(progress.size()) * LOADING_COMPLETE), 0.0, 1.0);
    // Progress values are floats: 0.45 / 0.9 must read 50, not 51.
    int percent = int(std::ceil(share * 100.0 - 1e-4));
    // Rounding up turns a share of 0.995 into 100, so the cap holds it at 99 until every load is
    // ready.
    if (!allHeld) percent = std::min(percent, 99);
    return fmt::format("{} %", std::clamp(percent, 0, 100));
}

void LoadingScreenManager::Start() {
    for (const LoadingSettings& s : settings) PrepareScreen(s.buildIndex, s.loadMode);
    operations.clear();
    for (auto& [index, op] : HashLoading()) operations.push_back(op);
    ShowProgress();
}

void LoadingScreenManager::Update() {
    ScreenManager::Update();
    ShowProgress();
    if (AllComplete()) {
        // Disabled before the move, so later frames do not ask for it again.
        SetEnabled(false);
        MoveToScreenNext(true);
    }
}

void LoadingScreenManager::ShowProgress() {
    std::vector<float> progress;
    progress.reserve(operations.size());
    std::string values;
    for (const auto& op : operations) {
        progress.push_back(op->Progress());
        if (!values.empty()) values += " | ";
        values += fmt::format("{:.2f}", op->Progress());
    }
    eng::Log::Info("LOADING: {}", values);
    if (eng::Text* t = indicator.Get()) t->SetText(ProgressText(progress));
}

bool LoadingScreenManager::AllComplete() const {
    // True for an empty list, so with nothing to load the first Update moves on.
    return std::all_of(operations.begin(), operations.end(),
                       [](const auto& op) { return op->Progress() >= LOADING_COMPLETE; });
}
