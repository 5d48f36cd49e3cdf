/*
 * Sends each line to stderr, an optional size-capped file and a list of callbacks, with one mutex
 * guarding all of that shared state. A write prints under the mutex, copies the callbacks, then
 * calls them after the lock is released. LogCapture is a client of this: it registers a callback
 * that appends to a buffer both of them own, and unregisters it when destroyed.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    bool console = true;
    std::FILE* file = nullptr;
    std::string path;
    long cap = Log::kDefaultFileCap;
    long written = 0;  // bytes in the current file
    int nextId = 1;
    std::vector<std::pair<int, Log::Sink>> sinks;
};
LogState& State() {
    static LogState s;
    return s;
}
const char* LevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}
// Under the state's lock: the full file becomes the old one and a fresh one starts.
void Rotate(LogState& s) {
    // The order matters on Windows, where a rename fails while the file is open or when the target
    // name exists.
    if (s.file) std::fclose(s.file);
    std::string old = s.path + ".1";
    std::remove(old.c_str());
    std::rename(s.path.c_str(), old.c_str());
    // If this open fails, the null file stops file output until SetFile is called again.
    s.file = std::fopen(s.path.c_str(), "w");
    s.written = 0;
}
}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    auto& s = State();
    std::vector<Sink> sinks;
    {
        std::lock_guard lock(s.mutex);
        if (s.console) std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
        if (s.file) {
            // The size is tested before printing, so a line is never split: with a cap of 100 and
            // 99 bytes written, 30 more still go here and the next line rotates.
            if (s.written >= s.cap) Rotate(s);
            if (s.file) {
                int n = std::fprintf(s.file, "[%s] %.*s\n", LevelName(level), int(line.size()), line.data());
                std::fflush(s.file);
                if (n > 0) s.written += n;
            }
        }
        // Copied so that a sink may itself log or add and remove sinks without deadlocking on the
        // mutex. A sink removed by another thread meanwhile can still receive this line.
        for (auto& [id, sink] : s.sinks) sinks.push_back(sink);
    }
    for (auto& sink : sinks) sink(level, line);
}

void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}
bool Log::ConsoleEnabled() {
    std::lock_guard lock(State().mutex);
    return State().console;
}
void Log::SetFile(const std::string& path, long maxBytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.path = path;
    s.cap = std::max(maxBytes, 1L);
    s.written = 0;
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
    // Appending keeps earlier content, so its size counts towards the cap; a failed ftell (-1)
    // counts as 0.
    if (s.file && std::fseek(s.file, 0, SEEK_END) == 0) s.written = std::max(std::ftell(s.file), 0L);
}
int Log::AddSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    int id = State().nextId++;
    State().sinks.emplace_back(id, std::move(sink));
    return id;
}
void Log::RemoveSink(int id) {
    std::lock_guard lock(State().mutex);
    std::erase_if(State().sinks, [id](auto& p) { return p.first == id; });
}

LogCapture::LogCapture() {
    // Captures the shared buffer, not `this`, since Write may call its copy after the capture is
    // gone.
    id_ = Log::AddSink([state = state_](LogLevel, std::string_view line) {
        std::lock_guard lock(state->mutex);
        state->lines.emplace_back(line);
    });
}
LogCapture::~LogCapture() {
    Log::RemoveSink(id_);
}
std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}
void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}
bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& l : state_->lines)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
