// The service over HTTP: in-process on a free loopback port, and the built program as a
// child process over the generated demo data (what scripts/run starts).
#include <gtest/gtest.h>
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "kit/foundation/Files.h"
#include "kit/net/UrlEncoding.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tools/devserver/DevServer.h"

// Declared so posix_spawn can hand the test's own environment to the child.
extern char** environ;

namespace razoz::test {
namespace {

using devserver::CatalogueService;
using devserver::DevServer;

// Each server gets its own catalogue service over the sample data.
std::shared_ptr<const CatalogueService> sampleService() {
    return std::make_shared<const CatalogueService>(sampleData());
}

// The listening sockets of the port in /proc/net/tcp, as "ADDRESS:PORT" in its hex form.
std::vector<std::string> listeners(int port) {
    // Each line of /proc/net/tcp holds a slot, local address, remote address and state. The
    // addresses are hex "ADDRESS:PORT", and state 0A means listening.
    std::ifstream in("/proc/net/tcp");
    std::vector<std::string> out;
    std::string line;
    char portHex[8];
    // The port as four uppercase hex digits, matching the file, so 8080 becomes "1F90".
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // The size check keeps the substr of the last four characters within the string.
        if (state == "0A" && local.size() > 5 && local.substr(local.size() - 4) == portHex) out.push_back(local);
    }
    return out;
}

TEST(DevServerTest, AnswersGetRequestsOnLoopbackAndRefusesOtherMethods) {
    DevServer server(sampleService());
    std::vector<std::string> logged;
    std::mutex logMutex;
    // The callback runs on server worker threads, so the mutex guards the vector against
    // concurrent pushes and against the read at the end.
    server.setRequestLog([&](const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logged.push_back(line);
    });
    std::string error;
    // Port 0 lets the system pick a free port, and port() then reports the one actually bound.
    ASSERT_TRUE(server.start(0, &error)) << error;
    ASSERT_GT(server.port(), 0);

    httplib::Client client("127.0.0.1", server.port());
    // The search keyword is sent percent-escaped in GB18030 rather than UTF-8.
    const std::string keyword = *kit::url::escapeValue("川", kit::url::Encoding::Gb18030);
    auto res = client.Get("/dedide/dodoziva/MobileAPI/FoodSearch/search.php?cd=101003001&key=" + keyword +
                          "&order=&s=0&l=10");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/xml; charset=utf-8");
    ReplyXml xml(res->body);
    EXPECT_EQ(xml.texts("//xml/restaurant/id"), (std::vector<std::string>{"1", "4", "5"}));

    auto missing = client.Get("/dedide/dodoziva/MobileAPI/FoodSearch/unknown.php");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto posted = client.Post("/dedide/dodoziva/MobileAPI/FoodSearch/search.php", "cd=101003001",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(posted);
    // A POST to a known path is refused with 405, not served.
    EXPECT_EQ(posted->status, 405);

    // Bound to 127.0.0.1 only, not to every address.
    char loopback[32];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", server.port());
    EXPECT_EQ(listeners(server.port()), (std::vector<std::string>{loopback}));

    // The log is read only after stop, and three requests must give exactly three lines.
    server.stop();
    std::lock_guard<std::mutex> lock(logMutex);
    ASSERT_EQ(logged.size(), 3u);
    // The server logs after each reply went out, from its own worker threads: lines may swap.
    auto loggedLine = [&](const std::string& start, const std::string& outcome) {
        return std::any_of(logged.begin(), logged.end(), [&](const std::string& line) {
            return line.rfind(start, 0) == 0 && line.find(outcome) != std::string::npos;
        });
    };
    EXPECT_TRUE(loggedLine("GET /dedide/dodoziva/MobileAPI/FoodSearch/search.php?cd=101003001", "-> 200"));
    EXPECT_TRUE(loggedLine("GET /dedide/dodoziva/MobileAPI/FoodSearch/unknown.php", "-> 404"));
    EXPECT_TRUE(loggedLine("POST /dedide/dodoziva/MobileAPI/FoodSearch/search.php", "-> 405"));
}

// Ranges as a cache or a resuming download reads them: a satisfiable range of a found reply
// is a 206 part, anything else the whole reply with its own status.
TEST(DevServerTest, RangesAreAnsweredOnlyForWholeFoundReplies) {
    DevServer server(sampleService());
    std::string error;
    ASSERT_TRUE(server.start(0, &error)) << error;
    httplib::Client client("127.0.0.1", server.port());
    const std::string found = "/dedide/dodoziva/MobileAPI/FoodSearch/search.php?cd=101003001&s=0&l=10";
    const std::string missing = "/dedide/dodoziva/MobileAPI/FoodSearch/unknown.php";
    auto whole = client.Get(found);
    auto whole404 = client.Get(missing);
    ASSERT_TRUE(whole && whole404);
    ASSERT_EQ(whole->status, 200);
    ASSERT_EQ(whole404->status, 404);
    const std::string body = whole->body, size = std::to_string(body.size());

    struct Case {
        std::string target, range;
        int status;
        std::string contentRange, body;
    };
    // For a 500-byte body, "bytes=-4" gives "bytes 496-499/500". An end past the body is clipped
    // to the last byte. A start past the end, or more than one range, returns the whole body with
    // 200. A 404 ignores the range.
    const Case cases[] = {
        {found, "bytes=0-9", 206, "bytes 0-9/" + size, body.substr(0, 10)},
        {found, "bytes=5-", 206, "bytes 5-" + std::to_string(body.size() - 1) + "/" + size, body.substr(5)},
        {found, "bytes=-4", 206, "bytes " + std::to_string(body.size() - 4) + "-" + std::to_string(body.size() - 1) + "/" + size,
         body.substr(body.size() - 4)},
        {found, "bytes=10-100000000", 206, "bytes 10-" + std::to_string(body.size() - 1) + "/" + size, body.substr(10)},
        {found, "bytes=100000000-", 200, "", body},
        {found, "bytes=0-1,4-5", 200, "", body},
        {missing, "bytes=0-3", 404, "", whole404->body},
    };
    for (const Case& c : cases) {
        auto res = client.Get(c.target, {{"Range", c.range}});
        ASSERT_TRUE(res) << c.range;
        EXPECT_EQ(res->status, c.status) << c.target << " " << c.range;
        EXPECT_EQ(res->get_header_value("Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(res->body, c.body) << c.target << " " << c.range;
    }

    // A reply that may come compressed says so to caches.
    auto gz = client.Get(found, {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(gz);
    EXPECT_EQ(gz->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(gz->body, body);  // the client inflates it
    server.stop();
}

TEST(DevServerTest, APortInUseIsReportedAndStopFreesThePort) {
    DevServer first(sampleService());
    ASSERT_TRUE(first.start(0));
    const int port = first.port();

    DevServer second(sampleService());
    std::string error;
    // A port already taken fails, and the reason quotes the port number. 70000 is above the
    // largest TCP port.
    EXPECT_FALSE(second.start(port, &error));
    EXPECT_NE(error.find(std::to_string(port)), std::string::npos) << error;
    EXPECT_FALSE(second.start(70000, &error));

    first.stop();
    // After stop, nothing listens on the old port any more.
    EXPECT_TRUE(listeners(port).empty());
    ASSERT_TRUE(first.start(0));
    // A second start on a running server fails and leaves the running one serving.
    EXPECT_FALSE(first.start(0, &error));  // one start at a time; the running one goes on
    httplib::Client client("127.0.0.1", first.port());
    auto res = client.Get("/dedide/dodoziva/food_iphone/city.php");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

// ---- the program

struct Child {
    // A pid of -1 means there is no child to wait for or kill.
    pid_t pid = -1;
    // Reaps the child and reports its exit code, or 128 plus the signal number when a signal ended
    // it. With no child, status stays 0 and the result is 0.
    int wait() {
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // When an assertion leaves the child running, the destructor kills it with SIGKILL and reaps
    // it, so no process outlives the test.
    ~Child() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            wait();
        }
    }
};

// argv needs mutable char pointers ending in a null entry. posix_spawn does not search PATH, so
// the first argument is the built program's path.
Child spawnDevServer(const std::vector<std::string>& args, const std::string& output) {
    std::vector<std::string> all{RAZOZ_DEVSERVER_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The output file is opened as descriptor 1 and copied onto 2, so stdout and stderr both land
    // in it.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Child child;
    // If spawning fails, pid is reset to -1 so the test's pid check fails cleanly.
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

TEST(DevServerProgramTest, ServesTheGeneratedDemoDataUntilTerminated) {
    TempHome home;
    const std::string portFile = home.path() + "/port", output = home.path() + "/out.txt";
    Child child = spawnDevServer({"--port", "0", "--data", RAZOZ_DEVSERVER_DATA_DIR, "--port-file", portFile}, output);
    ASSERT_GT(child.pid, 0);
    // The port file appears once the server listens.
    std::optional<std::string> port;
    // Polls every 10 ms, up to 1000 tries scaled by timeScale, until the server has written the
    // port it chose. On timeout the program's output is shown.
    for (int i = 0; i < 1000 * razoz::test::timeScale() && !port; ++i) {
        port = kit::files::read(portFile);
        if (!port) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(port) << kit::files::read(output).value_or("");

    httplib::Client client("127.0.0.1", std::stoi(*port));
    // Each city with districts has restaurants, hot information and districts.
    for (const char* city : {"101001001", "101003001", "101017001", "101022001", "101029001", "101029002"}) {
        SCOPED_TRACE(city);
        auto search = client.Get(std::string("/dedide/dodoziva/MobileAPI/FoodSearch/search.php?cd=") + city +
                                 "&order=&s=0&l=10");
        ASSERT_TRUE(search);
        ReplyXml feed(search->body);
        EXPECT_EQ(feed.count("//xml/restaurant"), 10u);
        EXPECT_GE(std::stoi(feed.text("/xml/total")), 30);
        auto hot = client.Get(std::string("/dedide/dodoziva/MobileAPI/FoodSearch/hot_info.php?cd=") + city);
        ASSERT_TRUE(hot);
        ReplyXml info(hot->body);
        EXPECT_EQ(info.text("/xml/result"), "0000");
        EXPECT_GE(info.count("//xml/loction/item"), 3u);
        auto areas = client.Get(std::string("/dedide/dodoziva/food_iphone/area.php?cd=") + city);
        ASSERT_TRUE(areas);
        EXPECT_GE(ReplyXml(areas->body).count("//xml/area"), 3u);
    }
    // Around the default simulated position there is something near.
    auto near = client.Get("/dedide/dodoziva/MobileAPI/FoodSearch/res_by_gps.php?lat=31.230400&long=121.473700&s=0&l=10");
    ASSERT_TRUE(near);
    EXPECT_GE(ReplyXml(near->body).count("//xml/restaurant"), 3u);

    // SIGTERM must end the program with exit code 0. The log must show the request and the word
    // "stopped".
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.wait(), 0);
    const std::string log = kit::files::read(output).value_or("");
    EXPECT_NE(log.find("search.php?cd=101003001"), std::string::npos);
    EXPECT_NE(log.find("stopped"), std::string::npos);
}

// Exit code 64 is expected for bad arguments: a missing port or data, a non-numeric or
// out-of-range port, or a host other than loopback. Code 1 is expected for a data directory that
// cannot be loaded.
TEST(DevServerProgramTest, BadArgumentsAndMissingDataEndWithAnError) {
    TempHome home;
    const std::string output = home.path() + "/out.txt";
    struct Case {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 64},
        {{"--port", "0"}, 64},
        {{"--data", RAZOZ_DEVSERVER_DATA_DIR}, 64},
        {{"--port", "http", "--data", RAZOZ_DEVSERVER_DATA_DIR}, 64},
        {{"--port", "99999", "--data", RAZOZ_DEVSERVER_DATA_DIR}, 64},
        {{"--port", "0", "--data", RAZOZ_DEVSERVER_DATA_DIR, "--host", "0.0.0.0"}, 64},
        {{"--port", "0", "--data", home.path() + "/nothing"}, 1},
    };
    for (const auto& c : cases) {
        Child child = spawnDevServer(c.args, output);
        ASSERT_GT(child.pid, 0);
        EXPECT_EQ(child.wait(), c.status) << kit::files::read(output).value_or("");
    }
}

}  // namespace
}  // namespace razoz::test
