#pragma once
// A disk cache of bytes keyed by any text. Each entry carries a lifetime measured by
// kit::Clock; an expired or damaged entry reads as missing. Writes are atomic and every
// operation is safe from any thread. Files are read and written outside the cache's lock: a
// large entry on its way never holds up a caller that only looks an entry up.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
    // Waits for its stores still being written.
    ~DiskCache();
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
    // Stores on a worker and returns at once (for the main thread: a large body is written and
    // synced without it). Until the entry is written, data(), text() and contains() answer with
    // these bytes and filePath() with nothing, so no reader sees an older entry or half a file.
    // A later store or remove of the key wins over it, whichever finishes first. Its lifetime
    // counts from the call.
    //
    // Readers never see a key go back to an older value (short of a remove, a clear or an
    // expiry): a store's value shows from when it is readable (at once for these, once written
    // for the others) until a newer one is. A store that fails leaves the key as it was before
    // it, stores still on their way included.
    void storeDataInBackground(std::string_view key, std::shared_ptr<const std::string> bytes,
                               std::optional<double> timeOut = std::nullopt);
    // The bytes a background store of the key has not written yet, or nullptr.
    std::shared_ptr<const std::string> pendingData(std::string_view key) const;
    // Blocks until every background store asked before the call has been written or dropped.
    void waitForBackgroundStores();
    // For tests: runs in data() once the entry's file is open, just before it is read.
    void setReadHook(std::function<void()> hook);
    // For tests: runs in every store once its data file is written, before it becomes the entry,
    // with the bytes stored; false makes the store fail there.
    void setWriteHook(std::function<bool(std::string_view bytes)> hook);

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
    // A key's stores under way are kept with the folder they were stored under.
    static std::string slotOf(const std::string& dir, std::string_view key);
    // Writes the bytes to a fresh data file outside the lock, then makes it the entry unless a
    // newer store was written or a remove came meanwhile.
    bool write(const std::string& dir, const std::string& key, uint64_t seq, std::string_view bytes, double expires);
    void dropLocked(const std::string& slot, uint64_t seq);

    // A store of a key under way.
    struct InFlight {
        uint64_t seq = 0;
        std::shared_ptr<const std::string> bytes;  // a background store's, readable meanwhile
        double expires = 0;
    };
    // The newest store under way whose bytes stand in for the entry, or null.
    const InFlight* shownLocked(const std::string& slot) const;

    mutable std::mutex mutex_;  // guards everything below and every change to the cache's meta files
    std::condition_variable backgroundDone_;
    std::string folder_;  // empty: the shared cache's folder under the current home
    double defaultTimeOut_;
    uint64_t nextSeq_ = 1;
    // slotOf(folder, key) -> its stores under way, oldest first; each is newer than the entry.
    std::map<std::string, std::vector<InFlight>, std::less<>> inFlight_;
    std::set<std::string> writing_;  // data files being written: a sweep leaves them alone
    size_t backgroundStores_ = 0;
    std::shared_ptr<const std::function<void()>> readHook_;
    std::shared_ptr<const std::function<bool(std::string_view)>> writeHook_;
};

}  // namespace kit
