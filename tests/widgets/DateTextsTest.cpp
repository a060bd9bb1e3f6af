/*
 * Tests the date text helpers in StringDateStr, StringHelper and DateHelper against a manual clock
 * fixed at 2013-03-20 10:30:00 service time. The device zone is set to New York, where that moment
 * is 22:30 on the 19th, so any mix-up between the service's day and the device's day changes the
 * result. ago() produces a server-format string a given number of seconds before the clock's time.
 * Only setting the clock or advancing it changes "now".
 */
#include <gtest/gtest.h>

#include "Classes/base/DateHelper.h"
#include "Classes/base/StringDateStr.h"
#include "Classes/base/StringHelper.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"

using kit::DateText;

namespace {

class DateTextsTest : public ::testing::Test {
protected:
    // Device zone away from the service's, so a mix-up of the two shows.
    void SetUp() override { DateText::setDeviceZone("America/New_York"); }
    void TearDown() override { DateText::setDeviceZone(""); }
    // Wednesday 2013-03-20 10:30:00 in Shanghai.
    kit::ManualClock clock{kit::Clock::fromSeconds(*DateText::parseServer("2013-03-20 10:30:00"))};
    // Subtracts from the manual clock's time and formats the result in the service's zone.
    std::string ago(double seconds) { return DateText::server(kit::Clock::nowSeconds() - seconds); }
};

}  // namespace

TEST_F(DateTextsTest, RelativeTimeThresholds) {
    struct {
        double secondsAgo;
        std::string expected;
    } cases[] = {
        {-30, "1秒前"},  {0, "1秒前"},           {1, "1秒前"},          {2, "2秒前"},
        {60, "60秒前"},  {61, "1分前"},           {3600, "60分前"},      {3601, "1小时前"},
        {86400, "24小时前"}, {86401, "昨天"},      {172800, "昨天"},      {172801, "前天"},
        {259200, "前天"}, {259201, "2013-03-17"},
    };
    // Upper bounds are inclusive: 60 s still reads in seconds and 61 s in minutes, 3600 s reads 60
    // minutes and 3601 s reads hours. Past 259,200 s the plain date is shown: 259,201 s before
    // 2013-03-20 10:30 is 2013-03-17. Zero and future times read "1秒前". StringDateStr and
    // StringHelper must agree on every case.
    for (const auto& c : cases) {
        EXPECT_EQ(StringDateStr::getTimeSinceNow(ago(c.secondsAgo)), c.expected) << c.secondsAgo;
        EXPECT_EQ(StringHelper::getTimeSinceNow(ago(c.secondsAgo)), c.expected) << c.secondsAgo;
    }
    // Elapsed time, not calendar days: 20 minutes across midnight.
    clock.set(kit::Clock::fromSeconds(*DateText::parseServer("2013-03-21 00:10:00")));
    EXPECT_EQ(StringDateStr::getTimeSinceNow("2013-03-20 23:50:00"), "20分前");
    // A fraction of a second of the clock does not count.
    clock.advance(kit::seconds(0.9));
    EXPECT_EQ(StringDateStr::getTimeSinceNow("2013-03-21 00:09:59"), "1秒前");
    EXPECT_EQ(StringDateStr::getTimeSinceNow("not a time"), "not");
}

TEST_F(DateTextsTest, PostTimeLabelAndTimeStamp) {
    // Same service day gives "HH:mm". Any other day gives "MM-dd HH:mm", including across a year
    // end.
    EXPECT_EQ(StringDateStr::getTimeInBlog("2013-03-20 08:05:00"), "08:05");
    EXPECT_EQ(StringDateStr::getTimeInBlog("2013-03-19 23:59:00"), "03-19 23:59");
    EXPECT_EQ(StringDateStr::getTimeInBlog("2013-02-05 09:00:00"), "02-05 09:00");
    clock.set(kit::Clock::fromSeconds(*DateText::parseServer("2014-01-01 09:00:00")));
    EXPECT_EQ(StringDateStr::getTimeInBlog("2013-12-31 22:00:00"), "12-31 22:00");
    // Early in the Shanghai day it is still the day before in the device's zone: the service's
    // day decides.
    EXPECT_EQ(StringDateStr::getTimeInBlog("2014-01-01 01:00:00"), "01:00");

    // 08:00 service time on 1970-01-01 is epoch 0, so service strings are read as UTC+8.
    // 2013-03-01 20:00 is therefore 12:00 UTC, which is 1362139200. Unparseable text gives "0".
    EXPECT_EQ(StringDateStr::getTimeStamp("1970-01-01 08:00:00"), "0");
    EXPECT_EQ(StringDateStr::getTimeStamp("2013-03-01 20:00:00"), "1362139200");
    EXPECT_EQ(StringHelper::getTimeStamp("2013-03-01 20:00:00"), "1362139200");
    EXPECT_EQ(StringDateStr::getTimeStamp("garbage"), "0");
}

