/*
 * Collects device details and usage events and sends them to the statistics service. Events are
 * appended as CRLF-ended lines to numbered files under Documents/<folder>. reportEvents renames
 * the current files to "-upload-" names under the file lock, then posts each one with a header
 * line to the worker pool; a file is deleted only after a 200 reply. Short reports are GET queries
 * sent once; exception reports are first stored as JSON and then posted synchronously, and
 * sendStoredExceptionReports resends stored ones. fieldsMutex_ guards the device fields and the
 * geocoder, fileMutex_ guards the log files, and uploadsMutex_ guards the in-flight set;
 * reportEvents takes fileMutex_ before uploadsMutex_.
 */
#include "Classes/ExceptionReportting/ReportingCore.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string_view>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"

namespace {

using kit::text::orNull;

// Fills the "%@", "%d", "%lf" and "%f" placeholders of a wire format in order.
std::string fill(std::string_view format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    // Values fill placeholders from left to right. A placeholder past the last value becomes
    // empty, and any other "%x" pair is copied literally. Example: fill("a=%@&n=%d", {"x", "3"})
    // gives "a=x&n=3".
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            size_t len = 0;
            if (format[i + 1] == '@' || format[i + 1] == 'd' || format[i + 1] == 'f') len = 2;
            else if (format.substr(i + 1, 2) == "lf") len = 3;
            if (len) {
                if (next < values.size()) out += values[next++];
                // Skips the rest of the placeholder: one more character for the two-character
                // forms, two more for "%lf".
                i += len - 1;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// A query value escaped on its own, so no "&" or "=" inside it can split the query.
std::string q(const std::optional<std::string>& value) { return kit::url::escapeValue(orNull(value)); }
std::string q(const std::string& value) { return kit::url::escapeValue(value); }
// Integers need no escaping.
std::string q(int value) { return std::to_string(value); }

const char* kExceptionFilePrefix = "exception-";

}  // namespace

ReportingCore::ReportingCore(std::string folder, std::string filePrefix)
    : folder_(std::move(folder)), filePrefix_(std::move(filePrefix)) {}

ReportingCore::~ReportingCore() = default;

std::string ReportingCore::statisticsHost() { return kit::Settings::shared().get(kit::Settings::kStatisticsHost); }

std::string ReportingCore::statisticsOrigin() {
    return kit::Settings::shared().origin(kit::Settings::kStatisticsScheme, kit::Settings::kStatisticsHost);
}

// The seconds are truncated toward zero, then narrowed to int.
int ReportingCore::nowWholeSeconds() { return static_cast<int>(static_cast<long long>(kit::Clock::nowSeconds())); }

// ---------------------------------------------------------------- registration

void ReportingCore::registerApp(const std::string& appKey, const std::string& tjVer) {
    {
        std::lock_guard<std::mutex> lock(fieldsMutex_);
        fields_.appKey = appKey;
        fields_.tjVer = tjVer;
    }
    // The order is: the stored key and version, then the device step, which installs the exception
    // callback and ends in afterInitDevice, then the persisted start time and run count.
    _initDevice();
    _initAppStartTime();
    _initAppUsedTimes();
}

void ReportingCore::_initDevice() {
    // The callback is installed on every registration, but setUncaughtExceptionHandler installs
    // the terminate handler only once.
    installExceptionCallback();
    {
        std::lock_guard<std::mutex> lock(fieldsMutex_);
        fields_.bundleVersion = kit::Bundle::main().version();
        fields_.uniqueIdentifier = kit::Device::identifier();
        // If the locale setting is missing, "zh_CN" is used.
        fields_.currentLocale = kit::Settings::shared().find("locale").value_or("zh_CN");
        fields_.currentSystemName = kit::Device::systemName();
        fields_.currentSystemVersion = kit::Device::systemVersion();
        fields_.currentModel = kit::Device::model();
        // The screen setting "4" selects the taller "320*568". Any other value, or none, gives
        // "320*480".
        const bool tall = kit::Settings::shared().get(kit::Settings::kScreen) == "4";
        fields_.currentScreen = tall ? "320*568" : "320*480";
    }
    _updateDevice();
    afterInitDevice();
}

void ReportingCore::_updateDevice() {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    fields_.currentOrientation = kOrientationPortrait;
}

void ReportingCore::_initScreen() {
    const bool tall = kit::Settings::shared().get(kit::Settings::kScreen) == "4";
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    // This is written with %f, so it reads "320.000000*568.000000", unlike the plain integers
    // _initDevice stores.
    fields_.currentScreen = kit::text::formatC("%f*%f", 320.0, tall ? 568.0 : 480.0);
}

void ReportingCore::_initAppStartTime() {
    auto& d = kit::UserDefaults::standard();
    if (!d.objectForKey(kAppStartTimeKey)) d.setInteger(kAppStartTimeKey, 0);
    // Overwritten on each registration. reportStartInfo subtracts it from the report time to get
    // run_interval.
    d.setInteger(kAppStartTimeKey, nowWholeSeconds());
    d.synchronize();
}

void ReportingCore::_initAppUsedTimes() {
    auto& d = kit::UserDefaults::standard();
    if (!d.objectForKey(kAppUsedTimesKey)) d.setInteger(kAppUsedTimesKey, 0);
    // A missing key reads as 0, so the first registration records 1.
    d.setInteger(kAppUsedTimesKey, d.integerForKey(kAppUsedTimesKey) + 1);
    d.synchronize();
}

ReportingFields ReportingCore::fields() const {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    // Returns a copy taken under the lock, so callers can build queries without holding
    // fieldsMutex_.
    return fields_;
}

void ReportingCore::setFields(ReportingFields f) {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    fields_ = std::move(f);
}

// ---------------------------------------------------------------- the event log

std::string ReportingCore::folderPath() const {
    const std::string dir = kit::files::join(kit::Paths::documents(), folder_);
    // The folder is created on every call, so every path built from it has an existing parent.
    kit::files::makeDirectories(dir);
    return dir;
}

std::string ReportingCore::pathFor(int n) const {
    return kit::files::join(folderPath(), filePrefix_ + "-" + std::to_string(n));
}

std::string ReportingCore::getWritableFilename() const {
    // Returns the first numbered file below kMaxFileSize. A missing file reads as size 0, so the
    // first gap is chosen. Example: with reporting-0 and reporting-1 full and reporting-2 missing,
    // the result is reporting-2.
    for (int n = 0;; ++n) {
        std::string path = pathFor(n);
        if (getFilesizeAtItemPath(path) < kMaxFileSize) return path;
    }
}

std::vector<std::string> ReportingCore::getReportingFiles() const {
    std::vector<std::string> out;
    // Collects consecutive files from 0 and stops at the first missing one, or after the first one
    // that is not yet full. Example: with -0 full, -1 half full and -2 absent, the result is [-0,
    // -1].
    for (int n = 0;; ++n) {
        std::string path = pathFor(n);
        if (!kit::files::exists(path)) break;
        out.push_back(path);
        if (getFilesizeAtItemPath(path) < kMaxFileSize) break;
    }
    return out;
}

int ReportingCore::getFilesizeAtItemPath(const std::string& path) {
    auto size = kit::files::size(path);
    // An unknown size counts as 0, so getWritableFilename treats that file as writable.
    return size ? static_cast<int>(*size) : 0;
}

void ReportingCore::removeEventFileAtItemPath(const std::string& path) { kit::files::remove(path); }

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Where the complete lines of a log end: past the last line end. A log written by lines
// whose tail has no line end was cut short while an event was written (a crash or power
// loss mid-write): that torn line is not an event. A file with no line end at all is not
// ours to judge and counts whole.
size_t completeLinesEnd(std::string_view bytes) {
    // Examples: "a\r\nb" keeps 3 bytes, "a\r\n" and "abc" keep every byte, and an empty text keeps
    // nothing.
    if (bytes.empty() || bytes.ends_with(kLineEnd)) return bytes.size();
    const size_t at = bytes.rfind(kLineEnd);
    return at == std::string_view::npos ? bytes.size() : at + kLineEnd.size();
}

// The same decision from the end of an open log, reading back in blocks: the size to keep.
std::optional<off_t> completeLinesSize(int fd, off_t size) {
    constexpr off_t kBlock = 4096;
    std::string tail;
    for (off_t end = size; end > 0;) {
        const off_t begin = std::max<off_t>(0, end - kBlock);
        std::string block(size_t(end - begin), '\0');
        // A short or failed read gives nullopt. writeLine then drops the event without changing
        // the log.
        if (::pread(fd, block.data(), block.size(), begin) != ssize_t(block.size())) return std::nullopt;
        tail = block + tail;
        // Only the first block can end the log; later blocks only look further back.
        if (end == size && std::string_view(tail).ends_with(kLineEnd)) return size;
        const size_t at = std::string_view(tail).rfind(kLineEnd);
        // at counts from begin, because tail always starts at the block just read. Example: size
        // 5000 with the last line end at 100. Block 904..5000 has none; then block 0..904 plus
        // byte 904 finds it, and the result is 102.
        if (at != std::string_view::npos) return begin + off_t(at + kLineEnd.size());
        // Keep the last byte: a line end may straddle two blocks.
        tail.erase(1);
        end = begin;
    }
    return size;  // no line end at all: kept whole
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted call is retried and a partial write loops on the remaining bytes. An
        // error or a zero-byte write fails.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

}  // namespace

std::string ReportingCore::completeLines(std::string bytes) {
    bytes.resize(completeLinesEnd(bytes));
    return bytes;
}

bool ReportingCore::writeLine(const std::string& line) {
    // fileMutex_ keeps appends apart from reportEvents' renames, so an event never lands in a file
    // that is being set aside.
    std::lock_guard<std::mutex> lock(fileMutex_);
    const std::string path = getWritableFilename();
    // Appended in one write per event: the cost stays the same however full the log is.
    // Not flushed each time, as before.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        kit::Log::error("cannot open the event log " + path + "; the event is dropped");
        return false;
    }
    // A log left by an older build may be readable by others: it is ours alone from now on.
    if (::fchmod(fd, 0600) != 0) kit::Log::warning("cannot make the event log " + path + " private");
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    off_t size = ok ? st.st_size : 0;
    std::string bytes = line;
    if (ok && size > 0) {
        char last[2] = {0, 0};
        // Reads the last one or two bytes. For a one-byte file last[0] stays 0, so it never
        // matches a line end and the backward scan decides.
        const off_t n = std::min<off_t>(size, 2);
        ok = ::pread(fd, last + 2 - n, size_t(n), size - n) == n;
        if (ok && std::string_view(last, 2) != kLineEnd) {
            const std::optional<off_t> keep = completeLinesSize(fd, size);
            ok = keep.has_value();
            if (ok && *keep < size) {
                kit::Log::warning("the event log " + path + " ended in a torn line; it is dropped");
                ok = ::ftruncate(fd, *keep) == 0;
                // size now holds the cut length, which the rollback below restores if the write
                // fails.
                size = *keep;
            } else if (ok) {
                // No line end anywhere: the bytes stay, the event starts a line of its own.
                bytes.insert(0, kLineEnd);
            }
        }
    }
    if (ok && !writeAll(fd, bytes)) {
        // Back to the size before, so no part of this event is left to tear the next one.
        if (::ftruncate(fd, size) != 0) kit::Log::error("cannot cut the event log " + path + " back");
        ok = false;
    }
    ::close(fd);
    if (!ok) kit::Log::error("cannot write the event log " + path + " (disk full?); the event is dropped");
    return ok;
}

bool ReportingCore::pushEvent(int eventId, const std::optional<std::string>& paraString) {
    // Example: event 109001 with para "a=1" at time T writes
    // "event_id=109001&event_time=T&a=1\r\n".
    const std::string line = "event_id=" + std::to_string(eventId) + "&event_time=" +
                             std::to_string(nowWholeSeconds()) + "&" + orNull(paraString) + "\r\n";
    return writeLine(line);
}

bool ReportingCore::pushEvent(int eventId, const std::vector<std::pair<std::string, std::string>>& paraDictionary) {
    std::string line = "event_id=" + std::to_string(eventId) + "&event_time=" + std::to_string(nowWholeSeconds());
    // Pairs are appended in vector order as "&key=value", before the closing line end.
    for (const auto& [key, value] : paraDictionary) line += "&" + key + "=" + value;
    line += "\r\n";
    return writeLine(line);
}

bool ReportingCore::appendLines(const std::string& lines) {
    // An empty text counts as written, and the log is not opened.
    if (lines.empty()) return true;
    return writeLine(lines);
}

// ---------------------------------------------------------------- uploads

std::string ReportingCore::headerLine(const ReportingFields& f) const {
    // Sent as the first line of each upload, ahead of the file's complete lines.
    return "tj_ver=" + orNull(f.tjVer) + "&sub_type=use&client_ver=" + orNull(f.bundleVersion) +
           "&client_id=" + orNull(f.appKey) + "&uid=" + orNull(f.uniqueIdentifier) + "\r\n";
}

std::string ReportingCore::uploadName(const ReportingFields& f) {
    // Seconds with six decimals keep the names of two uploads in the same second apart.
    return "events-" + orNull(f.appKey) + "-" + kit::text::fixed(kit::Clock::nowSeconds(), 6) + ".txt";
}

std::vector<std::string> ReportingCore::pendingUploads() const {
    const std::string dir = folderPath();
    const std::string mark = filePrefix_ + "-upload-";
    std::vector<std::string> out;
    for (const std::string& name : kit::files::list(dir))
        if (name.rfind(mark, 0) == 0) out.push_back(kit::files::join(dir, name));
    return out;  // sorted by name: oldest first
}

std::string ReportingCore::setAside(const std::string& path) const {
    const auto stamp = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const std::string base = path.substr(path.rfind('/') + 1);
    // Takes the number after "<prefix>-": "reporting-3" gives "3". It is printed as 000003 after a
    // 16-digit microsecond stamp, so names sort by time and then by number.
    const std::string n = base.substr(filePrefix_.size() + 1);
    // If a name is taken, up to 1000 later stamps are tried. A failed move stops at once and gives
    // an empty path, which reportEvents logs and skips.
    for (int extra = 0; extra < 1000; ++extra) {
        std::string name = filePrefix_ + "-upload-" + kit::text::formatC("%016lld", static_cast<long long>(stamp + extra)) +
                           "-" + kit::text::formatC("%06d", std::atoi(n.c_str()));
        std::string target = kit::files::join(folderPath(), name);
        if (kit::files::exists(target)) continue;
        if (kit::files::move(path, target)) return target;
        break;
    }
    return {};
}

void ReportingCore::reportEvents() {
    std::vector<std::string> toSend;
    {
        std::lock_guard<std::mutex> files(fileMutex_);
        std::vector<std::string> current = getReportingFiles();
        std::vector<std::string> pending;
        {
            std::lock_guard<std::mutex> lock(uploadsMutex_);
            for (auto& p : pendingUploads())
                if (!inFlight_.count(p)) pending.push_back(p);
        }
        if (current.empty() && pending.empty()) return;
        // The throttle checks the oldest pending upload first; if there is none, it checks the
        // oldest live file.
        const std::string& first = pending.empty() ? current.front() : pending.front();
        const long long size = getFilesizeAtItemPath(first);
        const int now = nowWholeSeconds();
        const int last = static_cast<int>(kit::UserDefaults::standard().integerForKey(kLastReportTimeKey));
        // A log smaller than kSmallFileSize is not sent in the same second as the last successful
        // upload. A larger log is always sent.
        if (size < kSmallFileSize && now == last) return;
        toSend = pending;
        // Set aside before reading: events that arrive meanwhile go to a new file.
        for (const std::string& path : current) {
            std::string aside = setAside(path);
            if (aside.empty()) {
                kit::Log::warning("cannot set the event log " + path + " aside for upload");
                continue;
            }
            toSend.push_back(aside);
        }
    }
    const ReportingFields f = fields();
    auto self = shared_from_this();
    for (const std::string& path : toSend) {
        auto bytes = kit::files::read(path);
        if (!bytes) continue;  // stays for the next upload
        // completeLines drops a torn last line, so a partly written event is never uploaded.
        UploadJob job{headerLine(f) + completeLines(std::move(*bytes)), uploadName(f), path};
        {
            std::lock_guard<std::mutex> lock(uploadsMutex_);
            inFlight_.insert(path);
        }
        kit::WorkerPool::shared().post([self, job = std::move(job)] {
            self->_reportEventsThread(job);
            // The file leaves the in-flight set whether or not the upload worked. A failed file is
            // found again as pending by the next call.
            std::lock_guard<std::mutex> lock(self->uploadsMutex_);
            self->inFlight_.erase(job.source);
        });
    }
}

std::string ReportingCore::makeUploadBoundary() {
    std::string uuid = kit::Digest::uuid();
    // A valid UUID gives the boundary. Otherwise, two draws from a 64-bit Mersenne Twister seeded
    // by two random_device values give 32 hex digits.
    if (kit::Digest::isUuid(uuid)) return "Boundary-" + uuid;
    std::random_device rd;
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    return "Boundary-" + kit::text::formatC("%016llX%016llX", static_cast<unsigned long long>(gen()),
                                            static_cast<unsigned long long>(gen()));
}

std::string ReportingCore::uploadBody(const std::string& boundary, const std::string& filename, const std::string& data) {
    // The service expects the leading CR LF, the quoted type and no closing "--".
    std::string body = "\r\n--" + boundary + "\r\nContent-Disposition: form-data; name=\"tongji\"; filename=\"" +
                       filename + "\"\r\nContent-Type: \"text/plain\"\r\n\r\n";
    body += data;
    body += "\r\n--" + boundary + "\r\n";
    return body;
}

bool ReportingCore::_reportEventsThread(const UploadJob& job) {
    try {
        const std::string boundary = makeUploadBoundary();
        auto request = kit::HttpRequest::create(statisticsOrigin() + kUploadPath);
        request->setTimeOutSeconds(kUploadTimeOutSeconds);
        request->addRequestHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
        request->setPostBody(uploadBody(boundary, job.filename, job.data));
        const bool finished = request->startSynchronous();
        // Only a finished request with status 200 counts as success. Anything else keeps the file
        // for a later call.
        if (!finished || request->responseStatusCode() != 200) {
            kit::Log::warning("event upload failed (" + std::to_string(request->responseStatusCode()) + " " +
                              request->error().message + "); kept for the next upload");
            return false;
        }
        auto& d = kit::UserDefaults::standard();
        if (!d.objectForKey(kLastReportTimeKey)) d.setInteger(kLastReportTimeKey, 0);
        // The time of this success is what the same-second throttle in reportEvents compares
        // against.
        d.setInteger(kLastReportTimeKey, nowWholeSeconds());
        d.synchronize();
        // The file is deleted only after the reply, so a crash during the upload leaves it to be
        // sent again.
        removeEventFileAtItemPath(job.source);
        return true;
    } catch (const std::exception& e) {
        kit::Log::error(std::string("event upload: ") + e.what());
        return false;
    }
}

// ---------------------------------------------------------------- reports

void ReportingCore::reportStartInfo() {
    const ReportingFields f = fields();
    auto& d = kit::UserDefaults::standard();
    // Example: registered at T and reported at T + 90, this gives run_interval=90.
    const int interval = nowWholeSeconds() - static_cast<int>(d.integerForKey(kAppStartTimeKey));
    const int runs = static_cast<int>(d.integerForKey(kAppUsedTimesKey));
    _pushData(fill("tj_ver=%@&sub_type=env&client_ver=%@&client_id=%@&uid=%@&os=%@&os_ver=%@&screen=%@&run_interval=%d&"
                   "run_num=%d",
                   {q(f.tjVer), q(f.bundleVersion), q(f.appKey), q(f.uniqueIdentifier), q(f.currentSystemName),
                    q(f.currentSystemVersion), q(f.currentScreen), q(interval), q(runs)}));
}

void ReportingCore::startSession() {
    // Resets the orientation to portrait before it is sent.
    _updateDevice();
    const ReportingFields f = fields();
    _pushData(fill("type=startSession&appKey=%@&bundleVersion=%@&uniqueIdentifier=%@&currentLocale=%@&currentSystemName="
                   "%@&currentSystemVersion=%@&currentModel=%@&currentOrientation=%d",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(f.currentLocale), q(f.currentSystemName),
                    q(f.currentSystemVersion), q(f.currentModel), q(f.currentOrientation)}));
}

