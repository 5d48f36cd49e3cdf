/*
 * Turns asset paths into files of the current source and loads them. A path is checked as text,
 * stripped of empty and "." parts, then tried as given and with each known extension. The source
 * that answered travels with the found path, so a change of root between lookup and read does no
 * harm. Background jobs go to a small pool, or to the engine's job queue in builds without
 * threads, and a request announces its end through an atomic flag and a condition variable. The
 * current source has no lock of its own, so it must not be replaced while another thread looks
 * something up.
 */
#include "engine/resources/Resources.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include "engine/core/Jobs.h"
#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Tried in this order after the exact path, so "Data/CocktailData" finds "Data/CocktailData.json".
constexpr const char* kExtensions[] = {".json", ".xml", ".png", ".txt"};
constexpr size_t kChunk = 256 * 1024;

// The current tree; set on the main thread, copied by every load that uses it.
std::shared_ptr<const AssetSource>& CurrentSource() {
    static std::shared_ptr<const AssetSource> source;
    return source;
}

// A couple of threads are enough: loads are file reads and image decodes, and the phone's other
// cores belong to the frame. Pending jobs are dropped at exit; running ones finish first.
class WorkerPool {
public:
    WorkerPool() {
        // hardware_concurrency may return 0 when the count is unknown; the clamp still gives one
        // worker. Two cores give 1, eight give 4 cut to 2.
        unsigned n = BAR_THREADS ? std::clamp(std::thread::hardware_concurrency() / 2, 1u, 2u) : 0u;
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { Loop(); });
    }
    ~WorkerPool() {
        {
            // The flag is set under the mutex so that a worker between testing it and falling
            // asleep cannot miss the wake-up. The joins must come before the members go, as the
            // workers use them until they return.
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void Submit(std::function<void()> job) {
#if BAR_THREADS
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        cv_.notify_one();
#else
        // No workers in this build: the engine's job queue runs the load on the main thread.
        Jobs::Get().Run(std::move(job));
#endif
    }

private:
    // Stop is tested before the queue, so a worker never starts another job after shutdown begins.
    // The job runs with the mutex released, which lets others submit and take work meanwhile. An
    // exception leaving a job would end the process.
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            job();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stop_ = false;
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

// The checks that need no file system: the path must stay relative and below the root.
std::string RefusalReason(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.find('\0') != std::string_view::npos) return "NUL byte in path";
    if (path.find('\\') != std::string_view::npos) return "backslash in path";
    if (path.front() == '/') return "absolute path";
    size_t start = 0;
    // Compares whole parts, so "a..b" passes while "a/../b" stops at its second part (start 2, end
    // 4). After the last part start is size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return "\"..\" in path";
        start = end + 1;
    }
    return {};
}

// Compares part by part, not as text, so "/data/assets2" is not inside "/data/assets". Links must
// be resolved in both paths beforehand.
bool Inside(const fs::path& file, const fs::path& root) {
    auto [r, f] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    return r == root.end();
}

// A refused path may hold a NUL byte, which is shown here as the two characters \0 so that the log
// line stays readable.
std::string Printable(std::string_view path) {
    std::string out;
    for (char c : path) out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// A checked path with its "." and empty parts dropped: "./Data//Plain" is "Data/Plain".
std::string Normalised(std::string_view path) {
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            if (!out.empty()) out += '/';
            out += part;
        }
        start = end + 1;
    }
    return out;
}

