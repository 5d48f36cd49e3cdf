// The script's tap and wait: input aimed at a UI element by its node's name, so a replay keeps
// working when the layout moves things about.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <istream>

#include "engine/app/Script.h"
#include "engine/core/Log.h"

namespace eng {

bool Script::ParseTarget(const std::string& verb, std::istream& in, ScriptEvent& e) {
    e.kind = verb == "tap" ? ScriptEvent::Kind::Tap : ScriptEvent::Kind::Wait;
    if (!(in >> e.target)) return false;
    // A name may hold blanks: the rest of the line, trimmed.
    std::string rest;
    std::getline(in, rest);
    rest.erase(0, rest.find_first_not_of(" \t"));
    rest.erase(rest.find_last_not_of(" \t\r") + 1);
    if (!rest.empty()) e.target += " " + rest;
    return true;
}

bool Script::ReachTarget(const ScriptEvent& e, double time, int w, int h) {
    std::optional<Vec2> at = findTarget ? findTarget(e.target) : std::nullopt;
    if (!at) {
        const double now =
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        if (waitingSince_ < 0) {
            waitingSince_ = time;
            waitingSinceReal_ = now;
        }
        held_ = time - e.time;  // the script's clock stands still at this line
        // Both clocks must have run out: a fixed-step run races through game time while the
        // workers still load a screen, and a slow machine takes long over few frames.
        if (time - waitingSince_ > TARGET_TIMEOUT && now - waitingSinceReal_ > TARGET_TIMEOUT) {
            error_ = "script line " + std::to_string(e.line) + ": \"" + e.target +
                     "\" was not shown and touchable within " + std::to_string(int(TARGET_TIMEOUT)) + " s";
            Log::Error("APP: {}", error_);
            next_ = events_.size();  // nothing more is replayed
        }
        return false;
    }
    // The clock stood at this line until now: what follows is timed from the moment it was found.
    if (waitingSince_ >= 0) held_ = time - e.time;
    waitingSince_ = -1;
    if (e.kind == ScriptEvent::Kind::Wait) {
        // Where it is, for whoever drives the program from outside (a browser's touches).
        Log::Info("APP: script line {}: \"{}\" is shown at {:.4f}, {:.4f}", e.line, e.target, at->x, at->y);
        return true;
    }
    const int px = int(std::lround(std::clamp(at->x, 0.0f, 1.0f) * float(w - 1)));
    const int py = int(std::lround(std::clamp(at->y, 0.0f, 1.0f) * float(h - 1)));
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event ev{};
        ev.type = type;
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = px;
        ev.button.y = py;
        ev.button.clicks = 1;
        ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&ev);
    }
    return true;
}

}  // namespace eng

#include "engine/app/ScriptTargets.h"
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace eng {

std::optional<Vec2> FindTouchableElement(Engine& engine, const std::string& name) {
    EventSystem* events = EventSystem::Current();
    Renderer* renderer = engine.FindSystem<Renderer>();
    if (!events || !renderer || renderer->DrawableWidth() <= 0 || renderer->DrawableHeight() <= 0)
        return std::nullopt;
    for (RectTransform* rt : engine.FindObjectsOfType<RectTransform>()) {
        Node& node = rt->node();
        if (node.Name() != name) continue;
        Canvas* canvas = node.GetComponentInParent<Canvas>();
        if (!canvas || !canvas->IsActiveAndEnabled()) continue;
        canvas->UpdateLayout();
        auto c = rt->GetWorldCorners();
        Vec2 centre{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
        Graphic* top = events->RaycastTop(centre);
        if (!top) continue;
        Node& hit = top->node();
        if (&hit != &node && !hit.IsChildOf(&node)) continue;  // something lies over it
        if (auto* sel = node.GetComponentInParent<Selectable>(); sel && !sel->IsInteractable()) continue;
        if (auto* sel = hit.GetComponentInParent<Selectable>(); sel && !sel->IsInteractable()) continue;
        Rect area = renderer->GameArea();
        float x = (centre.x + area.x) / float(renderer->DrawableWidth());
        float y = 1.0f - (centre.y + area.y) / float(renderer->DrawableHeight());
        return Vec2{x, y};
    }
    return std::nullopt;
}

}  // namespace eng
