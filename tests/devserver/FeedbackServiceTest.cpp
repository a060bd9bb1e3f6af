#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/net/UrlEncoding.h"
#include "kit/social/OAuth1.h"
#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"
#include "kit/ui/WebView.h"
#include "tests/devserver/SampleData.h"
#include "tests/support/TempHome.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/FeedbackService.h"

using namespace razoz::devserver;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// The content type `post()` uses unless a test passes another.
constexpr const char* kForm = "application/x-www-form-urlencoded";

// The host "h:1" matches the base URL the pages are read against.
PostingRequest get(const std::string& target) { return {"GET", target, "h:1", "", "", {}}; }

PostingRequest post(const std::string& body, const std::string& contentType = kForm) {
    return {"POST", kFeedbackSendPath, "h:1", contentType, body, {}};
}

// Builds a form body with `QueryBuilder`, keeping the fields in the given order.
std::string encode(const Pairs& fields) {
    kit::url::QueryBuilder q;
    for (auto& [k, v] : fields) q.add(k, v);
    return q.str();
}

// The page's one form: its controls as (name, value), hidden and shown alike.
Pairs formControls(const Reply& page) {
    const kit::HtmlPage read = kit::readHtmlPage(page.body, std::string("http://h:1") + kFeedbackPagePath);
    Pairs out;
    // Anything but exactly one form gives an empty list, so the equality checks fail rather than
    // index out of range.
    if (read.forms.size() != 1) return out;
    for (const kit::HtmlControl& c : read.forms[0].controls) out.emplace_back(c.name, c.value);
    return out;
}

}  // namespace

TEST(FeedbackService, ThePageIsAFormThatCarriesTheDeviceFactsAlong) {
    FeedbackService service;
    // `phone_type` decodes to text holding a quote and markup; the expected controls show it comes
    // back exactly as sent.
    auto page = service.handle(get(std::string(kFeedbackPagePath) +
                                   "?appname=tam_sel_iphone&clicnet_ver=1.0&phone_type=iPhone%22%3Cx%3E&os_ver=6.1&memory=112"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
    const kit::HtmlPage read = kit::readHtmlPage(page->body, std::string("http://h:1") + kFeedbackPagePath);
    EXPECT_EQ(read.title, "问题反馈");
    ASSERT_EQ(read.forms.size(), 1u);
    EXPECT_TRUE(read.forms[0].post);
    EXPECT_EQ(read.forms[0].action, std::string("http://h:1") + kFeedbackSendPath);
    // The device facts come in query order, followed by the message, the contact, and the nameless
    // submit button.
    EXPECT_EQ(formControls(*page), (Pairs{{"appname", "tam_sel_iphone"}, {"clicnet_ver", "1.0"},
                                          {"phone_type", "iPhone\"<x>"}, {"os_ver", "6.1"}, {"memory", "112"},
                                          {"message", ""}, {"contact", ""}, {"", "提交反馈"}}));

    // Facts that do not read are left out; the page is the same form.
    for (const std::string& query : std::vector<std::string>{"", "?memory=" + std::string(100, '1'), "?os_ver=%FF"}) {
        auto plain = service.handle(get(kFeedbackPagePath + query));
        ASSERT_TRUE(plain) << query;
        EXPECT_EQ(formControls(*plain), (Pairs{{"message", ""}, {"contact", ""}, {"", "提交反馈"}})) << query;
    }
    // Only the exact page path is handled; other paths give no reply.
    EXPECT_FALSE(service.handle(get("/app/feedback/more")));
    EXPECT_FALSE(service.handle(get("/app/other/")));
}

TEST(FeedbackService, KeepsWhatItReceivesAndThanksWithTheMessageShownAsText) {
    FeedbackService service;
    // The message mixes `&`, `=`, `+`, CR LF and markup so each is shown to survive form encoding
    // unchanged.
    const std::string message = "点评页闪退 & 图=空白 1+1\r\n<b>第二行</b>";
    auto reply = service.handle(post(encode(
        {{"appname", "tam_sel_iphone"}, {"memory", "112"}, {"message", message}, {"contact", " qq 12345 "}})));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    const auto entries = service.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].serial, 1u);
    EXPECT_EQ(entries[0].message, message);
    // The contact is kept with its surrounding blanks trimmed; the message is kept byte for byte.
    EXPECT_EQ(entries[0].contact, "qq 12345");
    // The device list holds only the fact fields; message and contact are excluded.
    EXPECT_EQ(entries[0].device, (Pairs{{"appname", "tam_sel_iphone"}, {"memory", "112"}}));
    // The thank-you page shows what was sent as text, never as markup.
    EXPECT_EQ(kit::htmlTitle(reply->body), "感谢反馈");
    // In the page's text the CR LF reads as one space, and the markup appears as literal text.
    EXPECT_NE(kit::htmlText(reply->body).find("点评页闪退 & 图=空白 1+1 <b>第二行</b>"), std::string::npos);
    // The thank-you page has no form.
    EXPECT_TRUE(kit::readHtmlPage(reply->body, "http://h:1/").forms.empty());

    // A browser's "+" for a blank reads as one.
    service.handle(post("message=%E5%A5%BD+%E5%90%83&contact="));
    // The `+` in a form body decodes to a space.
    EXPECT_EQ(service.entries().back().message, "好 吃");
}

