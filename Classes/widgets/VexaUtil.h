#pragma once
// Small utilities of every screen: cached replies under several URLs, progress overlays and
// alerts, path and file-name helpers, date checks, MD5 of bytes, free disk space, and
// geotagging a photo's JPEG with saving it to the album. An instance fetches one position fix
// for its delegate.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "kit/graphics/Image.h"
#include "kit/location/Location.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/View.h"

class VexaUtilDe {
public:
    virtual ~VexaUtilDe() = default;
    virtual void pressLocation(const kit::Location& location) { (void)location; }
};

class VexaUtil : public LocationManagerDelegate, public std::enable_shared_from_this<VexaUtil> {
public:
    static constexpr const char* kProgressBackground = "LOADING_viewbg.png";

    static std::shared_ptr<VexaUtil> create();

    // --- cached replies and files
    // The disk-cache entry of the first URL (keyed by its MD5) that is held.
    static std::optional<std::string> getCachedData(const std::vector<std::string>& urls);
    static std::string getDocumentPath();
    static std::string getCachePath();
    // After the last "/".
    static std::string getFileNameFromPath(std::string_view path);
    // Parent folder and name: after the "/" before the last "/".
    static std::string getUpFolderFromPath(std::string_view path);
    // After the last "."; nothing without one.
    static std::optional<std::string> getFileSurfix(std::string_view name);
    // Lower-case hex, the same text StringHelper::md5 gives for a text of these bytes.
    static std::string md5(std::string_view bytes);
    // Bytes free on the file system of the app home; 0 when unknown.
    static uint64_t freeDiskSpace();

    // --- overlays and alerts
    // A clear screen-sized overlay with the spinning loading box, added to the view.
    static std::shared_ptr<kit::View> showProgressView(kit::View* view);
    // Removes and clears the caller's overlay; harmless when already clear.
    static void dismissshowProgressView(std::shared_ptr<kit::View>& overlay);
    // An alert with a spinner and no buttons, not shown; remembered as the current one.
    static std::shared_ptr<kit::AlertView> showProgressView(const std::string& title, const std::string& message);
    // The same with a delegate and a cancel button (none: no buttons); not remembered.
    static std::shared_ptr<kit::AlertView> showProgressView(const std::string& title, const std::string& message,
                                                            std::weak_ptr<kit::AlertViewDelegate> delegate,
                                                            std::optional<std::string> cancelButtonTitle);
    static std::shared_ptr<kit::AlertView> get_g_alert_view();
    // Forgets the current alert, closes the caller's one (button 0, no animation) and clears it.
    static void dismissProgressionAlter(std::shared_ptr<kit::AlertView>& alert);
    static void showMenAllocError();

    // Opens a web page or a store link; any other scheme is refused (false).
    static bool openOutsideURL(const std::string& url);

    // --- checks and dates
    // The whole text is one integer (blanks before it allowed).
    static bool isPureInt(std::string_view text);
    // Whole days from the first "yyyy-MM-dd" date to the second (device zone) are fewer than
    // one. Dates with or without a trailing blank; a text that reads in neither form is never
    // the same day.
    static bool Day_compare_two_date(std::string_view date, std::string_view otherDate);
    // Today as "yyyy-MM-dd" (device zone).
    static std::string getCurrentDate();
    static void setExifToImage(const kit::ImagePtr& image) { (void)image; }
    // JPEG (quality 0.82) of the picture; with a location its EXIF carries the position (and
    // the save flag writes it to the album, in the background). Empty when encoding failed.
    // Locations carry no altitude: it is given separately.
    static std::string geotagImage(const kit::ImagePtr& image, const std::optional<kit::Location>& location, bool save,
                                   double altitude = 0);

    // --- one fix for the delegate
    void getGps();
    void locationManagerDidUpdateLocation(LocationManager*, const kit::Location& location) override;
    void locationManagerDidReceiveLocation(LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(LocationManager*) override;
    // Whole degrees, whole minutes and the seconds left of the angle's absolute value.
    static std::array<double, 3> createLocArray(double angle);

    const std::shared_ptr<LocationManager>& nowLocation() const { return nowLocation_; }
    void setNowLocation(std::shared_ptr<LocationManager> m) { nowLocation_ = std::move(m); }
    std::shared_ptr<VexaUtilDe> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VexaUtilDe> d) { delegate_ = std::move(d); }

    // The fetcher of the last getGps (process-wide; main thread).
    static std::shared_ptr<LocationManager> currentFetcher();

private:
    VexaUtil() = default;
    std::shared_ptr<LocationManager> nowLocation_;
    std::weak_ptr<VexaUtilDe> delegate_;
};
