/*
 * Reads a text script into a list of events sorted by time, then feeds those that are due into
 * SDL's queue, where they travel the same way as real input. Load reads the file and hands its
 * text to Parse, which fails as a whole at the first bad line. PushDue is then called with the
 * running game time and moves the cursor next_ through the list. Taps and waits go through
 * ReachTarget, which needs findTarget to be set and can hold the script's clock: held_ is the time
 * lost so far, and it delays all later events.
 */
#include "engine/app/Script.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/Accelerometer.h"

namespace eng {

Uint32 Script::AccelEventType() {
    // The static registers both types once, on the first call, as one block of two neighbouring
    // numbers. The shake type is derived from the first, so it is right whichever function is
    // called first.
    static Uint32 type = SDL_RegisterEvents(2);
    return type;
}
Uint32 Script::ShakeEventType() {
    return AccelEventType() + 1;
}

Result<Script> Script::Load(const std::string& path) {
    // A folder opens as a stream on Linux and reads as nothing: it would pass as an empty script.
    std::error_code ec;
    // With the error code this overload does not throw. A path that does not exist gives false and
    // fails at the open below instead.
    if (std::filesystem::is_directory(path, ec))
        return Result<Script>::Fail("cannot read script " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<Script>::Fail("cannot read script " + path);
    std::stringstream ss;
    // An empty file sets the fail bit on ss, not on in, so it loads as a script without events
    // that is finished at once.
    ss << in.rdbuf();
    if (in.bad()) return Result<Script>::Fail("cannot read script " + path + ": read error");
    return Parse(ss.str());
}

Result<Script> Script::Parse(const std::string& text) {
    Script s;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    using K = ScriptEvent::Kind;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in a message matches the one in a
        // text editor. The event keeps it, because sorting loses the file's order.
        ++lineNo;
        // A comment starts at a '#' outside double quotes (a quoted key name may hold one).
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // Within quotes a backslash covers the next character, the same rule std::quoted
            // applies below, so \" does not end the name. With it, key "#" keeps its hash.
            if (line[i] == '\\' && quoted) {
                ++i;
            } else if (line[i] == '"') {
                quoted = !quoted;
            } else if (line[i] == '#' && !quoted) {
                line.resize(i);
                break;
            }
        }
        std::istringstream ls(line);
        ScriptEvent e;
        e.line = lineNo;
        std::string verb;
        if (!(ls >> e.time)) {
            // Lines that are blank, or were only a comment, are skipped. The \r is in the set
            // because files with Windows line ends keep it after getline.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            return Result<Script>::Fail("script line " + std::to_string(lineNo) + ": expected a time");
        }
        if (!(ls >> verb) || e.time < 0)
            return Result<Script>::Fail("script line " + std::to_string(lineNo) + ": expected an event");
        // The range is not checked here; PushDue clamps the fractions to 0..1.
        auto readXY = [&]() { return bool(ls >> e.value.x >> e.value.y); };
        // Stays true for shake and quit, which take no arguments; a word after them is caught by
        // the check for leftovers. Tap and wait take the rest of the line as the name, so blanks
        // there need no quotes.
        bool ok = true;
        if (verb == "down")
            e.kind = K::Down, ok = readXY();
        else if (verb == "move")
            e.kind = K::Move, ok = readXY();
        else if (verb == "up")
            e.kind = K::Up, ok = readXY();
        else if (verb == "rdown")
            e.kind = K::RightDown, ok = readXY();
        else if (verb == "rmove")
            e.kind = K::RightMove, ok = readXY();
        else if (verb == "rup")
            e.kind = K::RightUp, ok = readXY();
        else if (verb == "accel") {
            e.kind = K::Accel;
            ok = bool(ls >> e.value.x >> e.value.y >> e.value.z);
            // Clamping while loading gives one warning with the line number instead of one during
            // the replay. If the read failed, the result is not used.
            Vec3 clamped = Accelerometer::ClampReading(e.value);
            if (ok && (clamped.x != e.value.x || clamped.y != e.value.y || clamped.z != e.value.z)) {
                Log::Warning("APP: script line {}: an accelerometer sample beyond +-{} g is clamped.", lineNo,
                             Accelerometer::kMaxG);
                e.value = clamped;
            }
        } else if (verb == "shake")
            e.kind = K::Shake;
        else if (verb == "quit")
            e.kind = K::Quit;
        else if (verb == "tap" || verb == "wait")
            ok = ParseTarget(verb, ls, e);
        else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            e.kind = verb == "key" ? K::Key : verb == "keydown" ? K::KeyDown : K::KeyUp;
            // Names with a blank ("Left Shift", "Keypad Enter") are written in double quotes.
            std::string name;
            // std::quoted also reads a plain word, so key Space and key "Space" mean the same.
            ok = bool(ls >> std::quoted(name));
            if (ok) {
                // The name is looked up now, so a misspelt key fails the load rather than the
                // middle of a replay.
                e.key = SDL_GetKeyFromName(name.c_str());
                ok = e.key != SDLK_UNKNOWN;
            }
        } else {
            return Result<Script>::Fail("script line " + std::to_string(lineNo) + ": unknown event " + verb);
        }
        if (!ok)
            return Result<Script>::Fail("script line " + std::to_string(lineNo) + ": bad arguments for " +
                                        verb);
        // Words left over are a mistake, most often a key name with a blank that was not quoted.
        if (std::string rest; ls >> rest) {
            std::string why = "script line " + std::to_string(lineNo);
            why += ": unexpected \"";
            why += rest;
            why += "\" after ";
            why += verb;
            why += " (a name with a blank goes in double quotes)";
            return Result<Script>::Fail(why);
        }
        s.events_.push_back(e);
    }
    // PushDue stops at the first event not yet due and EndTime reads the last one, so both need
    // this order. The sort is stable so that a down and an up at the same time keep their order in
    // the file.
    std::stable_sort(s.events_.begin(), s.events_.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
    return s;
}