void ReportingCore::endSession() {
    const ReportingFields f = fields();
    // Sent on the calling thread, which waits for the load, unlike the other reports that are
    // posted to the worker pool.
    _pushDataThread(fill("type=endSession&appKey=%@&uniqueIdentifier=%@", {q(f.appKey), q(f.uniqueIdentifier)}));
}

void ReportingCore::reportMemoryWarning() {
    const ReportingFields f = fields();
    // The empty parameter names are what the service reads.
    _pushData(fill("type=addMemoryWarning&=%@&=%@&=%@&=%@&=%@&=%@&=%@&=%d",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(f.currentLocale), q(f.currentSystemName),
                    q(f.currentSystemVersion), q(f.currentModel), q(f.currentOrientation)}));
}

void ReportingCore::reportTag(const std::string& tag) {
    const ReportingFields f = fields();
    _pushData(fill("type=addTag&appKey=%@&bundleVersion=%@&uniqueIdentifier=%@&tag=%@",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(tag)}));
}

void ReportingCore::reportUserInput(const std::string& input) {
    const ReportingFields f = fields();
    _pushData(fill("type=addUserInput&appKey=%@&bundleVersion=%@&uniqueIdentifier=%@&input=%@",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(input)}));
}

void ReportingCore::reportDeviceOrientation() {
    _updateDevice();
    const ReportingFields f = fields();
    _pushData(fill("type=addDeviceOrientation&appKey=%@&bundleVersion=%@&uniqueIdentifier=%@&currentOrientation=%d",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(f.currentOrientation)}));
}

