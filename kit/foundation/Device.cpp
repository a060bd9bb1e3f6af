#include "kit/foundation/Device.h"

#include <charconv>
#include <mutex>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"

namespace kit {

std::string Device::systemVersion() { return Settings::shared().get(Settings::kSystemVersion); }

std::string Device::hardwareModel() {
    return Settings::shared().get(Settings::kScreen) == "4" ? "iPhone 5" : "iPhone 4S";
}

double Device::systemVersionNumber() {
    const std::string v = systemVersion();
    // Like the platform's floatValue: the longest leading "digits[.digits]".
    size_t end = 0;
    while (end < v.size() && v[end] >= '0' && v[end] <= '9') ++end;
    if (end == 0) return 0;
    if (end < v.size() && v[end] == '.') {
        size_t frac = end + 1;
        while (frac < v.size() && v[frac] >= '0' && v[frac] <= '9') ++frac;
        if (frac > end + 1) end = frac;
    }
    double out = 0;
    std::from_chars(v.data(), v.data() + end, out);
    return out;
}

std::string Device::identifier() {
    static std::mutex mutex;  // guards the two below; one maker at a time
    static std::string knownPath, knownId;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = files::join(Paths::library(), "device-identifier");
    // Kept in memory too, so that it stays the same for the run even when it cannot be written.
    if (path == knownPath) return knownId;
    knownPath = path;
    if (auto text = files::read(path)) {
        std::string id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        if (Digest::isUuid(id)) return knownId = id;
        Log::warning("the device identifier file is not an identifier; making a new one");
    }
    std::string id = Digest::uuid();
    files::makeDirectories(Paths::library());
    if (!files::writeAtomic(path, id)) Log::warning("cannot keep the device identifier");
    return knownId = id;
}

}  // namespace kit
