/*
 * Shared helpers for screens: cached replies, path and file-name text, progress overlays and
 * spinner alerts, date and integer checks, and JPEG geotagging with an optional album save. Two
 * function-local statics hold the state shared across calls: a weak slot for the one remembered
 * progress alert, and an owning slot for the position fetcher of the latest getGps. getGps creates
 * a fetcher whose delegate is this instance, and its reports come back through the three location
 * callbacks, which forward any fix to the weak VexaUtilDe delegate. Everything apart from the
 * album-save callback is expected to run on the main thread.
 */
#include "Classes/widgets/VexaUtil.h"

#include <cctype>

#include "Classes/base/JpegExif.h"
#include "Classes/base/StringHelper.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

namespace {

// Process-wide slots, main thread only.
std::weak_ptr<kit::AlertView>& progressAlertSlot() {
    // Weak, so it only names the current alert: once every owner of it drops, get_g_alert_view
    // returns null.
    static std::weak_ptr<kit::AlertView> slot;
    return slot;
}

std::shared_ptr<LocationManager>& fetcherSlot() {
    // Owning, so the fetcher stays alive after getGps returns until a newer getGps replaces it or
    // a failure releases it; a successful fix leaves it in place.
    static std::shared_ptr<LocationManager> slot;
    return slot;
}

// Maps the image orientation to the EXIF Orientation tag values 1 to 8; any value the switch does
// not list falls through to 1, the upright value.
int exifOrientation(kit::ImageOrientation o) {
    switch (o) {
        case kit::ImageOrientation::Up: return 1;
        case kit::ImageOrientation::UpMirrored: return 2;
        case kit::ImageOrientation::Down: return 3;
        case kit::ImageOrientation::DownMirrored: return 4;
        case kit::ImageOrientation::LeftMirrored: return 5;
        case kit::ImageOrientation::Right: return 6;
        case kit::ImageOrientation::RightMirrored: return 7;
        case kit::ImageOrientation::Left: return 8;
    }
    return 1;
}

// Days since 1970-01-01 of a civil date.
long long dayNumber(int y, int m, int d) {
    // Counts years from March so that February, and any leap day, falls at the end of the counted
    // year; then era is the 400-year cycle and doe the day within it. Trace: 1970-01-01 gives y
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 4*146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A date read with or without its trailing blank, as the device's calendar day.
std::optional<long long> dayOf(std::string_view text) {
    // The form with the trailing blank is tried first and the bare form second, so "yyyy-MM-dd "
    // and "yyyy-MM-dd" both read; any other text yields nullopt.
    auto t = kit::DateText::parse(text, "yyyy-MM-dd ");
    if (!t) t = kit::DateText::parse(text, "yyyy-MM-dd");
    if (!t) return std::nullopt;
    auto c = kit::DateText::components(*t);
    if (!c) return std::nullopt;
    return dayNumber(c->year, c->month, c->day);
}

}  // namespace

std::shared_ptr<VexaUtil> VexaUtil::create() {
    return std::shared_ptr<VexaUtil>(new VexaUtil());
}

std::optional<std::string> VexaUtil::getCachedData(const std::vector<std::string>& urls) {
    // URLs are tried in the given order and the first one held in the disk cache wins; an empty
    // list or no hits gives nullopt.
    for (const auto& url : urls)
        if (auto data = kit::DiskCache::shared().data(StringHelper::md5(url))) return data;
    return std::nullopt;
}

std::string VexaUtil::getDocumentPath() {
    return kit::Paths::documents();
}

std::string VexaUtil::getCachePath() {
    return kit::Paths::caches();
}

std::string VexaUtil::getFileNameFromPath(std::string_view path) {
    // Without a slash the whole path is the name: "a/b.txt" gives "b.txt", "b.txt" stays "b.txt".
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string VexaUtil::getUpFolderFromPath(std::string_view path) {
    auto last = path.rfind('/');
    // A path with no slash, or whose only slash comes first ("/c.txt"), comes back unchanged.
    // Otherwise "a/b/c.txt" finds the slashes at 3 and 1 and gives "b/c.txt", while "b/c.txt" has
    // no earlier slash and comes back whole.
    if (last == std::string_view::npos || last == 0) return std::string(path);
    auto before = path.rfind('/', last - 1);
    return std::string(before == std::string_view::npos ? path : path.substr(before + 1));
}

std::optional<std::string> VexaUtil::getFileSurfix(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    return std::string(name.substr(dot + 1));
}

std::string VexaUtil::md5(std::string_view bytes) {
    return kit::Digest::md5Hex(bytes);
}

uint64_t VexaUtil::freeDiskSpace() {
    // An error from the file system is reported as 0 free bytes rather than failing.
    return kit::files::freeSpace(kit::Paths::home()).value_or(0);
}

std::shared_ptr<kit::View> VexaUtil::showProgressView(kit::View* view) {
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    auto overlay = std::make_shared<kit::View>(kit::Rect{0, 0, app.size.width, app.size.height});
    overlay->setBackgroundColor(kit::Color::rgba(1, 1, 1, 0));
    auto box = std::make_shared<kit::ImageView>(kit::Image::named(kProgressBackground));
    // The 87x87 box sits at a fixed place in points, and the 37-point spinner at (25, 24.5) is
    // centred in it, since (87 - 37) / 2 = 25.
    box->setFrame({116.5, 161.5, 87, 87});
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::Rect{25, 24.5, 37, 37},
                                                                kit::ActivityIndicatorStyle::White);
    spinner->startAnimating();
    box->addSubview(spinner);
    overlay->addSubview(box);
    // With a null view the overlay is still built and returned unattached; the caller keeps the
    // only owner and passes it to dismissshowProgressView later.
    if (view) view->addSubview(overlay);
    return overlay;
}

void VexaUtil::dismissshowProgressView(std::shared_ptr<kit::View>& overlay) {
    if (!overlay) return;
    overlay->removeFromSuperview();
    overlay.reset();
}

namespace {

std::shared_ptr<kit::AlertView> spinnerAlert(const std::string& title, const std::string& message,
                                             std::weak_ptr<kit::AlertViewDelegate> delegate,
                                             std::optional<std::string> cancel) {
    auto alert = kit::AlertView::create(title, message, std::move(delegate), std::move(cancel));
    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::Rect{121, 80, 37, 37},
                                                                kit::ActivityIndicatorStyle::White);
    spinner->startAnimating();
    alert->addSubview(spinner);
    return alert;
}

}  // namespace

