/*
 * Exercises the coupon list feed, SMS sending from the coupon detail screen, that screen's footer
 * and sections, and the coupon cell's layout. The list test drives the parser against the
 * fixture's loopback server and compares the events a FeedRecorder delegate hears: item batches,
 * the total, then end, or a failure. parseSplit runs the incremental stream directly, feeding one
 * document in two chunks, so results can be compared across every split point. The screen tests
 * push a DiscountDetailViewController onto the fixture's navigation stack and act through the
 * screen driver.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/DiscountDetailViewController.h"
#include "Classes/restaurant/model/DiscountXMLParser.h"
#include "kit/ui/Application.h"
#include "tests/restaurant/DetailFixture.h"
#include "tests/restaurant/FeedRecorder.h"
#include "tests/restaurant/ScreenSnapshot.h"
#include "tests/support/LogCapture.h"

using detail_test::CannedReply;
using detail_test::DetailTest;

namespace {

using Recorder = FeedRecorder<DiscountPtr, Discount>;
// The list and SMS requests are routed on these paths, which sit under food_iphone rather than
// under the fixture's MobileAPI prefix.
const std::string kList = "/dedide/dodoziva/food_iphone/getDiscount.php";
const std::string kSendSms = "/dedide/dodoziva/food_iphone/sendDiscount.php";

// Only the id and title vary with i, and the flags are fixed at usecard 1, usesms 0 and pepsi 0,
// so describe(coupon 3) reads "3|满百减3|100".
std::string coupon(int i) {
    const std::string n = std::to_string(i);
    return "<discount><discountid>" + n + "</discountid><restaurantid>42</restaurantid><restaurant>老正兴</restaurant>"
           "<title>满百减" + n + "</title><content>周一至周五</content><usecard>1</usecard><usesms>0</usesms>"
           "<pepsi>0</pepsi></discount>";
}

// Passing an empty string for total leaves the total element out entirely, and coupons are
// numbered from 1 to count.
std::string couponList(int count, const std::string& total = "<total>13</total>") {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result>" + total;
    for (int i = 1; i <= count; ++i) x += coupon(i);
    return x + "</xml>";
}

// A missing field prints as "-", and the three flags are joined with no separator, so "---" means
// all three were absent.
std::string describe(const Discount& d) {
    return d.discountID.value_or("-") + "|" + d.title.value_or("-") + "|" + d.usecard.value_or("-") +
           d.usesms.value_or("-") + d.pepsi.value_or("-");
}

// The defaulted == lets EXPECT_EQ compare whole results, and PrintTo gives gtest a readable dump
// when they differ.
struct Parsed {
    std::vector<std::string> coupons;
    std::string total;
    bool failed = false;
    bool operator==(const Parsed&) const = default;
    friend void PrintTo(const Parsed& p, std::ostream* os) {
        for (const auto& c : p.coupons) *os << c << "; ";
        *os << "total " << p.total << (p.failed ? " failed" : "");
    }
};

Parsed parseSplit(const std::string& doc, size_t split) {
    Parsed out;
    FeedRecordFormat<Discount>::Builder builder(DiscountXMLParser::discountFormat());
    const FeedShape shape = DiscountXMLParser::discountFormat().shape();
    FeedEntryStream stream(shape, builder,
                           [&](std::any item) { out.coupons.push_back(describe(*std::any_cast<DiscountPtr>(item))); });
    stream.feed(std::string_view(doc).substr(0, split));
    stream.feed(std::string_view(doc).substr(split));
    stream.end();
    out.failed = stream.failed();
    out.total = stream.total().value_or("<none>");
    return out;
}

}  // namespace

// Thirteen coupons arrive as 6, 6, 1, then the total, then end. A reply cut 30 bytes into the
// eighth coupon still delivers the seven complete ones before "fail:download". An HTTP 500 fails
// with no items even though its body is whole, and a body that is not XML gives "fail:parse".
TEST_F(DetailTest, CouponListArrivesInSixesThenTotalAndEndAndFailsAfterWhatCompleted) {
    struct Case {
        const char* what;
        CannedReply reply;
        std::vector<std::string> events;
    };
    const std::string good = couponList(13);
    const std::vector<Case> cases = {
        {"thirteen", CannedReply::xml(good), {"items:6", "items:6", "items:1", "total:13", "end"}},
        {"none", CannedReply::xml(couponList(0, "<total>0</total>")), {"total:0", "end"}},
        {"no total", CannedReply::xml(couponList(2, "")), {"items:2", "total:-", "end"}},
        {"cut in the eighth", CannedReply::xml(good).cut(good.find("<discount><discountid>8<") + 30),
         {"items:6", "items:1", "fail:download"}},
        {"server error", CannedReply::xml(good, 500), {"fail:download"}},
        {"not XML", CannedReply::text("<html><p>oops</html>"), {"fail:parse"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case replaces the route, so the reply set by the previous case never leaks into
        // this one.
        server.route("GET", kList, c.reply);
        auto recorder = std::make_shared<Recorder>();
        auto parser = DiscountXMLParser::create();
        parser->setDelegate(recorder);
        // The id carries "&x=1" to check that it is encoded into a single resid parameter; the
        // assertions below require that no separate x parameter reaches the server.
        parser->getDiscounts("42&x=1", 0, 10);
        ASSERT_TRUE(recorder->waitForEnd());
        EXPECT_EQ(recorder->events, c.events);
        // Whether the request ends well or badly, the activity indicator must be off once the end
        // event arrives.
        EXPECT_FALSE(kit::Application::shared().isNetworkActivityIndicatorVisible());
        auto sent = server.lastRequest();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->param("resid"), "42&x=1");
        EXPECT_FALSE(sent->param("x"));
    }
}

// The namespaced a:total (99) is ignored, so the total stays 1. a:title does not replace 真, and
// the whole a:discount, id 3, is skipped. Coupon 2 has no flags, hence "---".
TEST(CouponListStream, SplitAtEveryByteGivesTheWholeResult) {
    // Prefixed elements count for nothing, wherever they stand.
    const std::string doc =
        "<?xml version=\"1.0\"?><xml xmlns:a=\"urn:a\"><total>1</total><a:total>99</a:total>" + coupon(1) +
        "<discount><a:title>假</a:title><discountid>2</discountid><title>真</title></discount>"
        "<a:discount><discountid>3</discountid></a:discount></xml>";
    const Parsed whole = parseSplit(doc, doc.size());
    const Parsed expected{{"1|满百减1|100", "2|真|---"}, "1", false};
    EXPECT_EQ(whole, expected);
    // Every split from 1 to size-1 is tried; the loop stops at the first mismatch so that one bug
    // reports once.
    for (size_t i = 1; i < doc.size(); ++i) {
        const Parsed split = parseSplit(doc, i);
        if (split != whole) {
            ADD_FAILURE() << "split at " << i;
            break;
        }
    }
}

// Ten- and twelve-character numbers get the length alert and send nothing. Any eleven characters
// are sent as typed, "1381234&t=9" included. A result code of 1001, an HTTP 503 and an unparseable
// body all show 发送失败, although each one did send a request.
TEST_F(DetailTest, CouponIsSentAsTypedOnlyForElevenCharactersAndTheNumberStaysOutOfTheLog) {
    razoz::test::LogCapture log;
    struct Case {
        std::string number;
        CannedReply reply;
        std::string alert;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"1381234567", CannedReply::xml("<xml><result>0000</result></xml>"), "请输入11位的手机号码", false},
        {"138123456789", CannedReply::xml("<xml><result>0000</result></xml>"), "请输入11位的手机号码", false},
        {"13812345678", CannedReply::xml("<xml><result>0000</result></xml>"), "发送成功！请稍后查收优惠短信", true},
        {"1381234&t=9", CannedReply::xml("<xml><result>0000</result></xml>"), "发送成功！请稍后查收优惠短信", true},
        {"13812345678", CannedReply::xml("<xml><result>1001</result></xml>"), "发送失败", true},
        {"13812345678", CannedReply::xml("<xml><result>0000</result></xml>", 503), "发送失败", true},
        {"13812345678", CannedReply::text("not xml <"), "发送失败", true},
    };
    auto discount = std::make_shared<Discount>();
    // The id contains "&to=1" so that a missed encoding would show up as a second to value or an
    // extra parameter.
    discount->discountID = "7&to=1";
    discount->title = "满百减二十";
    discount->content = "周一至周五";
    // With usesms set to "1", the screen offers the 发送到手机 row that each case taps.
    discount->usesms = "1";
    discount->usecard = "0";
    auto screen = std::make_shared<DiscountDetailViewController>();
    screen->setDiscount(discount);
    nav->pushViewController(screen, false);
    driver.pump();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number + " -> " + c.alert);
        server.route("GET", kSendSms, c.reply);
        // Requests are cleared so that requestsTo counts only this case's send.
        server.clearRequests();
        ASSERT_TRUE(driver.tapText("发送到手机"));
        ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() && driver.alert()->title() == "请输入手机号码"; }));
        ASSERT_TRUE(driver.type(c.number));
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        ASSERT_TRUE(driver.pumpUntil([&] { return driver.alert() && driver.alert()->title() == c.alert; }));
        ASSERT_TRUE(driver.pressAlertButton("确定"));
        const auto sent = server.requestsTo(kSendSms);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].param("to"), c.number);
            EXPECT_EQ(sent[0].param("disid"), "7&to=1");
            // Exactly two parameters, to and disid, prove that the & characters inside both values
            // were encoded.
            EXPECT_EQ(sent[0].queryParams.size(), 2u);
        }
    }
    // "1381234" is the prefix shared by every typed number, so no log line may contain any of
    // them.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("1381234"), std::string::npos) << line;
}

// Only usesms "1" adds the second section with the send row. The footer text follows the three
// flags, and the long print notice gets an 80-point label while every other footer gets 40. Pepsi
// alone, or an empty usesms, leaves the footer empty.
TEST_F(DetailTest, CouponScreenFooterAndRowsFollowTheUsageFlags) {
    struct Case {
        const char* sms;
        const char* card;
        const char* pepsi;
        std::string footer;
        int sections;
    };
    const std::string print =
        "本优惠券需打印成优惠券才可使用，请上VEXA美食网打印此券.步骤说明:登陆VEXA美食网->找到该餐厅->点选优惠券打印";
    const std::vector<Case> cases = {
        {"1", "1", "0", "将本优惠券发送到手机或凭VEXA卡使用", 2},
        {"1", "0", "1", "将本优惠券发送到手机后才可使用", 2},
        {"0", "1", "0", "本优惠券凭VEXA卡消费使用", 1},
        {"0", "0", "0", print, 1},
        {"0", "0", "1", "", 1},
        {"", "1", "0", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sms) + c.card + c.pepsi);
        auto discount = std::make_shared<Discount>();
        discount->title = "满百减二十";
        discount->content = "周一至周五，节假日除外，每桌限用一张";
        discount->usesms = c.sms;
        discount->usecard = c.card;
        discount->pepsi = c.pepsi;
        auto screen = std::make_shared<DiscountDetailViewController>();
        screen->setDiscount(discount);
        nav->pushViewController(screen, false);
        driver.pump();
        EXPECT_EQ(screen->footerLabel()->text(), c.footer);
        EXPECT_EQ(screen->footerLabel()->frame().height(), c.footer == print ? 80 : 40);
        EXPECT_EQ(screen->tableView()->numberOfSections(), c.sections);
        EXPECT_EQ(driver.findByText("发送到手机") != nullptr, c.sections == 2);
        EXPECT_NE(driver.findByText("满百减二十"), nullptr);
        if (c.footer == print) restaurant_test::snapshotScreen(driver, "coupon_detail");
        // Popping after each case leaves the stack holding only the root for the next one.
        nav->popViewController(false);
        driver.pump();
    }
}

// In a 320-wide cell, the wrapped content stays within 280 points. The title sits 20 points in
// from the content view and 5 from the top, and the content starts 15 points below the title's
// height. An empty title measures 0 high.
TEST(DiscountTableCell, TextsTakeTheirMeasuredHeightsAndTheRowAddsTwenty) {
    DiscountTableCell cell(kit::TableViewCellStyle::Default, "discount");
    cell.setFrame(kit::Rect(0, 0, 320, 120));
    cell.title()->setText("满百减二十");
    cell.content()->setText(std::string(30, 'w') + " 周一至周五，节假日除外，每桌限用一张，不与其他优惠同享");
    cell.layoutSubviews();
    const auto t = cell.getTitleTextSize();
    const auto c = cell.getContentTextSize();
    EXPECT_GT(c.height, t.height);  // the long text wraps
    EXPECT_LE(c.width, 280);
    EXPECT_EQ(cell.title()->frame(), kit::Rect(cell.contentView().bounds().origin.x + 20, 5, t.width, t.height));
    EXPECT_EQ(cell.content()->frame().y(), t.height + 15);
    cell.title()->setText("");
    EXPECT_EQ(cell.getTitleTextSize().height, 0);
}
