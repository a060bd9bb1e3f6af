/*
 * Drives RequestQueue against a local FixtureServer and checks, through one shared Counts, which
 * callbacks fire and how often. Each test builds a queue with makeQueue, which wires the
 * queue-level finish, fail and done callbacks. It fills the queue from makeRequest, which wires
 * each request's own finish and fail callbacks into the same Counts. Nothing is sent until go().
 * The tests then spin the main run loop with pumpUntil or runFor, each wait stretched by the test
 * time scale, and compare the counters with the server's tallies.
 */
#include "kit/net/RequestQueue.h"

#include <gtest/gtest.h>

#include "kit/foundation/RunLoop.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TimeScale.h"

namespace {

using kit::HttpRequest;
using kit::RequestQueue;
using razoz::test::CannedReply;
using razoz::test::FixtureServer;

// Returns false if pred is still false when the scaled timeout ends, so an ASSERT on the result
// stops the test instead of hanging it; the 10 second default also passes through scaled().
bool pumpUntil(const std::function<bool()>& pred, double seconds = 10) {
    return kit::RunLoop::main().runUntil(pred, razoz::test::scaled(seconds));
}

// Held by shared_ptr so every callback lambda keeps it alive; queue-level and request-level
// reports are counted apart so a test can tell one from the other.
struct Counts {
    int ownFinished = 0, ownFailed = 0, queueFinished = 0, queueFailed = 0, queueDone = 0;
    std::vector<int> order;  // tags, as their callbacks came
};

std::shared_ptr<RequestQueue> makeQueue(const std::shared_ptr<Counts>& c) {
    auto q = RequestQueue::create();
    q->setRequestDidFinishCallback([c](HttpRequest& r) {
        ++c->queueFinished;
        // Tags are recorded in callback order; the first test reads the last entry to find the
        // request added after the queue drained.
        c->order.push_back(r.tag());
    });
    q->setRequestDidFailCallback([c](HttpRequest&) { ++c->queueFailed; });
    q->setQueueDidFinishCallback([c](RequestQueue&) { ++c->queueDone; });
    return q;
}

kit::HttpRequestPtr makeRequest(const std::string& url, int tag, const std::shared_ptr<Counts>& c) {
    auto r = HttpRequest::create(url);
    r->setTag(tag);
    r->setCompletionCallback([c](HttpRequest&) { ++c->ownFinished; });
    r->setFailedCallback([c](HttpRequest&) { ++c->ownFailed; });
    return r;
}

TEST(RequestQueue, RunsNoMoreThanTheLimitAtOnceAndReportsEachRequest) {
    FixtureServer server;
    // With each reply held 0.15 s, six requests under a limit of two must overlap, so a
    // maxInFlight of exactly 2 shows the limit was both reached and never passed.
    server.route("GET", "/pic", CannedReply::text("jpeg").delayed(0.15));
    auto c = std::make_shared<Counts>();
    auto q = makeQueue(c);
    q->setMaxConcurrentOperationCount(2);
    for (int i = 0; i < 6; ++i) q->addOperation(makeRequest(server.url("/pic?row=" + std::to_string(i)), i, c));
    EXPECT_EQ(q->operationCount(), 6u);
    // A short spin before go() gives the queue a chance to send something, which it must not do.
    kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
    EXPECT_EQ(server.requestCount(), 0u) << "nothing starts before go()";

    q->go();
    ASSERT_TRUE(pumpUntil([&] { return c->queueDone > 0; }));
    EXPECT_EQ(server.maxInFlight(), 2);
    EXPECT_EQ(server.requestCount(), 6u);
    EXPECT_EQ(c->ownFinished, 6);
    EXPECT_EQ(c->queueFinished, 6);
    EXPECT_EQ(c->queueDone, 1);
    EXPECT_EQ(q->operationCount(), 0u);
    // Started in the order added: the first two rows went out first.
    auto seen = server.requests();
    // The first two requests run at the same time, so the server may log them in either order;
    // sorting keeps only the claim that rows 0 and 1 formed the first pair.
    std::vector<std::string> firstTwo = {seen[0].param("row").value_or(""), seen[1].param("row").value_or("")};
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"0", "1"}));

    // A request added after the queue ran empty starts at once.
    q->addOperation(makeRequest(server.url("/pic"), 9, c));
    // queueDone counts every time the queue runs empty, so 2 means the late request drained it a
    // second time.
    ASSERT_TRUE(pumpUntil([&] { return c->queueDone == 2; }));
    EXPECT_EQ(c->order.back(), 9);
}

