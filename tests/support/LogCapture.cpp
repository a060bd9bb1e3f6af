/*
 * Swaps in a log sink that copies lines of at least a chosen level into a mutex-guarded list, and
 * sets the log's level to match; the destructor puts the earlier sink and level back. Readers take
 * copies under the same mutex, so lines arriving from other threads never race the queries.
 */
#include "tests/support/LogCapture.h"

namespace razoz::test {

LogCapture::LogCapture(kit::Log::Level least) : least_(least), previousLevel_(kit::Log::level()) {
    kit::Log::setLevel(least);
    // The old sink is kept for the destructor to reinstall; lines below least_ are dropped here
    // even if the log's level is changed elsewhere meanwhile.
    previous_ = kit::Log::setSink([this](kit::Log::Level level, const std::string& line) {
        if (level < least_) return;
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.emplace_back(level, line);
    });
}

LogCapture::~LogCapture() {
    // The sink goes first: once setSink returns, no thread is inside it any more.
    kit::Log::setSink(std::move(previous_));
    kit::Log::setLevel(previousLevel_);
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_) out.push_back(entry.second);
    return out;
}

std::vector<std::pair<kit::Log::Level, std::string>> LogCapture::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
}

std::vector<std::string> LogCapture::take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(entries_.size());
    // Moves the text out and then empties the list, so a later take returns only newer lines.
    for (auto& entry : entries_) out.push_back(std::move(entry.second));
    entries_.clear();
    return out;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

bool LogCapture::empty() const { return size() == 0; }

size_t LogCapture::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

// A plain substring search over every stored line, whatever its level.
bool LogCapture::mentions(const std::string& fragment) const { return !levelsOf(fragment).empty(); }

std::vector<kit::Log::Level> LogCapture::levelsOf(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<kit::Log::Level> out;
    for (const auto& [level, line] : entries_)
        if (line.find(fragment) != std::string::npos) out.push_back(level);
    return out;
}

}  // namespace razoz::test
