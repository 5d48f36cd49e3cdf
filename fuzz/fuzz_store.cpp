// Fuzz target for opening a save: any bytes as prefs.db, with a journal beside it when the input
// holds one, must open (in place, moved aside or in memory), read and write a few keys and close,
// never crash, hang or leak. A write the store reports as done on a file must read back after a
// reopen: that is the player's progress.
//
// Input: the save's bytes, then optionally kJournalMark and the bytes of prefs.db-wal. The input's
// length picks what else lies in the folder (nothing, an index name that is a directory or a FIFO,
// a journal name that is a FIFO), so every case stays reproducible from its input alone.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/store/Store.h"

namespace {
namespace fs = std::filesystem;

constexpr std::string_view kJournalMark = "JOURNAL:";

// One folder for the whole run, emptied before each input and removed at exit; on a RAM disk where
// there is one, since every write is synced.
struct Folder {
    std::string path;
    Folder() {
        std::error_code ec;
        std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : fs::temp_directory_path(ec).string();
        path = root + "/bar-fuzz-store-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void Write(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    static const Folder scratch;
    const std::string& folder = scratch.path;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);

    std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t mark = input.find(kJournalMark);
    std::string_view save = input.substr(0, mark);
    const std::string file = folder + "/" + eng::Store::kFileName;
    Write(file, save);
    if (mark != std::string_view::npos) Write(file + "-wal", input.substr(mark + kJournalMark.size()));
    switch (size % 5) {
        case 1:
            mkdir((file + "-shm").c_str(), 0755);
            break;
        case 2:
            mkfifo((file + "-shm").c_str(), 0644);
            break;
        case 3:
            if (mark == std::string_view::npos) mkfifo((file + "-wal").c_str(), 0644);
            break;
        default:
            break;
    }

    auto store = eng::Store::OpenFolder(folder);
    for (const char* key : {"Scores", "LastSelectedCocktail", "First_Launch", "Mute_Music"}) {
        (void)store->GetInt(key, -1);
        (void)store->GetFloat(key, -1.0f);
        (void)store->GetString(key);
        (void)store->KindOf(key);
    }
    bool wrote = store->SetInt("Scores", 4321).Ok() && store->SetString("First_Launch", "24/12/2026").Ok();
    bool onFile = !store->InMemory();
    store.reset();
    if (wrote && onFile) {
        store = eng::Store::OpenFolder(folder);
        if (store->GetInt("Scores", -1) != 4321 || store->GetString("First_Launch") != "24/12/2026") {
            std::fprintf(stderr, "a write reported as saved was lost on reopening (outcome %d)\n",
                         int(store->Outcome()));
            std::abort();
        }
    }
    return 0;
}
