#include "kit/net/DiskCache.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cerrno>
#include <iterator>
#include <random>
#include <set>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/UrlEncoding.h"

namespace kit {

namespace {

// One entry on disk: "<hash>.meta" (JSON: key in hex, expiry, data file name, size) names the
// data file "<hash>-<random>.data". A store writes a fresh data file first and then replaces
// the meta file in one rename, so a reader sees the old entry or the new one, never a mix.
struct Entry {
    std::string keyHex;
    double expires = 0;
    std::string dataName;
    uint64_t size = 0;
};

std::string hashName(std::string_view key) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kDigits[digest[i] >> 4];
        out += kDigits[digest[i] & 0xF];
    }
    return out;
}

// Keys may be any bytes; JSON text holds only UTF-8.
std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

std::string freshDataName(const std::string& hash) {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = hash + "-";
    for (int i = 0; i < 16; ++i) out += kDigits[rng() & 0xF];
    return out + ".data";
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The meta file's entry, or none when it is missing or damaged.
std::optional<Entry> parseMeta(const std::string& dir, const std::string& hash) {
    auto text = files::read(files::join(dir, hash + ".meta"));
    if (!text) return std::nullopt;
    auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) return std::nullopt;
    auto key = json.find("key");
    auto expires = json.find("expires");
    auto file = json.find("file");
    auto size = json.find("size");
    if (key == json.end() || !key->is_string() || expires == json.end() || !expires->is_number() ||
        file == json.end() || !file->is_string() || size == json.end() || !size->is_number_unsigned())
        return std::nullopt;
    Entry e;
    e.keyHex = key->get<std::string>();
    e.expires = expires->get<double>();
    e.dataName = file->get<std::string>();
    e.size = size->get<uint64_t>();
    // The data file must be one of this entry's own.
    if (!files::isSafeName(e.dataName) || e.dataName.rfind(hash + "-", 0) != 0) return std::nullopt;
    return e;
}

bool isLive(const std::string& dir, const Entry& e, double now) {
    return now < e.expires && files::size(files::join(dir, e.dataName)) == std::optional<uint64_t>(e.size);
}

// The key's live entry; an expired or damaged one is cleared away so it cannot come back.
std::optional<Entry> readEntry(const std::string& dir, std::string_view key) {
    const std::string hash = hashName(key);
    const std::string metaPath = files::join(dir, hash + ".meta");
    auto e = parseMeta(dir, hash);
    if (e && e->keyHex != hexOf(key)) return std::nullopt;  // another key's entry (hash clash): leave it
    if (e && isLive(dir, *e, Clock::nowSeconds())) return e;
    if (files::exists(metaPath)) {
        files::remove(metaPath);
        if (e) files::remove(files::join(dir, e->dataName));
    }
    return std::nullopt;
}

bool commit(const std::string& dir, std::string_view key, const std::string& dataName, size_t size, double expires) {
    const std::string hash = hashName(key);
    auto previous = parseMeta(dir, hash);
    nlohmann::json meta = {
        {"key", hexOf(key)},
        {"expires", expires},
        {"file", dataName},
        {"size", static_cast<uint64_t>(size)},
    };
    std::string text = meta.dump();
    if (!files::writeAtomic(files::join(dir, hash + ".meta"), text, 0600)) return false;
    if (previous && previous->dataName != dataName) files::remove(files::join(dir, previous->dataName));
    return true;
}

// The whole of an open file, read from its descriptor (closed here): nothing unless it holds
// exactly `size` bytes.
std::optional<std::string> readOpened(int fd, uint64_t size) {
    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == size) {
        std::string bytes(size_t(size), '\0');
        size_t off = 0;
        while (off < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + off, bytes.size() - off);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            off += size_t(n);
        }
        if (off == bytes.size()) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

}  // namespace

DiskCache& DiskCache::shared() {
    static DiskCache* cache = new DiskCache();  // lives for the process
    return *cache;
}

DiskCache::DiskCache() : defaultTimeOut_(kDefaultTimeOut) {}

DiskCache::DiskCache(std::string folder, double defaultTimeOut)
    : folder_(std::move(folder)), defaultTimeOut_(defaultTimeOut) {}

std::string DiskCache::folderLocked() const {
    return folder_.empty() ? files::join(Paths::caches(), "DiskCache") : folder_;
}

std::string DiskCache::folder() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return folderLocked();
}

void DiskCache::setDefaultTimeOut(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    defaultTimeOut_ = seconds;
}

double DiskCache::defaultTimeOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return defaultTimeOut_;
}

DiskCache::~DiskCache() { waitForBackgroundStores(); }

std::string DiskCache::slotOf(const std::string& dir, std::string_view key) {
    std::string slot = dir;
    slot += '\0';  // never in a path: folder and key cannot run together
    slot.append(key);
    return slot;
}

