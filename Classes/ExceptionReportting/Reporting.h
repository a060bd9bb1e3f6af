#pragma once
// The usage-statistics client: screens record numbered events in Documents/reporting
// ("reporting-N", 2 MiB each); on activation the log is uploaded, one request per file,
// and a file is deleted once the service answered 200.
//
// Entry points for the application delegate:
//   becoming active:           Reporting::sharedInstance()->registerApp(kStatisticsAppKey, "2");
//                              Reporting::sharedInstance()->reportEvents();
//   entering background, terminating: Reporting::sharedInstance()->reportStartInfo();
//   at launch, only without multitasking: the same as becoming active.
// Screens: Reporting::sharedInstance()->pushEvent(109001, "");
#include <memory>

#include "Classes/ExceptionReportting/ReportingCore.h"

class Reporting : public ReportingCore {
public:
    // The product's id at the statistics service.
    static constexpr const char* kStatisticsAppKey = "tamsel_iphone";

    static std::shared_ptr<Reporting> sharedInstance();
    // A client of its own (tests); the app uses sharedInstance().
    static std::shared_ptr<Reporting> create();

    // Registration also sends the exception reports an earlier run stored.
    using ReportingCore::registerApp;

protected:
    Reporting();
    void installExceptionCallback() override;
    void afterInitDevice() override;
};

// Installed by every registration: hands the exception to the shared client's report.
void reportingExceptionCallback(const AppException& exception);
