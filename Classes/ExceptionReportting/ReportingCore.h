#pragma once
// What the statistics client (Reporting) and the run-time client (RuntimeReportting) share:
// the device fields filled at registration, the size-limited event log files, the event
// upload and the query-string reports of the statistics service.
//
// Threads: events may be recorded from any thread (one writer at a time); uploads and
// reports run on detached threads, each with a copy of the fields taken when it starts.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Classes/ExceptionReportting/AppException.h"

// Absent texts are written as the platform's text for a missing object.
struct ReportingFields {
    std::optional<std::string> uniqueIdentifier;
    std::optional<std::string> appKey;
    std::optional<std::string> tjVer;
    std::optional<std::string> currentLocale;
    std::optional<std::string> currentSystemName;
    std::optional<std::string> currentSystemVersion;
    std::optional<std::string> currentModel;
    std::optional<std::string> currentScreen;
    int currentOrientation = 0;
    float currentBatteryLevel = 0;  // declared only: nothing sets or reads it
    int currentBatteryState = 0;    // declared only
    std::optional<std::string> bundleVersion;
};

struct ReportingCoordinate {
    double latitude = 0;
    double longitude = 0;
};

class ReportingCore : public std::enable_shared_from_this<ReportingCore> {
public:
    // A log file is full at this size.
    static constexpr long long kMaxFileSize = 2097152;
    // Below this first-file size an upload may be skipped.
    static constexpr long long kSmallFileSize = 31744;
    static constexpr const char* kUploadPath = "/dedide/dodoziva/phone_tj_post.php";
    static constexpr const char* kReportPath = "/dedide/dodoziva/phone_tj.php";
    static constexpr const char* kPostBoundary = "----16c17a9ea1d7b327e7489190e394d411----";
    static constexpr double kUploadTimeOutSeconds = 120;
    // The exception report runs while the process is dying: keep its wait short.
    static constexpr double kExceptionReportTimeOutSeconds = 5;
    // The device orientation code for portrait.
    static constexpr int kOrientationPortrait = 1;

    // Shared user-default keys.
    static constexpr const char* kAppStartTimeKey = "app-start-time";
    static constexpr const char* kAppUsedTimesKey = "app-used-times";
    static constexpr const char* kLastReportTimeKey = "last-report-time";

    virtual ~ReportingCore();
    ReportingCore(const ReportingCore&) = delete;
    ReportingCore& operator=(const ReportingCore&) = delete;

    // --- registration (called on every activation)
    void registerApp(const std::string& appKey) { registerApp(appKey, "1"); }
    void registerApp(const std::string& appKey, const std::string& tjVer);
    void _initDevice();
    void _updateDevice();
    void _initScreen();
    void _initAppStartTime();
    void _initAppUsedTimes();

    ReportingFields fields() const;
    void setFields(ReportingFields f);

    // --- the event log
    // Documents/<folder>, made when missing.
    std::string folderPath() const;
    std::string getWritableFilename() const;
    std::vector<std::string> getReportingFiles() const;
    static int getFilesizeAtItemPath(const std::string& path);
    static void removeEventFileAtItemPath(const std::string& path);
    // One line "event_id=<id>&event_time=<s>&<para>\r\n" appended to the log; an absent
    // parameter is written as the missing-object text. A torn last line left by a crash is
    // dropped first. False when the line could not be written (the file is then as it was).
    bool pushEvent(int eventId, const std::optional<std::string>& paraString);
    bool pushEvent(int eventId, const std::vector<std::pair<std::string, std::string>>& paraDictionary);
    // Appends finished lines (recovered crash records) to the log.
    bool appendLines(const std::string& lines);
    // A log's bytes without a torn last line (one cut short by a crash mid-write): what
    // follows the last CR LF goes, unless the bytes hold no CR LF at all.
    static std::string completeLines(std::string bytes);

