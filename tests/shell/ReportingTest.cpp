/*
 * Runs the Reporting client against a local fixture HTTP server, inside a temporary home, with a
 * manual clock. Events are appended as CRLF-terminated query-style lines to numbered logs under
 * documents/reporting, which roll at 2 MiB. reportEvents sets logs aside and posts each one as its
 * own multipart upload, deleting it only after a 200. ReportQueryTest pins every field so it can
 * compare the exact query strings of the session, tag, location, summary and exception reports.
 * Asynchronous results are awaited by spinning the main run loop, and TearDown waits for uploads
 * to drain before the fixture's members are destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Classes/ExceptionReportting/Reporting.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

// The multipart log uploads go to kUpload; every query-string report, whether sent by GET or POST,
// goes to kReport.
constexpr const char* kUpload = "/dedide/dodoziva/phone_tj_post.php";
constexpr const char* kReport = "/dedide/dodoziva/phone_tj.php";

// Spins the main run loop until pred holds or the time scaled from 15 seconds runs out, and
// returns whether pred became true.
bool waitFor(const std::function<bool()>& pred) { return kit::RunLoop::main().runUntil(pred, razoz::test::scaled(15)); }

class ReportingTest : public ::testing::Test {
protected:
    // The service settings are pointed at the fixture server before the client is created.
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        client_ = Reporting::create();
    }
    void TearDown() override {
        // Nothing may outlive the temporary home.
        EXPECT_TRUE(waitFor([&] { return client_->uploadsInFlight() == 0; }));
        setUncaughtExceptionHandler(nullptr);
    }

    std::string dir() const { return kit::files::join(kit::Paths::documents(), "reporting"); }
    // Log n lives at reporting-n, and numbering starts at 0.
    std::string file(int n) const { return kit::files::join(dir(), "reporting-" + std::to_string(n)); }
    std::string read(const std::string& path) const { return kit::files::read(path).value_or("<missing>"); }
    std::vector<std::string> listing() const { return kit::files::list(dir()); }
    // Truncates to whole seconds, the same way event_time is written (see the 2.7-second advance
    // below).
    int now() const { return static_cast<int>(kit::Clock::nowSeconds()); }
    std::string t() const { return std::to_string(now()); }
    // An upload ended once nothing is set aside or in flight.
    bool uploadsSettled() {
        if (client_->uploadsInFlight()) return false;
        for (auto& name : listing())
            if (name.find("-upload-") != std::string::npos) return false;
        return true;
    }

    // Declared first, so it is destroyed last: the client, server and clock all go away before the
    // temporary home.
    razoz::test::TempHome home_;
    // Time moves only through advance(), so now() and every expected event_time stay fixed between
    // pushes.
    kit::ManualClock clock_;
    FixtureServer server_;
    // Held as a shared_ptr so a test can reset and recreate it, as EventsSurviveAReopen does.
    std::shared_ptr<Reporting> client_;
};

TEST_F(ReportingTest, EventLinesAsTheServiceReadsThem) {
    // The folder does not exist until the first event creates it.
    EXPECT_FALSE(kit::files::exists(dir()));
    // An empty text still produces a line; it just ends in a bare "&".
    ASSERT_TRUE(client_->pushEvent(109001, ""));
    EXPECT_EQ(listing(), std::vector<std::string>{"reporting-0"});

    clock_.advance(kit::seconds(2.7));  // whole seconds, truncated
    // A missing text is written as the literal "(null)".
    client_->pushEvent(101004, std::nullopt);
    client_->pushEvent(102087, "k=v&raw text");
    // The pairs are joined in the order given (b before a), not sorted.
    client_->pushEvent(7, std::vector<std::pair<std::string, std::string>>{{"b", "2"}, {"a", "1"}});
    // t0 is the second the manual clock starts at, and t2 = t0 + 2 because the 2.7-second advance
    // is truncated.
    const std::string t0 = "1362139200", t2 = "1362139202";
    EXPECT_EQ(read(file(0)), "event_id=109001&event_time=" + t0 + "&\r\n" +
                                 "event_id=101004&event_time=" + t2 + "&(null)\r\n" +
                                 "event_id=102087&event_time=" + t2 + "&k=v&raw text\r\n" +
                                 "event_id=7&event_time=" + t2 + "&b=2&a=1\r\n");
}

TEST_F(ReportingTest, UnwritableLogIsAFailureNotACrash) {
    // A file where the folder should be: nothing can be written under it.
    ASSERT_TRUE(kit::files::writeAtomic(dir(), "in the way"));
    EXPECT_FALSE(client_->pushEvent(1, "lost"));
    EXPECT_TRUE(client_->getReportingFiles().empty());
    // With no listable logs, reportEvents must start no upload.
    client_->reportEvents();
    EXPECT_EQ(client_->uploadsInFlight(), 0u);
    EXPECT_EQ(read(dir()), "in the way");

    // Once the obstacle is removed, the next push creates the folder and starts again at
    // reporting-0.
    kit::files::remove(dir());
    EXPECT_TRUE(client_->pushEvent(2, "kept"));
    EXPECT_EQ(read(file(0)), "event_id=2&event_time=" + t() + "&kept\r\n");
}

TEST_F(ReportingTest, LogFilesRollAtTwoMebibytes) {
    kit::files::makeDirectories(dir());
    struct Case {
        const char* name;
        std::vector<std::pair<int, size_t>> files;  // number, size
        // The number of the file that the next event should go to.
        int writable;
        // The numbers getReportingFiles should return, in order.
        std::vector<int> listed;
    };
    // 2097152 = 2 × 1024 × 1024. A file one byte short of that is still writable (0), while an
    // exactly full one moves writing to 1. With 0 full and 1 at 2097153 bytes, writing goes to 2.
    // When only reporting-1 exists, writing goes to 0 and nothing is listed, because listing stops
    // at the first missing number.
    const std::vector<Case> cases = {
        {"nothing yet", {}, 0, {}},
        {"one byte short of full", {{0, 2097151}}, 0, {0}},
        {"exactly full", {{0, 2097152}}, 1, {0}},
        {"full, next one started", {{0, 2097152}, {1, 10}}, 1, {0, 1}},
        {"gap at the first number", {{1, 10}}, 0, {}},
        {"two full", {{0, 2097152}, {1, 2097153}}, 2, {0, 1}},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case so that files from the previous case cannot affect
        // the result.
        kit::files::removeAll(dir());
        kit::files::makeDirectories(dir());
        for (auto [n, size] : c.files) ASSERT_TRUE(kit::files::writeAtomic(file(n), std::string(size, 'x')));
        EXPECT_EQ(client_->getWritableFilename(), file(c.writable)) << c.name;
        std::vector<std::string> expected;
        for (int n : c.listed) expected.push_back(file(n));
        EXPECT_EQ(client_->getReportingFiles(), expected) << c.name;
    }

    // The event after a full file goes to the next one.
    kit::files::removeAll(dir());
    kit::files::makeDirectories(dir());
    kit::files::writeAtomic(file(0), std::string(2097152, 'x'));
    client_->pushEvent(1, "");
    EXPECT_EQ(read(file(1)), "event_id=1&event_time=" + t() + "&\r\n");
    // The full file is left untouched; it is neither appended to nor trimmed.
    EXPECT_EQ(kit::files::size(file(0)), 2097152u);
}

TEST_F(ReportingTest, TornLastLineIsDroppedEarlierEventsKept) {
    const std::string kept = "event_id=1&event_time=5&a\r\n";
    const std::string next = "event_id=3&event_time=" + t() + "&c\r\n";
    struct Case {
        const char* name;
        std::string before, after;
    };
    // Before appending, pushEvent cuts a torn last line back to the last CRLF, including a line
    // torn between its CR and LF. A file with no line end at all is kept whole and gets a CRLF. In
    // the long case, kept is 27 bytes, so the file holds 4122 bytes: the CR is at offset 25, and
    // the LF is at offset 26, exactly 4096 bytes from the end.
    const std::vector<Case> cases = {
        {"empty", "", next},
        {"whole lines", kept, kept + next},
        {"torn mid-line", kept + "event_id=2&ev", kept + next},
        {"torn between CR and LF", kept + "event_id=2&event_time=5&b\r", kept + next},
        // The line end before the torn tail straddles the blocks read back from the end.
        {"long torn tail", kept + std::string(4095, 't'), kept + next},
        {"no line end at all", "xxxx", "xxxx\r\n" + next},
    };
    for (const Case& c : cases) {
        kit::files::removeAll(dir());
        kit::files::makeDirectories(dir());
        if (!c.before.empty()) {
            ASSERT_TRUE(kit::files::writeAtomic(file(0), c.before));
        }
        // Trimming must never make the push fail.
        ASSERT_TRUE(client_->pushEvent(3, "c")) << c.name;
        EXPECT_EQ(read(file(0)), c.after) << c.name;
    }

    // A torn log set aside for upload goes without its torn line.
    kit::files::writeAtomic(file(0), kept + "event_id=2&ev");
    server_.route("POST", kUpload, CannedReply::text("ok"));
    client_->reportEvents();
    ASSERT_TRUE(waitFor([&] { return uploadsSettled(); }));
    ASSERT_EQ(server_.requestCount(kUpload), 1u);
    const std::string body = server_.requestsTo(kUpload).front().body;
    // The kept line is followed directly by the closing boundary, which shows the torn tail was
    // not sent.
    EXPECT_NE(body.find("\r\n" + kept + "\r\n--"), std::string::npos);
    EXPECT_EQ(body.find("event_id=2"), std::string::npos);
    // Text with no line end at all is returned unchanged, matching the "no line end at all" case
    // above.
    EXPECT_EQ(ReportingCore::completeLines("no line end"), "no line end");
}

TEST_F(ReportingTest, EventsSurviveAReopen) {
    ASSERT_TRUE(client_->pushEvent(1, "first"));
    // Destroying the client must not clear the log: the new client appends to the same
    // reporting-0.
    client_.reset();
    client_ = Reporting::create();
    ASSERT_TRUE(client_->pushEvent(2, "second"));
    EXPECT_EQ(read(file(0)), "event_id=1&event_time=" + t() + "&first\r\n" + "event_id=2&event_time=" + t() +
                                 "&second\r\n");
}

TEST_F(ReportingTest, RegistrationFillsFieldsAndCountsUses) {
    auto& d = kit::UserDefaults::standard();
    EXPECT_FALSE(d.objectForKey("app-used-times"));
    // Two registrations 30 seconds apart: the use count reaches 2, and the start time becomes the
    // second call's time.
    client_->registerApp("app-key", "2");
    clock_.advance(kit::seconds(30));
    client_->registerApp("app-key", "2");

    EXPECT_EQ(d.integerForKey("app-used-times"), 2);
    EXPECT_EQ(d.integerForKey("app-start-time"), now());
    const ReportingFields f = client_->fields();
    EXPECT_EQ(f.appKey, "app-key");
    EXPECT_EQ(f.tjVer, "2");
    EXPECT_EQ(f.uniqueIdentifier, kit::Device::identifier());
    EXPECT_EQ(f.bundleVersion, kit::Bundle::main().version());
    EXPECT_EQ(f.currentSystemName, kit::Device::systemName());
    // The screen is reported as width*height of the test device.
    EXPECT_EQ(f.currentScreen, "320*568");
    EXPECT_EQ(f.currentOrientation, ReportingCore::kOrientationPortrait);
    // The registration replaced the uncaught-exception callback with the client's.
    EXPECT_EQ(getUncaughtExceptionHandler(), &reportingExceptionCallback);

    // When tjVer is omitted, it defaults to "1".
    client_->registerApp("short");
    EXPECT_EQ(client_->fields().tjVer, "1");
}

TEST_F(ReportingTest, UploadSendsTheExactBytesAndDeletesOn200) {
    client_->registerApp("app-key", "2");
    client_->pushEvent(109001, "");
    client_->pushEvent(109003, "x=1");
    const std::string lines = read(file(0));
    server_.route("POST", kUpload, CannedReply::text("ok"));

    client_->reportEvents();
    ASSERT_TRUE(waitFor([&] { return uploadsSettled(); }));

    ASSERT_EQ(server_.requestCount(kUpload), 1u);
    const auto request = server_.requestsTo(kUpload).front();
    const std::string contentType = request.header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    // rfind(prefix, 0) == 0 checks that the string starts with prefix.
    ASSERT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
    const std::string boundary = contentType.substr(prefix.size());
    EXPECT_EQ(boundary.rfind("Boundary-", 0), 0u);
    // The 9 characters of "Boundary-" are skipped, so the rest must be a UUID.
    EXPECT_TRUE(kit::Digest::isUuid(boundary.substr(9))) << boundary;

    const ReportingFields f = client_->fields();
    // The body is: a leading CRLF and boundary; part headers naming the file after the app key and
    // the clock's second with six decimals; a tj_ver header line; the log bytes exactly as stored;
    // then CRLF, boundary, CRLF.
    const std::string expected = "\r\n--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"tongji\"; filename=\"events-app-key-"
                                 "1362139200.000000.txt\"\r\nContent-Type: \"text/plain\"\r\n\r\n"
                                 "tj_ver=2&sub_type=use&client_ver=" +
                                 *f.bundleVersion + "&client_id=app-key&uid=" + *f.uniqueIdentifier + "\r\n" + lines +
                                 "\r\n--" + boundary + "\r\n";
    EXPECT_EQ(request.body, expected);
    // Content-Length must equal the byte size of that body.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));

    // Only after a 200 is the log deleted and last-report-time set to the current second.
    EXPECT_TRUE(listing().empty());
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("last-report-time"), now());
}

TEST_F(ReportingTest, FailedUploadKeepsEveryLineForTheNextTry) {
    client_->registerApp("k", "2");
    client_->pushEvent(1, "first");
    const std::string lines = read(file(0));

    // A 500 and a 404 must both count as failures.
    for (CannedReply failure : {CannedReply::text("down", 500), CannedReply::text("", 404)}) {
        server_.clearRequests();
        server_.route("POST", kUpload, failure);
        client_->reportEvents();
        // uploadsSettled cannot be used here, because the set-aside file remains after a failed
        // upload; the test waits instead for exactly one request and nothing in flight.
        ASSERT_TRUE(waitFor([&] { return server_.requestCount(kUpload) == 1 && client_->uploadsInFlight() == 0; }));
        // last-report-time is written only when an upload succeeds.
        EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("last-report-time"));
        // Set aside, not lost: the log's own name is free for new events.
        ASSERT_EQ(listing().size(), 1u);
        EXPECT_EQ(read(kit::files::join(dir(), listing().front())), lines);
    }

    client_->pushEvent(2, "second");
    server_.clearRequests();
    server_.route("POST", kUpload, CannedReply::text("ok"));
    clock_.advance(kit::seconds(1));
    client_->reportEvents();
    // There are two requests: one for the file set aside by the failures, and one for the new
    // reporting-0 holding "second".
    ASSERT_TRUE(waitFor([&] { return uploadsSettled() && server_.requestCount(kUpload) == 2; }));
    std::vector<std::string> bodies;
    for (auto& r : server_.requestsTo(kUpload)) bodies.push_back(r.body);
    // The older file goes first; both are gone after their 200s.
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(),
                            [&](const std::string& b) { return b.find("&first\r\n") != std::string::npos; }),
              1);
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(),
                            [&](const std::string& b) { return b.find("&second\r\n") != std::string::npos; }),
              1);
    EXPECT_TRUE(listing().empty());
}

TEST_F(ReportingTest, UnreachableServiceKeepsTheFile) {
    client_->pushEvent(1, "kept");
    // Port 1 on the loopback host has no listener, so the upload's connection fails.
    kit::Settings::shared().set(kit::Settings::kStatisticsHost, "127.0.0.1:1");
    client_->reportEvents();
    ASSERT_TRUE(waitFor([&] { return client_->uploadsInFlight() == 0; }));
    ASSERT_EQ(listing().size(), 1u);
    // The file survives under its set-aside name, so it is found through the listing rather than
    // as reporting-0.
    EXPECT_NE(read(kit::files::join(dir(), listing().front())).find("&kept\r\n"), std::string::npos);
}

TEST_F(ReportingTest, EventRecordedDuringAnUploadIsKept) {
    client_->pushEvent(1, "before");
    // The half-second delayed reply keeps the upload open while the next event is pushed.
    server_.route("POST", kUpload, CannedReply::text("ok").delayed(0.5));
    client_->reportEvents();
    ASSERT_TRUE(waitFor([&] { return server_.inFlight() == 1; }));
    // The log being uploaded has already been moved aside, so this event starts a fresh
    // reporting-0.
    client_->pushEvent(2, "during");
    ASSERT_TRUE(waitFor([&] { return uploadsSettled(); }));

    EXPECT_NE(server_.requestsTo(kUpload).front().body.find("&before\r\n"), std::string::npos);
    EXPECT_EQ(server_.requestsTo(kUpload).front().body.find("during"), std::string::npos);
    EXPECT_EQ(read(file(0)), "event_id=2&event_time=" + t() + "&during\r\n");
}

TEST_F(ReportingTest, SameSecondSkipOnlyForASmallFirstFile) {
    server_.route("POST", kUpload, CannedReply::text("ok"));
    struct Case {
        const char* name;
        size_t firstSize;
        int lastReportOffset;  // from now
        bool sent;
    };
    // reportEvents skips a first file smaller than 31744 bytes (31 × 1024) when last-report-time
    // equals the current second. At 31743 bytes it skips; at 31744 it sends. A small file whose
    // last report was a second earlier is sent.
    const std::vector<Case> cases = {
        {"small, same second", 100, 0, false},
        {"just below the limit, same second", 31743, 0, false},
        {"at the limit, same second", 31744, 0, true},
        {"small, a second later", 100, -1, true},
    };
    for (const Case& c : cases) {
        server_.clearRequests();
        kit::files::removeAll(dir());
        kit::files::makeDirectories(dir());
        kit::files::writeAtomic(file(0), std::string(c.firstSize, 'x'));
        // Sets the last report time relative to the current second, using the case's offset.
        kit::UserDefaults::standard().setInteger("last-report-time", now() + c.lastReportOffset);
        client_->reportEvents();
        ASSERT_TRUE(waitFor([&] { return uploadsSettled(); })) << c.name;
        EXPECT_EQ(server_.requestCount(kUpload), c.sent ? 1u : 0u) << c.name;
        // The log is deleted only when it was sent.
        EXPECT_EQ(kit::files::exists(file(0)), !c.sent) << c.name;
    }

    // A gap at reporting-0 holds back the later file.
    server_.clearRequests();
    kit::files::removeAll(dir());
    kit::files::makeDirectories(dir());
    // Only reporting-1 exists, so there is a gap at number 0.
    kit::files::writeAtomic(file(1), "event_id=1&event_time=1&\r\n");
    // With no last-report-time, the same-second skip cannot be what holds the file back.
    kit::UserDefaults::standard().removeObjectForKey("last-report-time");
    client_->reportEvents();
    // Checked without waiting, because reportEvents started nothing.
    EXPECT_EQ(client_->uploadsInFlight(), 0u);
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_TRUE(kit::files::exists(file(1)));
}

TEST_F(ReportingTest, EachFileTravelsInItsOwnRequest) {
    client_->registerApp("k", "2");
    kit::files::makeDirectories(dir());
    // A full 2 MiB log followed by a small one.
    kit::files::writeAtomic(file(0), std::string(2097152, 'a'));
    kit::files::writeAtomic(file(1), "event_id=5&event_time=9&\r\n");
    server_.route("POST", kUpload, CannedReply::text("ok"));
    client_->reportEvents();
    ASSERT_TRUE(waitFor([&] { return uploadsSettled() && server_.requestCount(kUpload) == 2; }));

    auto requests = server_.requestsTo(kUpload);
    // Each request has its own boundary, so the Content-Type headers differ.
    EXPECT_NE(requests[0].header("Content-Type"), requests[1].header("Content-Type"));
    const std::string header = "tj_ver=2&sub_type=use&client_ver=";
    size_t bigOnes = 0;
    for (auto& r : requests) {
        EXPECT_NE(r.body.find("\r\n\r\n" + header), std::string::npos);
        // Only the request carrying the 2097152-byte file can exceed that size.
        if (r.body.size() > 2097152) ++bigOnes;
    }
    EXPECT_EQ(bigOnes, 1u);
    EXPECT_TRUE(listing().empty());
}

// ---------------------------------------------------------------- query-string reports

class ReportQueryTest : public ReportingTest {
protected:
    // Fixed field values keep every expected query exact. Both methods are routed because the
    // exception report is sent as a POST.
    void SetUp() override {
        ReportingTest::SetUp();
        ReportingFields f;
        f.appKey = "key";
        f.tjVer = "2";
        f.bundleVersion = "1.3";
        f.uniqueIdentifier = "UID";
        f.currentLocale = "zh_CN";
        f.currentSystemName = "iPhone OS";
        f.currentSystemVersion = "6.1";
        f.currentModel = "iPhone";
        f.currentScreen = "320*480";
        f.currentOrientation = 3;
        client_->setFields(f);
        server_.route("GET", kReport, CannedReply::text("ok"));
        server_.route("POST", kReport, CannedReply::text("ok"));
    }
    // The query of the next report, as sent.
    std::string sent(const std::function<void()>& report) {
        server_.clearRequests();
        report();
        EXPECT_TRUE(waitFor([&] { return server_.requestCount(kReport) == 1; }));
        auto r = server_.lastRequest();
        return r ? r->query : "<none>";
    }
};

TEST_F(ReportQueryTest, EachReportsQuery) {
    struct Case {
        const char* name;
        std::function<void()> report;
        std::string query;
    };
    // startSession sends currentOrientation=1 even though the stored value is 3, so the
    // orientation is read afresh. Spaces become %20, "&" becomes %26, and non-ASCII text is
    // percent-encoded as UTF-8 bytes. The URL report has no type= and leaves its names empty.
    // Without a geocoder, coordinates get six decimals and the placeholder locality and country.
    const std::vector<Case> cases = {
        {"start session (orientation refreshed)", [&] { client_->startSession(); },
         "type=startSession&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&currentLocale=zh_CN&currentSystemName="
         "iPhone%20OS&currentSystemVersion=6.1&currentModel=iPhone&currentOrientation=1"},
        {"end session", [&] { client_->endSession(); }, "type=endSession&appKey=key&uniqueIdentifier=UID"},
        {"tag with a space and an ampersand", [&] { client_->reportTag("hot pot&more"); },
         "type=addTag&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&tag=hot%20pot%26more"},
        {"user input", [&] { client_->reportUserInput("火锅"); },
         "type=addUserInput&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&input=%E7%81%AB%E9%94%85"},
        {"orientation", [&] { client_->reportDeviceOrientation(); },
         "type=addDeviceOrientation&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&currentOrientation=1"},
        {"URL, without a type", [&] { client_->openURL("http://a.b/c?d=e"); },
         "addURL&=key&=1.3&=UID&=http%3A%2F%2Fa.b%2Fc%3Fd%3De"},
        {"location without a geocoder", [&] { client_->reportUserLocation(ReportingCoordinate{31.2304, 121.4737}); },
         "type=addUserLocation&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&latitude=31.230400&longitude="
         "121.473700&locality=Unknown%20locality&country=Unknown%20country"},
    };
    for (const Case& c : cases) EXPECT_EQ(sent(c.report), c.query) << c.name;

    // The memory warning keeps its empty names and the stored orientation.
    ReportingFields f = client_->fields();
    // The memory warning sends this stored 4 rather than refreshing the orientation.
    f.currentOrientation = 4;
    client_->setFields(f);
    EXPECT_EQ(sent([&] { client_->reportMemoryWarning(); }),
              "type=addMemoryWarning&=key&=1.3&=UID&=zh_CN&=iPhone%20OS&=6.1&=iPhone&=4");
}

TEST_F(ReportQueryTest, LocationReportUsesTheGeocodersPlacemark) {
    // The stub answers synchronously with a (locality, country) pair, which replaces the
    // placeholders.
    client_->setGeocoder([](const ReportingCoordinate&, ReportingCore::GeocodeReply reply) {
        reply(std::make_pair(std::string("上海"), std::string("CN")));
    });
    EXPECT_EQ(sent([&] { client_->reportUserLocation(ReportingCoordinate{1.5, -2.25}); }),
              "type=addUserLocation&appKey=key&bundleVersion=1.3&uniqueIdentifier=UID&latitude=1.500000&longitude=-2."
              "250000&locality=%E4%B8%8A%E6%B5%B7&country=CN");

    server_.clearRequests();
    // With no coordinate, nothing is sent.
    client_->reportUserLocation(std::nullopt);
    client_->endSession();  // synchronous: anything sent before it has arrived
    // The one request is the endSession report.
    EXPECT_EQ(server_.requestCount(kReport), 1u);
}

TEST_F(ReportQueryTest, RunSummaryCountsFromTheLastRegistration) {
    // Clearing every field makes each missing text encode as "(null)".
    client_->setFields({});
    // Before any registration: missing texts, and an interval counted from 1970.
    EXPECT_EQ(sent([&] { client_->reportStartInfo(); }),
              "tj_ver=%28null%29&sub_type=env&client_ver=%28null%29&client_id=%28null%29&uid=%28null%29&os=%28null%29&"
              "os_ver=%28null%29&screen=%28null%29&run_interval=" +
                  t() + "&run_num=0");

    // Two registrations followed by 90 seconds give run_interval=90 and run_num=2; the screen's
    // "*" is encoded as %2A.
    client_->registerApp("key", "2");
    client_->registerApp("key", "2");
    clock_.advance(kit::seconds(90));
    const ReportingFields f = client_->fields();
    EXPECT_EQ(sent([&] { client_->reportStartInfo(); }),
              "tj_ver=2&sub_type=env&client_ver=" + *f.bundleVersion + "&client_id=key&uid=" + *f.uniqueIdentifier +
                  "&os=iPhone%20OS&os_ver=" + *f.currentSystemVersion + "&screen=320%2A568&run_interval=90&run_num=2");
}

TEST_F(ReportQueryTest, ExceptionReportIsPostedAndKeptUntilSent) {
    AppException e;
    e.name = "std::runtime_error";
    e.reason = "bad & worse";
    const std::string query =
        "addException&=key&=1.3&=UID&=std%3A%3Aruntime_error&=bad%20%26%20worse&=zh_CN&=iPhone%20OS&=6.1&=iPhone&=3";
    // The exception's name and reason are percent-encoded into the query, and the report is sent
    // as a POST with a fixed boundary.
    EXPECT_EQ(sent([&] { client_->reportException(e); }), query);
    auto r = server_.lastRequest();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->method, "POST");
    EXPECT_EQ(r->header("Content-Type"), "multipart/form-data; boundary=----16c17a9ea1d7b327e7489190e394d411----");
    // An empty call stack still sends the field, empty.
    EXPECT_EQ(r->body,
              "------16c17a9ea1d7b327e7489190e394d411----\r\nContent-Disposition: form-data; name=\"stacktrace\"\r\n\r\n"
              "\r\n------16c17a9ea1d7b327e7489190e394d411----\r\n--\r\n");
    // After a successful send, nothing is left in the exception folder.
    EXPECT_TRUE(kit::files::list(client_->exceptionFolder()).empty());

    // Service unreachable: the report waits on disk and goes out with the next registration.
    e.callStackReturnAddresses = captureCallStack();
    kit::Settings::shared().set(kit::Settings::kStatisticsHost, "127.0.0.1:1");
    client_->reportException(e);
    // The failed send is kept as one file.
    ASSERT_EQ(kit::files::list(client_->exceptionFolder()).size(), 1u);
    razoz::test::pointSettingsAt(server_);
    server_.clearRequests();
    client_->sendStoredExceptionReports();
    // Checked without waiting, because the stored reports are sent before the call returns.
    ASSERT_EQ(server_.requestCount(kReport), 1u);
    EXPECT_EQ(server_.lastRequest()->query, query);
    auto stack = server_.lastRequest()->body;
    EXPECT_NE(stack.find("name=\"stacktrace\"\r\n\r\n"), std::string::npos);
    EXPECT_GT(stack.size(), 200u);  // symbol lines of the captured stack
    // The stored report is deleted once it has been sent.
    EXPECT_TRUE(kit::files::list(client_->exceptionFolder()).empty());
}

}  // namespace
