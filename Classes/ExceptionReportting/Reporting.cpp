/*
 * Binds ReportingCore to the folder and file prefix "reporting" and keeps one shared client for
 * the life of the process. It ties each registration to the exception callback and to resending
 * stored exception reports on a worker thread.
 */
#include "Classes/ExceptionReportting/Reporting.h"

#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"

Reporting::Reporting() : ReportingCore("reporting", "reporting") {}

std::shared_ptr<Reporting> Reporting::create() { return std::shared_ptr<Reporting>(new Reporting()); }

std::shared_ptr<Reporting> Reporting::sharedInstance() {
    static std::shared_ptr<Reporting> instance = create();  // never released
    return instance;
}

void Reporting::installExceptionCallback() { setUncaughtExceptionHandler(reportingExceptionCallback); }

void Reporting::afterInitDevice() {
    // The posted task holds a shared pointer to the client, which keeps it alive until the stored
    // reports have been sent.
    auto self = std::static_pointer_cast<Reporting>(shared_from_this());
    // The folder is fixed now: the home cannot change under the thread.
    kit::WorkerPool::shared().post([self, folder = exceptionFolder()] { self->sendStoredExceptionReports(folder); });
}

void reportingExceptionCallback(const AppException& exception) { Reporting::sharedInstance()->reportException(exception); }
