#pragma once
// The engine's logger. Game code writes its own short upper-case prefixes ("ADS: ", "POOL: ").
// The console output can be switched off at run time (a shipped game is silent); sinks that
// tests install, and the log file in the save folder, still receive every line.
#include <fmt/format.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    template <class... A>
    static void Info(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Warning(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    static void Error(fmt::format_string<A...> f, A&&... a) {
        Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
    }
    static void Write(LogLevel level, std::string_view line);

    // Turns the console output on or off; sinks keep receiving lines.
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();
    // Appends every line to a file as well (every build keeps one in the save folder, so a bug
    // report carries what happened). Past `maxBytes` the file becomes `path` + ".1" (replacing the
    // one before) and a new one starts: at most two files, about twice the cap. Empty path: none.
    static constexpr long kDefaultFileCap = 1 << 20;
    static void SetFile(const std::string& path, long maxBytes = kDefaultFileCap);

    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Records every line written while it lives; tests assert on exact log lines with it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy: lines may arrive from other threads.
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view text) const;  // some line contains text
    int Count(std::string_view text) const;      // lines that contain text
    void Clear();

private:
    struct Shared {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    int id_;
    // Shared with the sink, so a line arriving from another thread as the capture ends is harmless.
    std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
};

}  // namespace eng