std::shared_ptr<kit::AlertView> VexaUtil::showProgressView(const std::string& title, const std::string& message) {
    // No delegate and no cancel button, so the user cannot dismiss it; only
    // dismissProgressionAlter closes it.
    auto alert = spinnerAlert(title, message, {}, std::nullopt);
    // Only this overload records the alert, so get_g_alert_view can find it from another screen;
    // the slot does not keep it alive.
    progressAlertSlot() = alert;
    return alert;
}

std::shared_ptr<kit::AlertView> VexaUtil::showProgressView(const std::string& title, const std::string& message,
                                                           std::weak_ptr<kit::AlertViewDelegate> delegate,
                                                           std::optional<std::string> cancelButtonTitle) {
    // Not recorded in the slot, so get_g_alert_view and the slot reset in dismissProgressionAlter
    // ignore this alert.
    return spinnerAlert(title, message, std::move(delegate), std::move(cancelButtonTitle));
}

std::shared_ptr<kit::AlertView> VexaUtil::get_g_alert_view() {
    return progressAlertSlot().lock();
}

void VexaUtil::dismissProgressionAlter(std::shared_ptr<kit::AlertView>& alert) {
    if (!alert) return;
    // The slot is cleared whichever alert is passed, even one different from the remembered alert.
    progressAlertSlot().reset();
    alert->dismissWithClickedButtonIndex(0, false);
    alert.reset();
}

void VexaUtil::showMenAllocError() {
    kit::AlertView::create("错误", "内存分配失败！请释放内存", {}, "确认")->show();
}

bool VexaUtil::openOutsideURL(const std::string& url) {
    // The check runs before the system is asked, so a refused URL is only logged and gives false;
    // otherwise the result of the application's openURL is returned.
    if (!AppUtils::isOpenableDownloadUrl(url)) {
        kit::Log::warning("not opening \"" + url + "\": only web pages and store links open outside");
        return false;
    }
    return kit::Application::shared().openURL(url);
}

bool VexaUtil::isPureInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > digits && i == text.size();
}