void ReportingCore::setGeocoder(Geocoder geocoder) {
    std::lock_guard<std::mutex> lock(fieldsMutex_);
    geocoder_ = std::move(geocoder);
}

void ReportingCore::reportUserLocation(const std::optional<ReportingCoordinate>& location) {
    if (!location) return;
    Geocoder geocoder;
    {
        std::lock_guard<std::mutex> lock(fieldsMutex_);
        // The geocoder is copied under the lock so that it runs without holding fieldsMutex_.
        geocoder = geocoder_;
    }
    // With no geocoder, the location is reported at once, on the caller's thread, as an unknown
    // place.
    if (!geocoder) {
        reverseGeocoderDidFailWithError(*location);
        return;
    }
    // A weak pointer, so a result that arrives after the client is gone is dropped.
    std::weak_ptr<ReportingCore> weak = weak_from_this();
    const ReportingCoordinate coordinate = *location;
    geocoder(coordinate, [weak, coordinate](std::optional<std::pair<std::string, std::string>> place) {
        auto self = weak.lock();
        if (!self) return;
        if (place) self->reverseGeocoderDidFindPlacemark(coordinate, place->first, place->second);
        else self->reverseGeocoderDidFailWithError(coordinate);
    });
}

void ReportingCore::reverseGeocoderDidFindPlacemark(const ReportingCoordinate& c, const std::string& locality,
                                                    const std::string& countryCode) {
    const ReportingFields f = fields();
    // Latitude and longitude fill the two %lf slots as text with six decimals.
    _pushData(fill("type=addUserLocation&appKey=%@&bundleVersion=%@&uniqueIdentifier=%@&latitude=%lf&longitude=%lf&"
                   "locality=%@&country=%@",
                   {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), kit::text::fixed(c.latitude, 6),
                    kit::text::fixed(c.longitude, 6), q(locality), q(countryCode)}));
}

