// bar_sfxgen: writes every sound and music loop of the game into the asset tree.
//
//   bar_sfxgen <asset root>          write all files (Sounds/*.wav mono 16-bit, Music/*.ogg stereo Vorbis)
//   bar_sfxgen --list                print "id path seconds loop" for every entry
//
// Sound ids (files under Sounds/, WAV):
//   pour_in (3.0 s: its length is the glass's fill time), pour_out (loop), glass_swinging (loop), bubbles,
//   splash_1..3, drop_liquid_1..2, ice_glass_1..3, fruit_glass, straw_pick, click, item_click, popup_show,
//   popup_hide, bar_close, coins, coins_reward, unlock, glass_select, sticker_select, mixer_start,
//   mixer_progress, mixer_end, shaker_show, shaker_hide, shake, card_flip_correct, card_flip_wrong,
//   puzzle_place_correct, puzzle_place_wrong, spin (loop), win, lose, reward, quest_complete,
//   ambient_glasses, ambient_bottle, ambient_ice_scoop, ambient_register, ambient_murmur (loop).
// Music ids (files under Music/, OGG Vorbis, all seamless loops):
//   music_start (start page), music_select (selection page; same tempo and length as music_start, so the
//   two play in sync and the page switch only swaps their volumes), music_play, music_minigame.
//
// The table below must match tools/art/catalog.py (SOUNDS); the asset test checks both against the files.
#include <sndfile.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tools/sfx/sounds.h"

namespace {

struct Entry {
    const char* id;
    const char* path;
    bool music;
    bool loop;
};

const Entry kEntries[] = {
    {"pour_in", "Sounds/pour_in.wav", false, false},
    {"pour_out", "Sounds/pour_out.wav", false, true},
    {"glass_swinging", "Sounds/glass_swinging.wav", false, true},
    {"bubbles", "Sounds/bubbles.wav", false, false},
    {"splash_1", "Sounds/splash_1.wav", false, false},
    {"splash_2", "Sounds/splash_2.wav", false, false},
    {"splash_3", "Sounds/splash_3.wav", false, false},
    {"drop_liquid_1", "Sounds/drop_liquid_1.wav", false, false},
    {"drop_liquid_2", "Sounds/drop_liquid_2.wav", false, false},
    {"ice_glass_1", "Sounds/ice_glass_1.wav", false, false},
    {"ice_glass_2", "Sounds/ice_glass_2.wav", false, false},
    {"ice_glass_3", "Sounds/ice_glass_3.wav", false, false},
    {"fruit_glass", "Sounds/fruit_glass.wav", false, false},
    {"straw_pick", "Sounds/straw_pick.wav", false, false},
    {"click", "Sounds/click.wav", false, false},
    {"item_click", "Sounds/item_click.wav", false, false},
    {"popup_show", "Sounds/popup_show.wav", false, false},
    {"popup_hide", "Sounds/popup_hide.wav", false, false},
    {"bar_close", "Sounds/bar_close.wav", false, false},
    {"coins", "Sounds/coins.wav", false, false},
    {"coins_reward", "Sounds/coins_reward.wav", false, false},
    {"unlock", "Sounds/unlock.wav", false, false},
    {"glass_select", "Sounds/glass_select.wav", false, false},
    {"sticker_select", "Sounds/sticker_select.wav", false, false},
    {"mixer_start", "Sounds/mixer_start.wav", false, false},
    {"mixer_progress", "Sounds/mixer_progress.wav", false, false},
    {"mixer_end", "Sounds/mixer_end.wav", false, false},
    {"shaker_show", "Sounds/shaker_show.wav", false, false},
    {"shaker_hide", "Sounds/shaker_hide.wav", false, false},
    {"shake", "Sounds/shake.wav", false, false},
    {"card_flip_correct", "Sounds/card_flip_correct.wav", false, false},
    {"card_flip_wrong", "Sounds/card_flip_wrong.wav", false, false},
    {"puzzle_place_correct", "Sounds/puzzle_place_correct.wav", false, false},
    {"puzzle_place_wrong", "Sounds/puzzle_place_wrong.wav", false, false},
    {"spin", "Sounds/spin.wav", false, true},
    {"win", "Sounds/win.wav", false, false},
    {"lose", "Sounds/lose.wav", false, false},
    {"reward", "Sounds/reward.wav", false, false},
    {"quest_complete", "Sounds/quest_complete.wav", false, false},
    {"ambient_glasses", "Sounds/ambient_glasses.wav", false, false},
    {"ambient_bottle", "Sounds/ambient_bottle.wav", false, false},
    {"ambient_ice_scoop", "Sounds/ambient_ice_scoop.wav", false, false},
    {"ambient_register", "Sounds/ambient_register.wav", false, false},
    {"ambient_murmur", "Sounds/ambient_murmur.wav", false, true},
    {"music_start", "Music/start_loop.ogg", true, true},
    {"music_select", "Music/select_loop.ogg", true, true},
    {"music_play", "Music/play_loop.ogg", true, true},
    {"music_minigame", "Music/minigame_loop.ogg", true, true},
};

// Writes interleaved float frames; returns an error text or empty on success.
std::string WriteFile(const std::filesystem::path& path, const std::vector<float>& frames, int channels,
                      bool ogg) {
    std::filesystem::create_directories(path.parent_path());
    const std::filesystem::path tmp = path.string() + ".tmp";
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = ogg ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return std::string("cannot open ") + tmp.string() + ": " + sf_strerror(nullptr);
    if (ogg) {
        double quality = 0.5;
        sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    }
    const sf_count_t n = static_cast<sf_count_t>(frames.size()) / channels;
    const sf_count_t written = sf_writef_float(f, frames.data(), n);
    sf_close(f);
    if (written != n) return "short write to " + tmp.string();
    std::filesystem::rename(tmp, path);
    return {};
}

std::string Render(const Entry& e, const std::filesystem::path& root) {
    if (e.music) {
        std::vector<float> l, r;
        if (!sfx::MakeMusic(e.id, l, r)) return std::string("no recipe for ") + e.id;
        std::vector<float> inter(l.size() * 2);
        for (size_t i = 0; i < l.size(); ++i) inter[2 * i] = l[i], inter[2 * i + 1] = r[i];
        return WriteFile(root / e.path, inter, 2, true);
    }
    std::vector<float> x = sfx::MakeSound(e.id);
    if (x.empty()) return std::string("no recipe for ") + e.id;
    return WriteFile(root / e.path, x, 1, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const Entry& e : kEntries) std::printf("%s %s %s\n", e.id, e.path, e.loop ? "loop" : "once");
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: bar_sfxgen <asset root> | --list\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    constexpr size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);
    std::vector<std::string> errors(kCount);
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    // Music loops are the long ones and sit at the end of the table; hand them out first.
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (size_t k; (k = next.fetch_add(1)) < kCount;) {
                const size_t idx = kCount - 1 - k;
                errors[idx] = Render(kEntries[idx], root);
            }
        });
    }
    for (auto& t : pool) t.join();
    int failed = 0;
    for (size_t i = 0; i < kCount; ++i) {
        if (!errors[i].empty()) {
            std::fprintf(stderr, "sfx: %s\n", errors[i].c_str());
            ++failed;
        }
    }
    std::printf("sfx: wrote %zu files under %s\n", kCount - static_cast<size_t>(failed), root.c_str());
    return failed == 0 ? 0 : 1;
}