TEST_F(DateTextsTest, DayTextsAndWeekdays) {
    // 10:30 in Shanghai is 02:30 UTC, which is 22:30 on the 19th in New York (UTC-4 by then).
    EXPECT_EQ(StringDateStr::getTimeOfNow(), "2013-03-19 22:30:00");  // device zone
    EXPECT_EQ(StringDateStr::getDateStr(2013, 3, 5), "2013-03-05");
    EXPECT_EQ(StringDateStr::getDateStr(2013, 11, 25), "2013-11-25");
    EXPECT_EQ(StringDateStr::getMonthAndDayStr("2013-01-05"), "1月5日");
    EXPECT_EQ(StringDateStr::getMonthAndDayStr("2013-10-20"), "10月20日");
    EXPECT_EQ(StringDateStr::getMonthAndDayStr("20130105"), "");
    // Weekdays count from Sunday as 1: Sunday the 17th is 1 and Wednesday the 20th is 4.
    // Unparseable text gives 0.
    EXPECT_EQ(StringDateStr::weekday("2013-03-20"), 4);
    EXPECT_EQ(StringDateStr::weekday("2013-03-17"), 1);
    EXPECT_EQ(StringDateStr::weekday("someday"), 0);
    EXPECT_EQ(StringDateStr::englishWeekday(StringDateStr::weekday("2013-03-23")), "SAT");
    // Only 1 to 7 have names. Anything else yields an empty text.
    for (int bad : {0, 8, -1}) {
        EXPECT_EQ(StringDateStr::englishWeekday(bad), "");
        EXPECT_EQ(StringDateStr::chineseWeekday(bad), "");
    }
    EXPECT_EQ(StringDateStr::chineseWeekday(1), "周日");
    EXPECT_TRUE(StringDateStr::isToday("2013-03-20"));  // the service's day, not the device's 19th
    EXPECT_FALSE(StringDateStr::isToday("2013-03-19"));
    EXPECT_TRUE(StringDateStr::isFuture("2013-03-21"));
    EXPECT_FALSE(StringDateStr::isFuture("2013-03-20"));
}

TEST_F(DateTextsTest, DateConstructorsReadTheirForms) {
    // Strings without a zone are read the same way DateText::parse reads them. Forms with an
    // explicit zone all land on the clock's time, since 02:30Z and 10:30+0800 are the same moment.
    const double expected = *DateText::parse("2013-03-19 22:30:00", "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(DateHelper::dateWithDateTimeString("2013-03-19 22:30:00"), expected);
    EXPECT_EQ(DateHelper::dateWithLongDateTimeString("19 Mar 2013 22:30:00"), expected);
    EXPECT_EQ(DateHelper::dateWithISO8601String("2013-03-20T02:30:00Z"), kit::Clock::nowSeconds());
    EXPECT_EQ(DateHelper::dateWithISO8601String("2013-03-20T10:30:00+0800"), kit::Clock::nowSeconds());
    EXPECT_EQ(DateHelper::dateWithRSSDateString("Wed, 20 Mar 2013 02:30:00 Z"), kit::Clock::nowSeconds());
    EXPECT_EQ(DateHelper::dateWithAltRSSDateString("20 Mar 2013 02:30:00 +0000"), kit::Clock::nowSeconds());
    // Unrecognised forms and empty input yield nothing.
    EXPECT_FALSE(DateHelper::dateWithDateString("2013/03/19"));
    EXPECT_FALSE(DateHelper::dateWithISO8601String(""));
}

TEST_F(DateTextsTest, ExactRelativeDates) {
    const double now = kit::Clock::nowSeconds();
    struct {
        double secondsAgo;
        std::string expected;
    } cases[] = {
        {0, "刚刚"},         {9, "刚刚"},          {10, "10 秒前"},        {59, "59 秒前"},
        {89, "1 分钟前"},    {90, "2 分钟前"},     {3569, "59 分钟前"},    {3570, "1 小时前"},
        {30 * 3600, "昨天"}, {3 * 86400, "3 天前"}, {10 * 86400, "03/09/13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateHelper::formattedExactRelativeDate(now - c.secondsAgo), c.expected) << c.secondsAgo;
}

TEST_F(DateTextsTest, RelativeDayNames) {
    // +3 hours is 01:30 on the device's 20th, so it reads as tomorrow. −23 hours is 23:30 on the
    // 18th, so it reads as yesterday. −3 days lands on Saturday the 16th.
    const double now = kit::Clock::nowSeconds();  // Tuesday 19th, 22:30 on the device
    EXPECT_EQ(DateHelper::relativeFormattedDateOnly(now), "今天");
    EXPECT_EQ(DateHelper::relativeFormattedDateOnly(now + 3 * 3600), "明天");
    EXPECT_EQ(DateHelper::relativeFormattedDateOnly(now - 23 * 3600), "昨天");
    EXPECT_EQ(DateHelper::relativeFormattedDateOnly(now - 3 * 86400), "Saturday");
    EXPECT_EQ(DateHelper::relativeLongFormattedDate(now + 3 * 3600), "明天");
    EXPECT_EQ(DateHelper::relativeFormattedDate(now - 86400), "昨天");
    // relativeFormattedDate names the weekday for tomorrow, where relativeLongFormattedDate says
    // "明天".
    EXPECT_EQ(DateHelper::relativeFormattedDate(now + 3 * 3600), "Wednesday");
    EXPECT_EQ(DateHelper::relativeFormattedDateTime(now), "Today, 10:30 pm");
    EXPECT_EQ(DateHelper::relativeFormattedDateTime(now - 86400), "Yesterday, 10:30 pm");
    EXPECT_NE(DateHelper::relativeFormattedDateOnly(now - 30 * 86400).find("13"), std::string::npos);

    EXPECT_TRUE(DateHelper::isDateToday(DateHelper::midnightDate(now)));
    EXPECT_TRUE(DateHelper::isDateYesterday(now - 86400));
    EXPECT_FALSE(DateHelper::isDateYesterday(now));
    // The present instant already counts as past, and one second ahead does not.
    EXPECT_TRUE(DateHelper::isPastDate(now));
    EXPECT_FALSE(DateHelper::isPastDate(now + 1));
    EXPECT_EQ(DateHelper::formattedDateWithFormatString(now, "h:mma"), "10:30pm");
    EXPECT_EQ(DateHelper::formattedDate(now), "Tue, 19 Mar at 10:30pm");
}