void ReportingCore::reverseGeocoderDidFailWithError(const ReportingCoordinate& c) {
    reverseGeocoderDidFindPlacemark(c, "Unknown locality", "Unknown country");
}

void ReportingCore::openURL(const std::string& url) {
    const ReportingFields f = fields();
    _pushData(fill("addURL&=%@&=%@&=%@&=%@", {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(url)}));
}

std::string ReportingCore::exceptionFolder() const {
    // Example: folder "reporting" gives Documents/reporting_exceptions.
    return kit::files::join(kit::Paths::documents(), folder_ + "_exceptions");
}

size_t ReportingCore::uploadsInFlight() {
    std::lock_guard<std::mutex> lock(uploadsMutex_);
    // The number of event uploads that have been posted and have not yet finished.
    return inFlight_.size();
}

void ReportingCore::reportException(const AppException& exception) {
    try {
        const ReportingFields f = fields();
        PostReport report;
        report.url = fill("addException&=%@&=%@&=%@&=%@&=%@&=%@&=%@&=%@&=%@&=%d",
                          {q(f.appKey), q(f.bundleVersion), q(f.uniqueIdentifier), q(exception.name),
                           q(exception.description()), q(f.currentLocale), q(f.currentSystemName),
                           q(f.currentSystemVersion), q(f.currentModel), q(f.currentOrientation)});
        report.fields = {{"stacktrace", decodedExceptionStackTrace(exception)}};
        // Kept on disk first: the process is about to end and the send may not finish.
        kit::ValueDict stored{{"url", kit::Value(report.url)}, {"stacktrace", kit::Value(report.fields[0].second)}};
        const std::string folder = exceptionFolder();
        kit::files::makeDirectories(folder);
        // The file is named exception-<seconds with six decimals>-<first 8 UUID characters>.
        // sendStoredExceptionReports reads only files with this prefix.
        const std::string path = kit::files::join(
            folder, kExceptionFilePrefix + kit::text::formatC("%.6f", kit::Clock::nowSeconds()) + "-" +
                                   kit::Digest::uuid().substr(0, 8));
        const bool kept = kit::files::writeAtomic(path, kit::Value(stored).toJson());
        // Posted synchronously with the exception time-out. The stored copy is removed only when
        // both the write and the send succeeded.
        if (_postDataThread(report, kExceptionReportTimeOutSeconds) && kept) kit::files::remove(path);
    } catch (...) {
        // The process is ending; a report that fails stays on disk.
    }
}