void Script::PushDue(double time, int w, int h) {
    using K = ScriptEvent::Kind;
    // Held time pushes events back: a wait at 2 that ends at 5 leaves held_ at 3, so an event at
    // 2.5 is due at 5.5. It is read afresh in each round because ReachTarget may change it. The
    // small margin absorbs rounding: ten steps of 0.1 add up to just under 1.0, and an event at
    // 1.0 must still fire.
    while (next_ < events_.size() && events_[next_].time <= time - held_ + 1e-9) {
        if (events_[next_].kind == K::Tap || events_[next_].kind == K::Wait) {
            // Leaving without moving next_ retries this line on the next call and keeps later
            // lines from overtaking it. On a timeout ReachTarget has already moved next_ to the
            // end.
            if (!ReachTarget(events_[next_], time, w, h)) return;
            ++next_;
            continue;
        }
        const ScriptEvent& e = events_[next_++];
        SDL_Event ev{};
        // Scaling by w - 1 keeps 1.0 inside the window: at a width of 540 it gives pixel 539, and
        // 0.5 gives 269.5, rounded to 270.
        int px = int(std::lround(std::clamp(e.value.x, 0.0f, 1.0f) * float(w - 1)));
        int py = int(std::lround(std::clamp(e.value.y, 0.0f, 1.0f) * float(h - 1)));
        auto mouse = [&](Uint32 type, Uint8 button) {
            if (type == SDL_MOUSEMOTION) {
                ev.type = SDL_MOUSEMOTION;
                ev.motion.x = px;
                ev.motion.y = py;
                // For a motion the button says which one is held during the move, so it becomes a
                // mask here rather than a button number.
                ev.motion.state = button == SDL_BUTTON_LEFT ? SDL_BUTTON_LMASK : SDL_BUTTON_RMASK;
            } else {
                ev.type = type;
                ev.button.button = button;
                ev.button.x = px;
                ev.button.y = py;
                ev.button.clicks = 1;
                ev.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            }
            SDL_PushEvent(&ev);
        };
        auto key = [&](Uint32 type) {
            // An event of its own for each call, since a key press pushes two. SDL copies it into
            // the queue, so a local is enough.
            SDL_Event k{};
            k.type = type;
            k.key.keysym.sym = e.key;
            // Filled in from the key code so that code reading either the key or the scancode sees
            // the press.
            k.key.keysym.scancode = SDL_GetScancodeFromKey(e.key);
            k.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            SDL_PushEvent(&k);
        };
        switch (e.kind) {
            case K::Down:
                mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
                break;
            case K::Move:
                mouse(SDL_MOUSEMOTION, SDL_BUTTON_LEFT);
                break;
            case K::Up:
                mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
                break;
            case K::RightDown:
                mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
                break;
            case K::RightMove:
                mouse(SDL_MOUSEMOTION, SDL_BUTTON_RIGHT);
                break;
            case K::RightUp:
                mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
                break;
            case K::Key:
                key(SDL_KEYDOWN);
                key(SDL_KEYUP);
                break;
            case K::KeyDown:
                key(SDL_KEYDOWN);
                break;
            case K::KeyUp:
                key(SDL_KEYUP);
                break;
            case K::Accel: {
                ev.type = AccelEventType();
                // The event is handled after this call has returned, so the sample needs heap
                // memory. Ownership goes with the event: its receiver must release it with
                // delete[].
                ev.user.data1 = new float[3]{e.value.x, e.value.y, e.value.z};
                SDL_PushEvent(&ev);
                break;
            }
            case K::Shake:
                ev.type = ShakeEventType();
                SDL_PushEvent(&ev);
                break;
            case K::Quit:
                ev.type = SDL_QUIT;
                SDL_PushEvent(&ev);
                break;
            case K::Tap:
            case K::Wait:
                break;  // reached above
        }
    }
}

}  // namespace eng
