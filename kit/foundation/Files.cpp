/*
 * Path and file helpers: name checks and joining, reading, atomic writing, copying, moving,
 * removal and listing. Writes go to a uniquely named sibling that is renamed over the target, so a
 * reader sees old or new content, never a partial file; copy and cross-device move build on it.
 * Failures come back as return values, often with a log warning.
 */
#include "kit/foundation/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>

#include "kit/foundation/Log.h"

namespace fs = std::filesystem;

namespace kit::files {

bool isSafeName(std::string_view name) {
    // Only letters, digits, '.', '_' and '-' are allowed, with no "..": "a.json" passes, "a/b" and
    // "x..y" do not.
    if (name.empty() || name.size() > 255 || name == "." || name.find("..") != std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

std::optional<std::string> safeJoin(std::string_view root, std::string_view name) {
    if (!isSafeName(name)) return std::nullopt;
    return join(root, name);
}

std::string join(std::string_view dir, std::string_view name) {
    while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    std::string out(dir);
    // Trailing slashes on dir and leading ones on name are stripped first, so join("a/", "/b") and
    // join("a", "b") both give "a/b".
    if (out.empty() || out.back() != '/') out += '/';
    out += name;
    return out;
}

bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool makeDirectories(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    std::string cur;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Creates each prefix that ends before a '/', then the whole path: "/a/b" makes "/a", then
        // "/a/b"; existing ones pass via EEXIST.
        pos = path.find('/', pos + 1);
        cur = path.substr(0, pos);
        if (cur.empty()) continue;
        if (::mkdir(cur.c_str(), mode) != 0 && errno != EEXIST) {
            Log::warning("mkdir failed: " + cur);
            return false;
        }
    }
    // EEXIST also comes back when a plain file sits there, so this confirms a directory.
    return isDirectory(path);
}

bool ensurePrivateFile(const std::string& path) {
    // Read-only is enough to create and to change the mode; O_CREAT never truncates.
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::warning("cannot open " + path);
        return false;
    }
    struct stat st {};
    // Only a regular file counts; a directory or device at the path fails.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && (st.st_mode & 0777) != 0600) ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok) Log::warning("cannot make " + path + " private");
    return ok;
}

std::optional<std::string> readStart(const std::string& path, uint64_t most) {
    // O_NONBLOCK keeps the open from hanging on a FIFO; such non-regular files then give nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // At most 'most' bytes and no more than the size at open; a file that shrinks gives the
        // shorter content, a read error gives nothing.
        std::string data(size_t(std::min<uint64_t>(most, uint64_t(st.st_size))), '\0');
        size_t got = 0;
        bool failed = false;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += size_t(n);
        }
        data.resize(got);
        if (!failed) out = std::move(data);
    }
    ::close(fd);
    return out;
}

std::optional<std::string> read(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string out;
    struct stat st {};
    if (::fstat(::fileno(f), &st) == 0 && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool bad = std::ferror(f);
    std::fclose(f);
    if (bad) return std::nullopt;
    return out;
}

namespace {
std::string temporarySibling(const std::string& path) {
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 rng{std::random_device{}()};
    // Process id, a per-process counter and a random part keep concurrent writers, here or in
    // another process, from picking the same name.
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(rng() % 1000000);
}
}  // namespace

bool writeAtomic(const std::string& path, std::string_view data, unsigned mode, bool durable) {
    const std::string tmp = temporarySibling(path);
    // O_EXCL makes a name clash fail instead of writing into another writer's file.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        Log::warning("cannot write " + path);
        return false;
    }
    // Creation applied the umask (never wider than mode); this makes it exact.
    ::fchmod(fd, mode);
    size_t off = 0;
    bool ok = true;
    while (off < data.size()) {
        ssize_t w = ::write(fd, data.data() + off, data.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(w);
    }
    if (ok && durable && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    // The target changes only after every earlier step succeeded; fsync runs only when durable is
    // asked for.
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(tmp.c_str());
        Log::warning("cannot write " + path);
    }
    return ok;
}

bool copy(const std::string& from, const std::string& to) {
    auto data = read(from);
    if (!data) return false;
    struct stat st {};
    // The copy keeps the source's permission bits, or 0600 when they cannot be read.
    unsigned mode = ::stat(from.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0600;
    return writeAtomic(to, *data, mode);
}

bool move(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    // rename cannot cross file systems (EXDEV); then the data is copied and the source removed,
    // and success needs both.
    if (errno == EXDEV && copy(from, to)) return remove(from);
    return false;
}

bool remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
    // Success means the path is gone, so removing something already missing succeeds.
    return !exists(path);
}

bool removeAll(const std::string& path) {
    // The walk stops at the first entry that changed under it (another thread removed a file
    // or added one) and leaves the rest; a few more walks take what is left.
    constexpr int kWalks = 8;
    for (int walk = 0; walk < kWalks; ++walk) {
        std::error_code ec;
        fs::remove_all(path, ec);
        if (!exists(path)) return true;
        // Only these two errors, a vanished or refilled entry, earn another walk; any other stops.
        if (ec != std::errc::no_such_file_or_directory && ec != std::errc::directory_not_empty) return false;
    }
    return false;
}

std::optional<uint64_t> size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<uint64_t> freeSpace(const std::string& path) {
    struct statvfs sv {};
    if (::statvfs(path.c_str(), &sv) != 0) return std::nullopt;
    // Space open to unprivileged users: 1000 available blocks of 4096 bytes give 4,096,000.
    return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
}

std::vector<std::string> list(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorted because directory order is unspecified; an unreadable directory gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kit::files