void ReportingCore::sendStoredExceptionReports(const std::string& dir) {
    for (const std::string& name : kit::files::list(dir)) {
        // Other files in the folder are ignored.
        if (name.rfind(kExceptionFilePrefix, 0) != 0) continue;
        const std::string path = kit::files::join(dir, name);
        auto text = kit::files::read(path);
        auto value = text ? kit::Value::fromJson(*text) : std::nullopt;
        const kit::Value* url = value ? value->find("url") : nullptr;
        const kit::Value* stack = value ? value->find("stacktrace") : nullptr;
        // A file that is not JSON, or lacks string url and stacktrace entries, is deleted so it is
        // not retried on every launch.
        if (!url || !url->asString() || !stack || !stack->asString()) {
            kit::Log::warning("dropping an unreadable stored exception report " + name);
            kit::files::remove(path);
            continue;
        }
        PostReport report{*url->asString(), {{"stacktrace", *stack->asString()}}};
        // Uses the default time-out. If the send fails, the file is kept for the next launch.
        if (_postDataThread(report)) kit::files::remove(path);
    }
}

void ReportingCore::_pushData(const std::string& query) {
    auto self = shared_from_this();
    // The worker task holds a shared pointer, so the client lives until the query has been sent.
    kit::WorkerPool::shared().post([self, query] { self->_pushDataThread(query); });
}

