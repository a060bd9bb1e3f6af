#pragma once
// A disk cache of bytes keyed by any text. Each entry carries a lifetime measured by
// kit::Clock; an expired or damaged entry reads as missing. Writes are atomic and every
// operation is safe from any thread.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

class DiskCache {
public:
    static constexpr double kDefaultTimeOut = 86400;   // an entry stored without its own
    static constexpr double kPictureTimeOut = 259200;  // three days
    static constexpr double kReplyTimeOut = 259200;

    // The process-wide cache: Library/Caches/DiskCache of the current app home.
    static DiskCache& shared();

    // A cache over its own folder (created on first store).
    explicit DiskCache(std::string folder, double defaultTimeOut = kDefaultTimeOut);
    DiskCache(const DiskCache&) = delete;
    DiskCache& operator=(const DiskCache&) = delete;

    std::string folder() const;
    void setDefaultTimeOut(double seconds);
    double defaultTimeOut() const;

    // Lifetimes in seconds from now; none takes the default.
    bool storeData(std::string_view key, std::string_view bytes, std::optional<double> timeOut = std::nullopt);
    bool storeText(std::string_view key, std::string_view text, std::optional<double> timeOut = std::nullopt) {
        return storeData(key, text, timeOut);
    }
    // Moves the file in as the entry's bytes; on failure the file stays where it was.
    bool storeFile(std::string_view key, const std::string& path, std::optional<double> timeOut = std::nullopt);

    std::optional<std::string> data(std::string_view key) const;
    // As data(), and also missing when the bytes are not valid UTF-8.
    std::optional<std::string> text(std::string_view key) const;
    bool contains(std::string_view key) const;
    // Path of a live entry's bytes, for readers that want a file (do not change it).
    std::optional<std::string> filePath(std::string_view key) const;

    bool remove(std::string_view key);
    bool clear();
    // Drops the expired and damaged entries; returns how many went.
    size_t removeExpired();

private:
    DiskCache();  // the shared one: follows the current app home
    std::string folderLocked() const;

    mutable std::mutex mutex_;  // guards defaultTimeOut_ and every file operation of this cache
    std::string folder_;         // empty: the shared cache's folder under the current home
    double defaultTimeOut_;
};

}  // namespace kit