// The asset tree as a folder on disk. Symbolic links are followed, and where they lead must still
// be under the root.
class FolderSource final : public AssetSource {
public:
    // A folder that does not exist yet only earns a warning. Real resolves the root again on each
    // lookup, so files are found once the folder appears.
    explicit FolderSource(const std::string& root) {
        std::error_code ec;
        fs::path p = fs::weakly_canonical(fs::absolute(root, ec), ec);
        name_ = ec ? root : p.string();
        if (!fs::is_directory(name_, ec)) Log::Warning("RES: asset root {} is not a folder", name_);
    }
    const std::string& Name() const override { return name_; }
    Lookup Find(const std::string& path) const override { return Real(path).second; }
    std::string FileOnDisk(const std::string& path) const override {
        auto [file, lookup] = Real(path);
        return lookup == Lookup::Found ? file.string() : std::string();
    }
    Result<Bytes> Read(const std::string& path, const std::function<void(float)>& progress) const override {
        auto [file, lookup] = Real(path);
        if (lookup != Lookup::Found) return Result<Bytes>::Fail(fmt::format("RES: cannot read {}", path));
        std::ifstream in(file, std::ios::binary);
        std::error_code ec;
        uintmax_t expected = fs::file_size(file, ec);
        if (!in || ec) return Result<Bytes>::Fail(fmt::format("RES: cannot read {}", file.string()));
        Bytes bytes;
        bytes.reserve(size_t(expected));
        // Read to the end rather than trust the size: the file may change under us.
        for (;;) {
            size_t old = bytes.size();
            // Grows by a full chunk, then cuts back to what was really read. A 300 KiB file takes
            // two rounds, 256 and 44 KiB; the short second read sets the stream's fail state and
            // ends the loop.
            bytes.resize(old + kChunk);
            in.read(reinterpret_cast<char*>(bytes.data() + old), std::streamsize(kChunk));
            bytes.resize(old + size_t(in.gcount()));
            // The cap covers a file that grew after its size was taken, and the test for 0 avoids
            // dividing by an empty file's size.
            if (progress && expected > 0) progress(std::min(1.0f, float(bytes.size()) / float(expected)));
            if (!in) break;
        }
        // Reaching the end also leaves the stream failed, so only bad() tells a real read error
        // from a normal finish.
        if (in.bad()) return Result<Bytes>::Fail(fmt::format("RES: read error in {}", file.string()));
        return bytes;
    }

private:
    // The regular-file test follows links, so a link to a file outside the root comes back as
    // Refused, not Missing. The root is made canonical too, otherwise a root reached through a
    // link would never match its own files.
    std::pair<fs::path, Lookup> Real(const std::string& path) const {
        std::error_code ec;
        fs::path root = fs::canonical(name_, ec);
        if (ec) root = name_;
        fs::path candidate = root / fs::path(path);
        if (!fs::is_regular_file(candidate, ec)) return {{}, Lookup::Missing};
        fs::path real = fs::canonical(candidate, ec);
        if (ec || !Inside(real, root)) return {{}, Lookup::Refused};
        return {real, Lookup::Found};
    }
    std::string name_;
};

}  // namespace

bool ResourceRequestBase::IsDone() const {
    // The acquire pairs with the release in MarkDone, so error_ is complete once the flag reads
    // true. A load's error is logged here, by the first call that sees it done, and not again.
    if (!done_.load(std::memory_order_acquire)) return false;
    if (!logged_) {
        logged_ = true;
        if (!error_.empty()) Log::Error("{}", error_);
    }
    return true;
}

void ResourceRequestBase::Wait() const {
#if BAR_THREADS
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return done_.load(std::memory_order_acquire); });
#else
    // No worker will ever run the load: it waits in the engine's job queue, which is run here
    // until the load is done.
    while (!done_.load(std::memory_order_acquire))
        if (Jobs::Get().Pump(0) == 0) break;
    // The loop gives up when Pump returns 0, as otherwise it could spin forever. The request is
    // then still not done when this returns.
    if (!done_.load(std::memory_order_acquire))
        Log::Error("RES: {} was waited for, but no load of it is queued", path_);
#endif
}

// Everything a reader needs must be written before done_ is set, since readers look at it without
// the lock. Setting the flag under the mutex keeps a waiter that has just tested it from missing
// the notification. An empty error means success.
void ResourceRequestBase::MarkDone(std::string error, bool alreadyLogged) {
    error_ = std::move(error);
    logged_ = alreadyLogged || error_.empty();
    progress_.store(1.0f, std::memory_order_relaxed);
    {
        std::lock_guard lock(mutex_);
        done_.store(true, std::memory_order_release);
    }
    cv_.notify_all();
}

// An empty root clears the source, after which lookups fail until a new one is set.
void Resources::SetRoot(const std::string& root) {
    CurrentSource() = root.empty() ? nullptr : std::make_shared<FolderSource>(root);
}

void Resources::SetSource(std::shared_ptr<const AssetSource> source) {
    CurrentSource() = std::move(source);
}

std::string Resources::Root() {
    const auto& source = CurrentSource();
    return source ? source->Name() : std::string();
}