TEST(RequestQueue, CancelAllSilencesEveryRequest) {
    FixtureServer server;
    // The 0.3 s delay keeps the one started request in flight when cancelAllOperations runs.
    server.route("GET", "/slow", CannedReply::text("late").delayed(0.3));
    auto c = std::make_shared<Counts>();
    auto q = makeQueue(c);
    q->setMaxConcurrentOperationCount(1);
    std::vector<kit::HttpRequestPtr> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(makeRequest(server.url("/slow"), i, c));
        q->addOperation(requests.back());
    }
    q->go();
    ASSERT_TRUE(pumpUntil([&] { return server.requestCount() == 1; }));
    q->cancelAllOperations();
    EXPECT_EQ(q->operationCount(), 0u);
    // Waits for the in-flight request to count as finished after the cancel, then runs past its
    // 0.3 s delay so any late reply would have surfaced as a callback.
    ASSERT_TRUE(pumpUntil([&] { return requests[0]->isFinished(); }));
    kit::RunLoop::main().runFor(razoz::test::scaled(0.4));
    EXPECT_EQ(server.requestCount(), 1u);
    // A sum of zero means none of the five counters moved, not even queueDone.
    EXPECT_EQ(c->ownFinished + c->ownFailed + c->queueFinished + c->queueFailed + c->queueDone, 0);
    for (auto& r : requests) EXPECT_TRUE(r->isCancelled());
}

TEST(RequestQueue, CancellingOneRequestLetsTheRestRun) {
    FixtureServer server;
    server.route("GET", "/p", CannedReply::text("ok"));
    auto c = std::make_shared<Counts>();
    auto q = makeQueue(c);
    q->setMaxConcurrentOperationCount(1);
    auto first = makeRequest(server.url("/p"), 1, c);
    auto second = makeRequest(server.url("/p"), 2, c);
    q->addOperation(first);
    q->addOperation(second);
    first->cancel();  // still waiting: it leaves the queue without traffic
    q->go();
    ASSERT_TRUE(pumpUntil([&] { return c->queueDone > 0; }));
    EXPECT_EQ(c->order, std::vector<int>{2});
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(RequestQueue, AFailureCancelsTheOthersUnlessSwitchedOff) {
    // Runs the same body twice, each pass with its own server, counts and queue.
    for (bool cancelOnFailure : {true, false}) {
        SCOPED_TRACE(cancelOnFailure);
        FixtureServer server;
        server.route("GET", "/ok", CannedReply::text("ok"));
        auto c = std::make_shared<Counts>();
        auto q = makeQueue(c);
        q->setMaxConcurrentOperationCount(1);
        q->setShouldCancelAllRequestsOnFailure(cancelOnFailure);
        q->addOperation(makeRequest("http://", 0, c));  // fails at once
        q->addOperation(makeRequest(server.url("/ok"), 1, c));
        q->addOperation(makeRequest(server.url("/ok"), 2, c));
        q->go();
        ASSERT_TRUE(pumpUntil([&] { return c->queueDone > 0; }));
        // The extra spin after queueDone lets any late callback land, so the counts below are
        // final.
        kit::RunLoop::main().runFor(razoz::test::scaled(0.05));
        EXPECT_EQ(c->ownFailed, 1);
        EXPECT_EQ(c->queueFailed, 1);
        // With cancelling on, the failure of tag 0 cancels tags 1 and 2 before they start: the
        // server sees 0 requests and the queue reports 0 finishes. With it off, both run, giving 2
        // and 2.
        EXPECT_EQ(c->queueFinished, cancelOnFailure ? 0 : 2);
        EXPECT_EQ(server.requestCount(), cancelOnFailure ? 0u : 2u);
        EXPECT_EQ(c->queueDone, 1);
    }
}

}  // namespace