const DiskCache::InFlight* DiskCache::shownLocked(const std::string& slot) const {
    auto it = inFlight_.find(slot);
    if (it == inFlight_.end()) return nullptr;
    for (auto r = it->second.rbegin(); r != it->second.rend(); ++r)
        if (r->bytes) return &*r;
    return nullptr;
}

void DiskCache::dropLocked(const std::string& slot, uint64_t seq) {
    auto it = inFlight_.find(slot);
    if (it == inFlight_.end()) return;
    auto& stores = it->second;
    for (auto s = stores.begin(); s != stores.end(); ++s)
        if (s->seq == seq) {
            stores.erase(s);
            break;
        }
    if (stores.empty()) inFlight_.erase(it);
}

bool DiskCache::write(const std::string& dir, const std::string& key, uint64_t seq, std::string_view bytes,
                      double expires) {
    const std::string slot = slotOf(dir, key);
    const std::string dataName = freshDataName(hashName(key));
    const std::string dataPath = files::join(dir, dataName);
    std::shared_ptr<const std::function<bool(std::string_view)>> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        writing_.insert(dataName);
        hook = writeHook_;
    }
    bool written = files::makeDirectories(dir, 0700) && files::writeAtomic(dataPath, bytes, 0600);
    if (written && hook && !(*hook)(bytes)) {
        files::remove(dataPath);
        written = false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    writing_.erase(dataName);
    auto it = inFlight_.find(slot);
    const bool standing = it != inFlight_.end() && std::any_of(it->second.begin(), it->second.end(),
                                                                [&](const InFlight& s) { return s.seq == seq; });
    if (!written) {
        // As if never asked: what stood before it, an older store on its way too, still does.
        dropLocked(slot, seq);
        return false;
    }
    // A newer store was written or a remove came meanwhile: that stands, this one is over.
    if (!standing) {
        files::remove(dataPath);
        return true;
    }
    if (!commit(dir, key, dataName, bytes.size(), expires)) {
        files::remove(dataPath);
        dropLocked(slot, seq);
        return false;
    }
    // The entry is now this store's value: older ones on their way would take the key back.
    auto& stores = it->second;
    stores.erase(stores.begin(), std::find_if(stores.begin(), stores.end(), [&](const InFlight& s) { return s.seq > seq; }));
    if (stores.empty()) inFlight_.erase(it);
    return true;
}

bool DiskCache::storeData(std::string_view key, std::string_view bytes, std::optional<double> timeOut) {
    std::string dir;
    uint64_t seq = 0;
    double expires = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = folderLocked();
        seq = nextSeq_++;
        expires = Clock::nowSeconds() + timeOut.value_or(defaultTimeOut_);
        // Without bytes to show: until it is written, readers keep seeing what stands.
        inFlight_[slotOf(dir, key)].push_back(InFlight{seq, nullptr, expires});
    }
    try {
        return write(dir, std::string(key), seq, bytes, expires);
    } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        dropLocked(slotOf(dir, key), seq);
        throw;
    }
}

void DiskCache::storeDataInBackground(std::string_view key, std::shared_ptr<const std::string> bytes,
                                      std::optional<double> timeOut) {
    if (!bytes) return;
    std::string dir;
    uint64_t seq = 0;
    double expires = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = folderLocked();  // the home it was stored under, whatever changes meanwhile
        seq = nextSeq_++;
        // Its lifetime runs from now, however long the write waits for a worker.
        expires = Clock::nowSeconds() + timeOut.value_or(defaultTimeOut_);
        inFlight_[slotOf(dir, key)].push_back(InFlight{seq, bytes, expires});
        ++backgroundStores_;
    }
    auto task = [this, dir, key = std::string(key), seq, bytes, expires] {
        try {
            if (!write(dir, key, seq, *bytes, expires)) Log::warning("DiskCache: an entry could not be written");
        } catch (const std::exception& e) {
            Log::warning(std::string("DiskCache: an entry could not be written: ") + e.what());
        }
        std::lock_guard<std::mutex> lock(mutex_);
        // Unwritten, its bytes no longer stand in for the entry.
        dropLocked(slotOf(dir, key), seq);
        --backgroundStores_;
        backgroundDone_.notify_all();
    };
    // At quit the pool refuses work: the entry is written here then.
    if (!WorkerPool::shared().post(task)) task();
}

std::shared_ptr<const std::string> DiskCache::pendingData(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const InFlight* shown = shownLocked(slotOf(folderLocked(), key));
    if (!shown || !(Clock::nowSeconds() < shown->expires)) return nullptr;
    return shown->bytes;
}

void DiskCache::setReadHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    readHook_ = hook ? std::make_shared<const std::function<void()>>(std::move(hook)) : nullptr;
}