void ReportingCore::_pushDataThread(const std::string& query) {
    try {
        kit::UrlLoader::load(statisticsOrigin() + kReportPath + "?" + query);
    } catch (...) {
        // A report is sent once; failures are dropped.
    }
}

void ReportingCore::_postData(const PostReport& report) {
    auto self = shared_from_this();
    kit::WorkerPool::shared().post([self, report] { self->_postDataThread(report); });
}

std::string ReportingCore::postBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    // Example with one field: "--B\r\nContent-Disposition: form-data;
    // name=\"stacktrace\"\r\n\r\n<text>\r\n--B\r\n--\r\n". With no fields the body is
    // "--B\r\n--\r\n".
    std::string body = std::string("--") + kPostBoundary + "\r\n";
    for (const auto& [name, value] : fields) {
        body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
        body += value;
        body += std::string("\r\n--") + kPostBoundary + "\r\n";
    }
    body += "--\r\n";
    return body;
}

bool ReportingCore::_postDataThread(const PostReport& report, double timeOutSeconds) {
    try {
        auto request = kit::HttpRequest::create(statisticsOrigin() + kReportPath + "?" + report.url);
        request->setTimeOutSeconds(timeOutSeconds);
        request->addRequestHeader("Content-Type", std::string("multipart/form-data; boundary=") + kPostBoundary);
        request->setPostBody(postBody(report.fields));
        const bool finished = request->startSynchronous();
        // The reply is the service's text: its shape goes to the log, its words only when debugging.
        const std::string& reply = request->responseData();
        kit::Log::info("statistics reply: status " + std::to_string(request->responseStatusCode()) + ", " +
                       std::to_string(reply.size()) + " bytes");
        if (!reply.empty()) kit::Log::debug("statistics reply body: " + reply);
        // Any non-zero status counts as sent, unlike event uploads, which need 200.
        return finished && request->responseStatusCode() != 0;
    } catch (...) {
        return false;
    }
}

std::string ReportingCore::decodedExceptionStackTrace(const AppException& exception) {
    return decodedStackTraceFromReturnAddresses(exception);
}

std::string ReportingCore::decodedStackTraceFromReturnAddresses(const AppException& exception) {
    const auto& frames = exception.callStackReturnAddresses;
    if (frames.empty()) return {};
    std::string out;
    // backtrace_symbols returns a single malloc'd block holding the array and its strings, which
    // is freed once below.
    char** symbols = ::backtrace_symbols(const_cast<void* const*>(frames.data()), static_cast<int>(frames.size()));
    if (!symbols) return {};
    for (size_t i = 0; i < frames.size(); ++i) {
        // Empty symbol texts are skipped, and each kept frame ends with a newline.
        if (!symbols[i] || !*symbols[i]) continue;
        out += symbols[i];
        out += "\n";
    }
    std::free(symbols);
    return out;
}
