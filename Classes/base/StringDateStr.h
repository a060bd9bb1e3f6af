#pragma once
// The service's times ("yyyy-MM-dd HH:mm:ss", Asia/Shanghai) as readers see them.
#include <string>
#include <string_view>

class StringDateStr {
public:
    StringDateStr() = delete;

    // "1秒前", "%d秒前", "%d分前", "%d小时前", "昨天", "前天", else the date part. Elapsed
    // seconds, not calendar days. A text that does not read comes back as its date part.
    static std::string getTimeSinceNow(std::string_view serverTime);
    // "HH:mm" for a time of today, else "MM-dd HH:mm" (days compared in the service's zone).
    static std::string getTimeInBlog(std::string_view serverTime);
    // Whole seconds since 1970 as "%d"; "0" for a text that does not read.
    static std::string getTimeStamp(std::string_view serverTime);
    // Now as "yyyy-MM-dd HH:mm:ss" in the device's zone.
    static std::string getTimeOfNow();
    // "%d-%02d-%02d".
    static std::string getDateStr(int year, int month, int day);
    // "2013-01-05" -> "1月5日"; "" when the text has no three parts.
    static std::string getMonthAndDayStr(std::string_view date);
    // 1 Sunday .. 7 Saturday of a "yyyy-MM-dd" date (device zone); 0 when it does not read.
    static int weekday(std::string_view date);
    static std::string englishWeekday(int weekday);
    static std::string chineseWeekday(int weekday);
    // Against today's "yyyy-MM-dd" in the service's zone.
    static bool isToday(std::string_view date);
    static bool isFuture(std::string_view date);
};