void DiskCache::setWriteHook(std::function<bool(std::string_view)> hook) {
    std::lock_guard<std::mutex> lock(mutex_);
    writeHook_ = hook ? std::make_shared<const std::function<bool(std::string_view)>>(std::move(hook)) : nullptr;
}

void DiskCache::waitForBackgroundStores() {
    std::unique_lock<std::mutex> lock(mutex_);
    backgroundDone_.wait(lock, [&] { return backgroundStores_ == 0; });
}

bool DiskCache::storeFile(std::string_view key, const std::string& path, std::optional<double> timeOut) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    auto size = files::size(path);
    if (!size || files::isDirectory(path) || !files::makeDirectories(dir, 0700)) return false;
    const std::string dataName = freshDataName(hashName(key));
    const std::string dataPath = files::join(dir, dataName);
    if (!files::move(path, dataPath)) return false;
    if (!commit(dir, key, dataName, *size, Clock::nowSeconds() + timeOut.value_or(defaultTimeOut_))) {
        files::move(dataPath, path);
        return false;
    }
    // Whatever was on its way for the key is older than this.
    inFlight_.erase(slotOf(dir, key));
    return true;
}

std::optional<std::string> DiskCache::data(std::string_view key) const {
    int fd = -1;
    uint64_t size = 0;
    std::shared_ptr<const std::string> pending;
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string dir = folderLocked();
        if (const InFlight* shown = shownLocked(slotOf(dir, key))) {
            // Newer than the file: the file must not answer, even once these are over.
            if (!(Clock::nowSeconds() < shown->expires)) return std::nullopt;
            pending = shown->bytes;
        } else {
            auto e = readEntry(dir, key);
            if (!e) return std::nullopt;
            // Opened under the lock, read outside it: a data file is never rewritten, and one a
            // later store replaces meanwhile stays readable through the open descriptor.
            fd = ::open(files::join(dir, e->dataName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
            if (fd < 0) return std::nullopt;
            size = e->size;
            hook = readHook_;
        }
    }
    if (pending) return *pending;  // copied outside the lock: a large body holds up nobody
    if (hook) (*hook)();
    return readOpened(fd, size);
}

std::optional<std::string> DiskCache::text(std::string_view key) const {
    auto bytes = data(key);
    if (!bytes || !url::isValidUtf8(*bytes)) return std::nullopt;
    return bytes;
}

bool DiskCache::contains(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    if (const InFlight* shown = shownLocked(slotOf(dir, key))) return Clock::nowSeconds() < shown->expires;
    return readEntry(dir, key).has_value();
}

std::optional<std::string> DiskCache::filePath(std::string_view key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    // Newer bytes are on their way to a file: the one there now is out of date.
    if (shownLocked(slotOf(dir, key))) return std::nullopt;
    auto e = readEntry(dir, key);
    if (!e) return std::nullopt;
    return files::join(dir, e->dataName);
}

bool DiskCache::remove(std::string_view key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    // A store on its way is older than this: it must not bring the entry back.
    inFlight_.erase(slotOf(dir, key));
    const std::string hash = hashName(key);
    auto e = parseMeta(dir, hash);
    if (e && e->keyHex != hexOf(key)) return true;  // not this key's entry
    bool ok = files::remove(files::join(dir, hash + ".meta"));
    if (e) ok = files::remove(files::join(dir, e->dataName)) && ok;
    return ok;
}

bool DiskCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    // Only this folder's stores on their way: another home's still land there.
    const std::string prefix = slotOf(dir, "");
    for (auto it = inFlight_.lower_bound(prefix); it != inFlight_.end() && it->first.rfind(prefix, 0) == 0;)
        it = inFlight_.erase(it);
    return files::removeAll(dir);
}

size_t DiskCache::removeExpired() {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folderLocked();
    const double now = Clock::nowSeconds();
    size_t removed = 0;
    std::set<std::string> keep;
    const auto names = files::list(dir);
    for (const auto& name : names) {
        if (!endsWith(name, ".meta")) continue;
        const std::string hash = name.substr(0, name.size() - 5);
        auto e = parseMeta(dir, hash);
        if (e && isLive(dir, *e, now)) {
            keep.insert(name);
            keep.insert(e->dataName);
            continue;
        }
        files::remove(files::join(dir, name));
        ++removed;
    }
    // Data files no live entry names: left by an entry just removed or by an interrupted store.
    // Not those being written now, nor their temporary siblings.
    const auto beingWritten = [&](const std::string& name) {
        auto it = writing_.upper_bound(name);
        return it != writing_.begin() && name.rfind(*std::prev(it), 0) == 0;
    };
    for (const auto& name : names)
        if (!keep.count(name) && !endsWith(name, ".meta") && !beingWritten(name)) files::remove(files::join(dir, name));
    return removed;
}

}  // namespace kit