bool VexaUtil::Day_compare_two_date(std::string_view date, std::string_view otherDate) {
    auto a = dayOf(date), b = dayOf(otherDate);
    if (!a || !b) return false;
    // True when the second day is the same as or before the first: days 100 and 100 give 0, true;
    // 100 and 99 give -1, true; 100 and 101 give 1, false. An unreadable date makes the result
    // false.
    return *b - *a < 1;
}

std::string VexaUtil::getCurrentDate() {
    return kit::DateText::format(kit::Clock::nowSeconds(), "yyyy-MM-dd");
}

std::string VexaUtil::geotagImage(const kit::ImagePtr& image, const std::optional<kit::Location>& location, bool save,
                                  double altitude) {
    if (!image) return {};
    // The image is encoded before the location is checked, so without a location the plain JPEG is
    // returned and the save flag is ignored.
    auto jpeg = image->jpegData(0.82);
    if (!jpeg) {
        kit::Log::error("***Could not create image destination ***");
        return {};
    }
    if (!location) return *jpeg;

    // Existing EXIF of the fresh JPEG is kept when readable; otherwise an empty property set is
    // filled in.
    auto properties = JpegExif::read(*jpeg).value_or(ExifProperties{});
    // The pixels go out as stored, so their orientation travels in the EXIF block.
    properties.orientation = exifOrientation(image->orientation());
    // Latitude and longitude are passed signed, so the sign chooses the hemisphere references
    // inside ExifGps.
    properties.gps = ExifGps::fromSigned(location->latitude, location->longitude, altitude);
    auto tagged = JpegExif::write(*jpeg, properties);
    if (!tagged) {
        kit::Log::error("***Could not create data from image destination ***");
        return {};
    }
    if (save) {
        // Below system version 4.0 the album gets the untagged JPEG and no position; the tagged
        // bytes are still what the method returns.
        const bool withMetadata = kit::Device::systemVersionNumber() >= 4.0;
        std::optional<kit::AlbumPosition> position;
        if (withMetadata) position = kit::AlbumPosition{location->latitude, location->longitude, altitude};
        kit::PhotoAlbum::shared().writeImageDataToSavedPhotosAlbum(
            withMetadata ? *tagged : *jpeg, position, [](std::optional<std::string> url, const std::string& error) {
                if (url) kit::Log::info(*url);
                else kit::Log::error("error: " + error);
            });
    }
    return *tagged;
}

void VexaUtil::getGps() {
    // The fetcher's delegate is a weak pointer to this instance, so the VexaUtil must be owned by
    // a shared_ptr (as create() does) and reports stop once it is released.
    auto fetcher = LocationManager::create(weak_from_this());
    fetcherSlot() = fetcher;
    // With location services off nothing more happens: no fix and no failure report reach the
    // delegate.
    if (fetcher->locationServicesEnabled()) fetcher->getCurrentLocation();
}

void VexaUtil::locationManagerDidUpdateLocation(LocationManager*, const kit::Location& location) {
    // Both the update and the receive report hand the fix to the delegate; a released delegate
    // drops it.
    if (auto d = delegate()) d->pressLocation(location);
}

void VexaUtil::locationManagerDidReceiveLocation(LocationManager*, const kit::Location& location) {
    if (auto d = delegate()) d->pressLocation(location);
}

void VexaUtil::locationManagerDidFail(LocationManager* fetcher) {
    kit::Log::warning("VexaUtil: the position fix failed");
    // A failure from an older fetcher, already replaced by a newer getGps, is only logged.
    if (fetcherSlot().get() != fetcher) return;  // a newer fetch owns the slot
    // Let go one loop turn later: the fetcher is still reporting from its own call.
    kit::performOnMainThread([gone = std::move(fetcherSlot())] {});
    // The move has already emptied the slot; the reset makes that explicit, so currentFetcher
    // returns null from here on.
    fetcherSlot().reset();
}

std::array<double, 3> VexaUtil::createLocArray(double angle) {
    const auto dms = JpegExif::toDms(angle);
    return {dms.degrees, dms.minutes, dms.seconds};
}

// Returns a new owner of the slot's fetcher, which keeps it alive even after the slot is cleared.
std::shared_ptr<LocationManager> VexaUtil::currentFetcher() {
    return fetcherSlot();
}
