/*
 * Filters each message by a process-wide atomic level, read once from the environment at start-up.
 * It then hands the message to the installed sink, or to stderr as "[level] message". One mutex
 * covers both paths, so lines from different threads do not interleave and the sink cannot be
 * swapped during a call.
 */
#include "kit/foundation/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kit {
namespace {
Log::Level initialLevel() {
    const char* env = std::getenv("RAZOZ_LOG_LEVEL");
    if (!env) return Log::Level::Info;
    if (!std::strcmp(env, "debug")) return Log::Level::Debug;
    if (!std::strcmp(env, "warning")) return Log::Level::Warning;
    if (!std::strcmp(env, "error")) return Log::Level::Error;
    if (!std::strcmp(env, "off")) return Log::Level::Off;
    // An unset or unknown value falls back to Info.
    return Log::Level::Info;
}
std::atomic<Log::Level> gLevel{initialLevel()};
std::mutex gSinkMutex;  // guards gSink and serialises stderr lines
Log::Sink gSink;

const char* levelName(Log::Level l) {
    switch (l) {
        case Log::Level::Debug: return "debug";
        case Log::Level::Info: return "info";
        case Log::Level::Warning: return "warning";
        case Log::Level::Error: return "error";
        default: return "";
    }
}
}  // namespace

void Log::write(Level level, std::string_view message) {
    if (!enabled(level)) return;
    std::lock_guard<std::mutex> lock(gSinkMutex);
    if (gSink) {
        gSink(level, std::string(message));
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()), message.data());
}

void Log::setLevel(Level level) { gLevel = level; }
Log::Level Log::level() { return gLevel; }
// Off is never written. With the level at Warning (2), info (1) is dropped and error (3) is kept;
// with the level at Off (4), every level is below it.
bool Log::enabled(Level level) { return level != Level::Off && level >= gLevel.load(); }

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard<std::mutex> lock(gSinkMutex);
    std::swap(gSink, sink);
    return sink;
}

std::string Log::masked(std::string_view secret) { return secret.empty() ? "(empty)" : "***"; }

}  // namespace kit