bool Resources::IsOnDisk() {
    // Only the folder source counts; no source at all, or one of another type, gives false.
    return dynamic_cast<const FolderSource*>(CurrentSource().get()) != nullptr;
}

// Refusals and a missing root are logged whatever the caller asks; logMissing silences only a
// plain miss, which is what Exists needs.
Result<Resources::Found> Resources::FindImpl(std::string_view path, bool logMissing) {
    auto fail = [](std::string message, bool log) {
        if (log) Log::Error("{}", message);
        return Result<Found>::Fail(std::move(message));
    };
    std::string reason = RefusalReason(path);
    if (!reason.empty()) return fail(fmt::format("RES: refused \"{}\": {}", Printable(path), reason), true);
    std::shared_ptr<const AssetSource> source = CurrentSource();
    if (!source) return fail(fmt::format("RES: no asset root set, cannot load {}", path), true);
    std::string base = Normalised(path);
    // A path such as "." or "./" passes the checks but has no parts left.
    if (base.empty()) return fail(fmt::format("RES: missing resource {}", path), logMissing);
    // Round 0 tries the path itself, later rounds add one extension each. The first hit wins: with
    // both a.json and a.png present, "a" gives a.json. A refusal ends the search without trying
    // further extensions.
    for (size_t i = 0; i <= std::size(kExtensions); ++i) {
        std::string candidate = i == 0 ? base : base + kExtensions[i - 1];
        switch (source->Find(candidate)) {
            case AssetSource::Lookup::Missing:
                continue;
            case AssetSource::Lookup::Refused:
                return fail(fmt::format("RES: refused \"{}\": it leads outside the asset root", path), true);
            case AssetSource::Lookup::Found:
                return Found{std::move(source), std::move(candidate)};
        }
    }
    return fail(fmt::format("RES: missing resource {}", path), logMissing);
}

// Gives the path as the source knows it, cleaned and with the extension that matched, whereas
// Resolve gives a file on disk.
Result<std::string> Resources::Locate(std::string_view path) {
    Result<Found> found = FindImpl(path, true);
    if (!found) return Result<std::string>::Fail(found.ErrorMessage());
    return std::move(found.Value().path);
}

Result<std::string> Resources::Resolve(std::string_view path) {
    Result<Found> found = FindImpl(path, true);
    if (!found) return Result<std::string>::Fail(found.ErrorMessage());
    std::string file = found.Value().source->FileOnDisk(found.Value().path);
    if (file.empty()) {
        std::string message =
            fmt::format("RES: {} is packed in {}, not a file on disk", path, found.Value().source->Name());
        Log::Error("{}", message);
        return Result<std::string>::Fail(std::move(message));
    }
    return file;
}

bool Resources::Exists(std::string_view path) {
    return FindImpl(path, false).Ok();
}

Result<Bytes> Resources::LoadBytes(std::string_view path) {
    Result<Found> found = FindImpl(path, true);
    if (!found) return Result<Bytes>::Fail(found.ErrorMessage());
    Result<Bytes> bytes = found.Value().source->Read(found.Value().path, {});
    // FindImpl has logged its own failures, so only the read's is logged here.
    if (!bytes) Log::Error("{}", bytes.ErrorMessage());
    return bytes;
}

Result<std::string> Resources::LoadText(std::string_view path) {
    Result<Bytes> bytes = LoadBytes(path);
    if (!bytes) return Result<std::string>::Fail(bytes.ErrorMessage());
    // The bytes are taken as they are, with no change of encoding or line ends.
    return std::string(bytes.Value().begin(), bytes.Value().end());
}

std::shared_ptr<ResourceRequest<Bytes>> Resources::LoadBytesAsync(std::string_view path) {
    return LoadAsync<Bytes>(path, [](Bytes&& b) { return Result<Bytes>(std::move(b)); });
}

std::shared_ptr<ResourceRequest<std::string>> Resources::LoadTextAsync(std::string_view path) {
    return LoadAsync<std::string>(
        path, [](Bytes&& b) { return Result<std::string>(std::string(b.begin(), b.end())); });
}

// The first call creates the pool and thereby starts its threads.
void Resources::Submit(std::function<void()> job) {
    Pool().Submit(std::move(job));
}

}  // namespace eng
