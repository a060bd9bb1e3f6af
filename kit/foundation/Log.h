#pragma once
// Levelled diagnostics to stderr (or a sink tests install). Debug is off unless
// RAZOZ_LOG_LEVEL=debug. Never pass tokens, passwords or secrets: use Log::masked.
#include <functional>
#include <string>
#include <string_view>

namespace kit {

class Log {
public:
    enum class Level { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };
    using Sink = std::function<void(Level, const std::string&)>;

    static void write(Level level, std::string_view message);
    static void debug(std::string_view m) { write(Level::Debug, m); }
    static void info(std::string_view m) { write(Level::Info, m); }
    static void warning(std::string_view m) { write(Level::Warning, m); }
    static void error(std::string_view m) { write(Level::Error, m); }

    static void setLevel(Level level);
    static Level level();
    static bool enabled(Level level);
    // Replaces stderr output (nullptr restores it); returns the previous sink.
    static Sink setSink(Sink sink);
    // What a secret looks like in a log line.
    static std::string masked(std::string_view secret);
};

}  // namespace kit
