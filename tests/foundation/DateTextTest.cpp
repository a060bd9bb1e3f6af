/*
 * Tests DateText: it turns seconds since the epoch into "yyyy-MM-dd HH:mm:ss" text in Shanghai
 * time and back. It also formats and parses other patterns in named zones, and falls back to a
 * settable device zone when no zone is given. Invalid text and unknown zones give empty results,
 * never a wrong moment. One DateFormatter is also shared by several threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kit/foundation/DateText.h"

using namespace kit;

namespace {
// 2013-03-01 12:00:00 UTC = 20:00:00 in Shanghai (UTC+8, no summer time).
constexpr double kMoment = 1362139200.0;
}  // namespace

TEST(DateText, ServerFormIsShanghaiTimeBothWays) {
    EXPECT_EQ(DateText::server(kMoment), "2013-03-01 20:00:00");
    // Fractions are truncated: 0.999 s past the moment still reads :00.
    EXPECT_EQ(DateText::server(kMoment + 0.999), "2013-03-01 20:00:00");  // whole seconds, not rounded up
    EXPECT_EQ(DateText::parseServer("2013-03-01 20:00:00"), kMoment);
    // 08:00 in Shanghai is the epoch, which matches the fixed +8 offset.
    EXPECT_EQ(DateText::parseServer("1970-01-01 08:00:00"), 0.0);
    // Round trip over a year boundary and a leap day.
    for (const char* text : {"2012-12-31 23:59:59", "2012-02-29 00:00:00", "2013-01-01 00:00:00"}) {
        auto t = DateText::parseServer(text);
        ASSERT_TRUE(t) << text;
        EXPECT_EQ(DateText::server(*t), text);
    }
}

TEST(DateText, TextsThatAreNoMomentAreNothing) {
    // Parsing is strict and covers the whole text. Here it fails on a missing part, trailing text,
    // a day or month or hour out of range, a word, and an invalid byte.
    for (const char* text : {"", "2013-03-01", "2013-03-01 20:00", "2013-03-01 20:00:00 junk", "2013-02-30 10:00:00",
                             "2013-13-01 10:00:00", "2013-03-01 24:00:00", "yesterday", "2013-03-01\xff"}) {
        EXPECT_FALSE(DateText::parseServer(text)) << text;
    }
}

TEST(DateText, PatternsZonesAndTheDeviceZone) {
    // 12:00 UTC is 20:00 in Shanghai, so day 01, hour 20 and minute 00 give "012000".
    EXPECT_EQ(DateText::format(kMoment, "ddHHmm", "Asia/Shanghai"), "012000");
    EXPECT_EQ(DateText::format(kMoment, "yyyyMMddHHmmss", "UTC"), "20130301120000");
    EXPECT_EQ(DateText::format(kMoment, "EEE, d MMM yyyy HH:mm:ss ZZZ", "Asia/Shanghai"),
              "Fri, 1 Mar 2013 20:00:00 +0800");
    // The offset in the text decides the moment: +0000 at 12:00 is kMoment even with Shanghai
    // named.
    EXPECT_EQ(DateText::parse("Fri, 1 Mar 2013 12:00:00 +0000", "EEE, d MMM yyyy HH:mm:ss ZZZ", "Asia/Shanghai"),
              kMoment);

    DateText::setDeviceZone("America/New_York");
    EXPECT_EQ(DateText::deviceZone(), "America/New_York");
    // On 1 March 2013 New York is at UTC−5, so 12:00 UTC is 07:00.
    EXPECT_EQ(DateText::format(kMoment, "yyyy-MM-dd HH:mm"), "2013-03-01 07:00");
    auto c = DateText::components(kMoment);
    // Cleared before the assertions, so a failing ASSERT cannot leave New York as the device zone
    // for later tests.
    DateText::setDeviceZone("");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->year, 2013);
    EXPECT_EQ(c->month, 3);
    EXPECT_EQ(c->day, 1);
    EXPECT_EQ(c->hour, 7);
    EXPECT_EQ(c->weekday, 6);  // Friday

    // An unknown zone gives an empty string from format and nothing from parse or components.
    EXPECT_FALSE(DateText::isKnownZone("Mars/Olympus"));
    EXPECT_EQ(DateText::format(kMoment, "yyyy", "Mars/Olympus"), "");
    EXPECT_FALSE(DateText::parse("2013", "yyyy", "Mars/Olympus"));
    EXPECT_FALSE(DateText::components(kMoment, "Mars/Olympus"));
}

TEST(DateText, OneFormatterIsSafeToShareBetweenThreads) {
    // The formatter is checked for validity once, then used by four threads at the same time.
    DateFormatter f(DateText::kServerPattern, DateText::kServerZone);
    ASSERT_TRUE(f.valid());
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Thread t formats 200 consecutive seconds starting t days after kMoment.
                double when = kMoment + t * 86400 + i;
                // Every round trip must give back the same second; any mismatch is counted.
                if (f.parse(f.format(when)) != when) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