// Nothing a sender gets wrong is kept: a request no form sends is refused, and a message the
// form cannot take comes back in the form with the reason.
TEST(FeedbackService, BadInputIsRefusedOrSentBackAndKeepsNothing) {
    FeedbackService service;
    // One byte over the message limit.
    const std::string tooLong(FeedbackService::kMaxMessageBytes + 1, 'x');
    struct Case {
        const char* what;
        PostingRequest request;
        int status;
        std::string notice;  // on the form sent back
    };
    // A wrong method gives 405, multipart gives 415, a body of `kMaxBodyBytes` plus the `message=`
    // prefix gives 413, invalid UTF-8 gives 400, and an oversized fact gives 400. A missing,
    // blank-only or too-long message, and a 201-byte contact, instead give 200 with the form and a
    // notice.
    const Case cases[] = {
        {"a GET", get(kFeedbackSendPath), 405, ""},
        {"multipart", post("message=hi", "multipart/form-data; boundary=x"), 415, ""},
        {"too large", post("message=" + std::string(FeedbackService::kMaxBodyBytes, 'x')), 413, ""},
        {"not UTF-8", post("message=%FF%FE"), 400, ""},
        {"a forged fact", post("message=hi&phone_type=" + std::string(100, 'p')), 400, ""},
        {"no message", post("contact=me"), 200, "请先写下反馈内容。"},
        {"blanks only", post(encode({{"message", " \r\n\t "}})), 200, "请先写下反馈内容。"},
        {"too long", post(encode({{"message", tooLong}})), 200, "反馈内容太长了，请删减一些再提交。"},
        {"long contact", post(encode({{"message", "hi"}, {"contact", std::string(201, 'c')}})), 200, "联系方式太长了。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reply = service.handle(c.request);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        if (c.notice.empty()) continue;
        EXPECT_NE(kit::htmlText(reply->body).find(c.notice), std::string::npos);
        // The text comes back in the form, so nothing typed is lost.
        const auto controls = formControls(*reply);
        // Message, contact and submit: these requests carry no device facts, so no hidden fields
        // are added.
        ASSERT_EQ(controls.size(), 3u);
        // The message field holds exactly what was posted, read back from the request body.
        EXPECT_EQ(controls[0].second, kit::oauth1::value(kit::oauth1::parseQuery(c.request.body), "message"));
    }
    // None of the bad requests kept anything.
    EXPECT_TRUE(service.entries().empty());

    // The limits themselves are taken.
    service.handle(post(encode({{"message", std::string(FeedbackService::kMaxMessageBytes, 'm')},
                                {"contact", std::string(FeedbackService::kMaxContactBytes, 'c')}})));
    EXPECT_EQ(service.entries().size(), 1u);
}

TEST(FeedbackService, KeepsItsNewestEntriesUpToItsCount) {
    FeedbackService service;
    // Three more entries than the service keeps.
    const size_t sent = FeedbackService::kMaxEntries + 3;
    for (size_t i = 1; i <= sent; ++i) service.handle(post(encode({{"message", "第 " + std::to_string(i) + " 条"}})));
    const auto entries = service.entries();
    ASSERT_EQ(entries.size(), FeedbackService::kMaxEntries);
    // Serials start at 1 and the first three entries were dropped, so the oldest kept entry is
    // serial 4.
    EXPECT_EQ(entries.front().serial, 4u);
    EXPECT_EQ(entries.front().message, "第 4 条");
    // Serials keep counting past dropped entries, so the last serial equals the number sent.
    EXPECT_EQ(entries.back().serial, sent);
}

// The page as the app shows it: the web view reads the service's form, sends what was typed
// into it, and shows the thanks; the service keeps it.
TEST(FeedbackService, TheWebViewSendsTheServicesForm) {
    razoz::test::TempHome home;
    DevServer server(std::make_shared<const CatalogueService>(razoz::test::sampleData()));
    std::string error;
    // Port 0 lets the system choose; `port()` reports the port in use.
    ASSERT_TRUE(server.start(0, &error)) << error;
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    auto web = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 504));
    web->loadRequest(origin + kFeedbackPagePath + "?appname=tam_sel_iphone&memory=112");
    auto& loop = kit::RunLoop::main();
    // Waits up to 5 seconds for the page to finish loading and show its one form.
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading() && web->forms().size() == 1; }, kit::seconds(5)));

    kit::TextView* message = nullptr;
    kit::TextField* contact = nullptr;
    kit::Button* submit = nullptr;
    // Controls are found by type among the subviews, and the button by its title; if a type occurs
    // twice, the last one wins.
    for (auto& v : web->subviews()) {
        if (auto* t = dynamic_cast<kit::TextView*>(v.get())) message = t;
        if (auto* f = dynamic_cast<kit::TextField*>(v.get())) contact = f;
        if (auto* b = dynamic_cast<kit::Button*>(v.get()); b && b->currentTitle() == "提交反馈") submit = b;
    }
    ASSERT_TRUE(message && contact && submit);
    EXPECT_FALSE(submit->isHidden());  // the whole form fits the screen's page
    message->setText("收藏夹打不开\n每次都转圈");
    contact->setText("demo@razoz.test");
    // Simulates a tap that submits the form.
    submit->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    ASSERT_TRUE(loop.runUntil([&] { return !web->isLoading() && web->title() == "感谢反馈"; }, kit::seconds(5)));

    const auto entries = server.feedback().entries();
    ASSERT_EQ(entries.size(), 1u);
    // The typed `\n` arrives as CR LF, as a browser sends text-area line breaks.
    EXPECT_EQ(entries[0].message, "收藏夹打不开\r\n每次都转圈");
    EXPECT_EQ(entries[0].contact, "demo@razoz.test");
    EXPECT_EQ(entries[0].device, (Pairs{{"appname", "tam_sel_iphone"}, {"memory", "112"}}));
}