    // --- uploads
    struct UploadJob {
        std::string data;      // the header line and the file's bytes
        std::string filename;  // "events-<appKey>-<seconds>.txt"
        std::string source;    // the file to delete once the service took it
    };
    virtual void reportEvents();
    // Sends one file on the calling thread; true when the service answered 200 (the source
    // is then gone).
    bool _reportEventsThread(const UploadJob& job);
    // The exact request body of one upload.
    static std::string uploadBody(const std::string& boundary, const std::string& filename, const std::string& data);
    static std::string makeUploadBoundary();

    // --- query-string reports
    void reportStartInfo();
    void startSession();
    void endSession();
    void reportMemoryWarning();
    void reportTag(const std::string& tag);
    void reportUserInput(const std::string& input);
    void reportDeviceOrientation();
    // Nothing for an absent location; else reverse-geocodes through the geocoder hook.
    void reportUserLocation(const std::optional<ReportingCoordinate>& location);
    void reverseGeocoderDidFindPlacemark(const ReportingCoordinate& coordinate, const std::string& locality,
                                         const std::string& countryCode);
    void reverseGeocoderDidFailWithError(const ReportingCoordinate& coordinate);
    void openURL(const std::string& url);
    // Stored first, then sent at once with a short wait; a stored report that did not go
    // out is sent at the next registration.
    void reportException(const AppException& exception);

    // Answers exactly once, with the locality and country code or nothing.
    using GeocodeReply = std::function<void(std::optional<std::pair<std::string, std::string>>)>;
    using Geocoder = std::function<void(const ReportingCoordinate&, GeocodeReply)>;
    // Without one every location report carries the unknown texts.
    void setGeocoder(Geocoder geocoder);

    void _pushData(const std::string& query);
    // "<statistics origin>/dedide/dodoziva/phone_tj.php?<query>"; the reply is dropped.
    void _pushDataThread(const std::string& query);
    struct PostReport {
        std::string url;  // the query text
        std::vector<std::pair<std::string, std::string>> fields;
    };
    void _postData(const PostReport& report);
    // True when a reply came (its status is not examined).
    bool _postDataThread(const PostReport& report, double timeOutSeconds = kUploadTimeOutSeconds);
    static std::string postBody(const std::vector<std::pair<std::string, std::string>>& fields);
    // Sends exception reports stored by an earlier run; the sent ones are removed.
    void sendStoredExceptionReports() { sendStoredExceptionReports(exceptionFolder()); }
    void sendStoredExceptionReports(const std::string& folder);
    // Where exception reports wait to be sent (not made here).
    std::string exceptionFolder() const;
    // Uploads started and not yet ended.
    size_t uploadsInFlight();

    static std::string decodedExceptionStackTrace(const AppException& exception);
    static std::string decodedStackTraceFromReturnAddresses(const AppException& exception);

    // The statistics host of the settings (defaults to the cellular API host).
    static std::string statisticsHost();
    // "<statisticsScheme>://<statistics host>" (the scheme defaults to "http").
    static std::string statisticsOrigin();
    // Whole seconds since 1970 as the wire and the defaults carry them.
    static int nowWholeSeconds();

protected:
    ReportingCore(std::string folder, std::string filePrefix);
    // The uncaught-exception callback this client installs at registration.
    virtual void installExceptionCallback() = 0;
    virtual void afterInitDevice() {}
    // Upload names: "<prefix>-upload-<stamp>-<N>" beside the log.
    std::vector<std::string> pendingUploads() const;
    std::string setAside(const std::string& path) const;
    std::string headerLine(const ReportingFields& f) const;
    static std::string uploadName(const ReportingFields& f);
    std::string pathFor(int n) const;

    const std::string folder_;
    const std::string filePrefix_;

private:
    bool writeLine(const std::string& line);
    void pushOnThread(std::string query);

    mutable std::mutex fieldsMutex_;  // guards fields_ and geocoder_
    ReportingFields fields_;
    Geocoder geocoder_;
    mutable std::mutex fileMutex_;  // one writer of the log files at a time
    std::mutex uploadsMutex_;       // guards inFlight_
    std::set<std::string> inFlight_;
};
