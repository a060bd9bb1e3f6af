/*
 * Drives WebView form handling end to end. A FixtureServer answers with canned pages and records
 * each request, a ScreenDriver hosts the web view in its window, taps, types and pumps the run
 * loop, and an Asked delegate counts finished and failed loads so that each wait can end on a
 * count. The tests cover how typed text is form-encoded and sent by GET or POST, byte caps on
 * replies and on outgoing data, refusals that leave a note on the page, redirects and reloads
 * after a POST, reading malformed markup through readHtmlPage, control layout, and resolveUrl.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kit/ui/Button.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextField.h"
#include "kit/ui/WebView.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;
using razoz::test::CannedReply;
using Pairs = std::vector<std::pair<std::string, std::string>>;

namespace {

// Lets every navigation through while logging its URL and type. The finished and failed counters
// are what the pumpUntil conditions wait on.
struct Asked : WebViewDelegate {
    std::vector<std::pair<std::string, WebViewNavigationType>> loads;
    int finished = 0, failed = 0;
    std::string lastError;
    bool webViewShouldStartLoadWithRequest(WebView*, const std::string& url, WebViewNavigationType type) override {
        loads.emplace_back(url, type);
        return true;
    }
    void webViewDidFinishLoad(WebView*) override { ++finished; }
    void webViewDidFailLoadWithError(WebView*, const std::string& error) override {
        ++failed;
        lastError = error;
    }
};

// The action "send?old=1#top" resolves against /dir/page to /dir/send?old=1. Going by the expected
// pairs, the hidden value arrives with its entity decoded, the unnamed input and the checkbox add
// nothing, and of the two submit controls only the pressed one sends its name and value.
std::string formPage(const std::string& method) {
    return "<html><head><title>意见</title></head><body><h1>反馈</h1>"
           "<form action=\"send?old=1#top\" method=\"" + method + "\">"
           "<input type=\"hidden\" name=\"app\" value=\"razoz&amp;demo\">"
           "<p>留言</p><textarea name=\"message\" rows=\"3\"></textarea>"
           "<input type=\"email\" name=\"contact\" placeholder=\"邮箱\">"
           "<input name=\"city\" value=\"上海\">"
           "<input type=\"text\" value=\"没有名字\">"
           "<input type=\"checkbox\" name=\"agree\" value=\"yes\" checked>"
           "<input type=\"submit\" name=\"go\" value=\"发送\">"
           "<button name=\"alt\" value=\"other\">另一个</button>"
           "</form></body></html>";
}

// A web view filling the driver's window, with a page loaded from the server.
struct Page {
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Asked> asked = std::make_shared<Asked>();
    std::shared_ptr<WebView> web = std::make_shared<WebView>(Rect(0, 0, 320, 568));

    bool open(const std::string& url) {
        driver.window().addSubview(web);
        web->setDelegate(asked);
        web->loadRequest(url);
        // Waits until exactly one load has ended, whether it finished or failed, and is true only
        // if it finished.
        return driver.pumpUntil([&] { return asked->finished + asked->failed == 1; }) && asked->finished == 1;
    }
    // Taps the view, then types; the result is false if either step fails.
    bool typeInto(View* v, const std::string& text) { return driver.tap(v) && driver.type(text); }
};

}  // namespace

// Chinese text, "&", "=", "+", blanks and a line break, through each way of sending: the
// server must decode exactly what was typed, in page order, at the action resolved against
// the page (a GET's data replacing the action's query).
TEST(WebForm, SendsWhatWasTypedFormEncodedToTheResolvedAction) {
    const std::string message = "火锅 & 串=好吃 1+1\n第二行";
    const std::string contact = "a b@例子.cn";
    // The typed line break comes back as CR LF in the expected message, so line breaks are
    // normalised on sending.
    const Pairs sent = {{"app", "razoz&demo"},
                        {"message", "火锅 & 串=好吃 1+1\r\n第二行"},
                        {"contact", contact},
                        {"city", "上海"},
                        {"go", "发送"}};
    enum class Press { Button, ReturnKey };
    struct Case {
        const char* method;
        Press press;
    };
    // Upper- and lower-case POST are both sent as POST. The return key case expects the same
    // fields as the first submit button, go included.
    for (const Case& c : {Case{"get", Press::Button}, Case{"POST", Press::Button}, Case{"post", Press::ReturnKey}}) {
        SCOPED_TRACE(std::string(c.method) + (c.press == Press::Button ? " button" : " return key"));
        // Each case gets its own server and page, so request history and delegate counts start
        // fresh.
        razoz::test::FixtureServer server;
        server.route("GET", "/dir/page", CannedReply::text(formPage(c.method)).withContentType("text/html"));
        server.route("*", "/dir/send", CannedReply::text("<title>已收到</title>").withContentType("text/html"));
        Page page;
        ASSERT_TRUE(page.open(server.url("/dir/page")));
        ASSERT_EQ(page.web->forms().size(), 1u);

        auto* area = page.driver.find<TextView>();
        ASSERT_NE(area, nullptr);
        ASSERT_TRUE(page.typeInto(area, message));
        ASSERT_TRUE(page.typeInto(page.driver.findByText("邮箱"), contact));
        if (c.press == Press::Button) {
            ASSERT_TRUE(page.driver.tapText("发送"));
        } else {
            ASSERT_TRUE(page.driver.pressReturn());
        }
        // Two loads end in all: the form page itself and the reply to the form.
        ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished + page.asked->failed == 2; }));
        ASSERT_EQ(page.asked->finished, 2);

        auto request = server.lastRequest();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->path, "/dir/send");
        const bool post = std::string(c.method) != "get";
        // For POST the encoded data is in the body and for GET it is in the query; either way no
        // raw blank or line break may remain in it.
        const std::string& raw = post ? request->body : request->query;
        EXPECT_EQ(raw.find_first_of(" \n"), std::string::npos) << raw;
        if (post) {
            EXPECT_EQ(request->method, "POST");
            // POST keeps the action's own query old=1 and drops its fragment. For GET the data
            // replaces that query entirely, so only the sent pairs appear.
            EXPECT_EQ(request->queryParams, (Pairs{{"old", "1"}}));
            // rfind at position 0 tests for a prefix, so a charset parameter after the media type
            // is still accepted.
            EXPECT_EQ(request->header("Content-Type").value_or("").rfind("application/x-www-form-urlencoded", 0), 0u);
            EXPECT_EQ(request->formFields, sent);
        } else {
            EXPECT_EQ(request->method, "GET");
            EXPECT_TRUE(request->body.empty());
            EXPECT_EQ(request->queryParams, sent);
        }
        // The delegate's last question is the submission itself, at the exact address the server
        // saw.
        EXPECT_EQ(page.asked->loads.back(), std::pair(server.url(request->target), WebViewNavigationType::FormSubmitted));
        EXPECT_EQ(page.web->currentURL(), server.url(request->target));
        EXPECT_EQ(page.web->title(), "已收到");
        // The reply page has no form, its load removes the old form's views, and the form page
        // stays in history.
        EXPECT_TRUE(page.web->forms().empty());
        EXPECT_EQ(page.driver.find<TextView>(), nullptr);  // the form's views went with its page
        EXPECT_TRUE(page.web->canGoBack());
    }
}

TEST(WebForm, TheOtherSubmitButtonSendsItsOwnValueAndAFormWithoutActionGoesToItsPage) {
    razoz::test::FixtureServer server;
    server.route("GET", "/dir/page", CannedReply::text(formPage("post")).withContentType("text/html"));
    server.route("POST", "/dir/send", CannedReply::text("<title>已收到</title>"));
    server.route("*", "/bare", CannedReply::text("<form method=post><input name=q value=1><button>搜索</button></form>"));
    Page page;
    ASSERT_TRUE(page.open(server.url("/dir/page")));
    // The second submit control sends alt=other in place of go. message and contact were left
    // empty and still go out as empty values.
    ASSERT_TRUE(page.driver.tapText("另一个"));
    ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished == 2; }));
    EXPECT_EQ(server.lastRequest()->formFields, (Pairs{{"app", "razoz&demo"}, {"message", ""}, {"contact", ""},
                                                       {"city", "上海"}, {"alt", "other"}}));

    // This form has no action, so it posts to the address of the page that holds it, query
    // included.
    page.web->loadRequest(server.url("/bare?x=2"));
    ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished == 3; }));
    ASSERT_TRUE(page.driver.tapText("搜索"));
    ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished == 4; }));
    EXPECT_EQ(server.lastRequest()->method, "POST");
    EXPECT_EQ(server.lastRequest()->target, "/bare?x=2");
    // The nameless button adds no pair, which leaves only q.
    EXPECT_EQ(server.lastRequest()->formFields, (Pairs{{"q", "1"}}));
}

// A form's reply is a page load: over the byte cap it fails, and the form stays with what
// was typed into it.
TEST(WebForm, AReplyBeyondTheByteCapFailsAndKeepsWhatWasTyped) {
    // The cap applies to the reply, so the request is sent in both cases: 2000 bytes passes and
    // 2001 fails.
    constexpr uint64_t kCap = 2000;
    for (const size_t size : {size_t(kCap), size_t(kCap + 1)}) {
        SCOPED_TRACE(size);
        razoz::test::FixtureServer server;
        server.route("GET", "/dir/page", CannedReply::text(formPage("post")).withContentType("text/html"));
        const std::string head = "<title>大回复</title>";
        // Padding after the title makes the reply exactly size bytes long.
        server.route("POST", "/dir/send", CannedReply::text(head + std::string(size - head.size(), 'x')));
        Page page;
        page.web->setMaxPageBytes(kCap);
        ASSERT_TRUE(page.open(server.url("/dir/page")));
        ASSERT_TRUE(page.typeInto(page.driver.find<TextView>(), "保留这段话"));
        ASSERT_TRUE(page.driver.tapText("发送"));
        ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished + page.asked->failed == 2; }));
        EXPECT_EQ(server.requestCount("/dir/send"), 1u);
        if (size <= kCap) {
            EXPECT_EQ(page.asked->finished, 2);
            EXPECT_EQ(page.web->title(), "大回复");
        } else {
            // On failure the form page is still current, with the same title and address, and the
            // same text view still holds the typed text.
            EXPECT_EQ(page.asked->failed, 1);
            EXPECT_EQ(page.web->title(), "意见");
            EXPECT_EQ(page.web->currentURL(), server.url("/dir/page"));
            auto* area = page.driver.find<TextView>();
            ASSERT_NE(area, nullptr);
            EXPECT_EQ(area->text(), "保留这段话");
        }
    }
}

// A form whose data cannot go out as it is, text that is not UTF-8 (a page's own bytes, or
// typed) or more than the view sends, is not sent at all: no request, the delegate hears of
// a failure naming the field, the log says so, and the page stays with a note at its top.
// At the bound it goes.
TEST(WebForm, AFormThatCannotGoOutAsItIsIsNotSentAndTheViewSaysWhy) {
    const std::string action = "/dir/send";
    // What stands between the action and the data: "?" for a GET's address, nothing for a body.
    const auto fill = [](size_t room, size_t overhead) { return std::string(room - overhead, 'a'); };
    struct Case {
        const char* what;
        const char* method;
        std::function<std::string(const std::string& actionUrl)> controls;  // the form's inner markup
        std::string typed;       // into the text area, when there is one
        const char* fault;       // the field the failure names; none: the form goes
    };
    const Case cases[] = {
        {"bad bytes in a text input", "get",
         [](auto&) { return "<input name=city value=\"\xff\xfe上海\"><textarea name=message></textarea>"; }, "",
         "city"},
        {"a cut sequence in a text area", "post",
         [](auto&) { return "<input name=city value=上海><textarea name=message>火锅\xe7\x81</textarea>"; }, "",
         "message"},
        {"bad bytes typed into a text area", "post",
         [](auto&) { return "<input name=city value=上海><textarea name=message></textarea>"; }, "好吃\xc0\xaf",
         "message"},
        {"bad bytes in a hidden value", "post",
         [](auto&) { return "<input type=hidden name=app value=\"\x80\"><textarea name=message></textarea>"; }, "",
         "app"},
        {"a body at the bound", "post",
         [&](auto&) { return "<textarea name=m>" + fill(WebView::kMaxFormBodyBytes, 2) + "</textarea>"; }, "",
         nullptr},
        {"a body past the bound", "post",
         [&](auto&) { return "<textarea name=m>" + fill(WebView::kMaxFormBodyBytes + 1, 2) + "</textarea>"; }, "",
         "m"},
        {"an address at the bound", "get",
         [&](const std::string& url) {
             // The action URL's own length is taken out so that the URL, "?m=" and the filler add
             // up to exactly kMaxFormUrlBytes.
             return "<textarea name=m>" + fill(WebView::kMaxFormUrlBytes - url.size(), 3) + "</textarea>";
         },
         "", nullptr},
        {"an address past the bound", "get",
         [&](const std::string& url) {
             // One byte more than the bound.
             return "<textarea name=m>" + fill(WebView::kMaxFormUrlBytes + 1 - url.size(), 3) + "</textarea>";
         },
         "", "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        razoz::test::FixtureServer server;
        const std::string html = "<html><head><title>意见</title></head><body><form action=\"" + action +
                                 "\" method=" + c.method + ">" + c.controls(server.url(action)) +
                                 "<input type=submit value=发送></form></body></html>";
        server.route("GET", "/dir/page", CannedReply::text(html).withContentType("text/html"));
        server.route("*", action, CannedReply::text("<title>已收到</title>").withContentType("text/html"));
        Page page;
        ASSERT_TRUE(page.open(server.url("/dir/page")));
        auto* area = page.driver.find<TextView>();
        ASSERT_NE(area, nullptr);
        if (!c.typed.empty()) {
            ASSERT_TRUE(page.typeInto(area, c.typed));
        }
        // Whatever the markup or typing put in the text area is kept here so it can be compared
        // after a refusal.
        const std::string areaText = area->text();
        // Constructed just before the tap, so the check covers what the submission logs at warning
        // level.
        razoz::test::LogCapture log(kit::Log::Level::Warning);
        ASSERT_TRUE(page.driver.tapText("发送"));
        if (!c.fault) {
            ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished + page.asked->failed == 2; }));
            ASSERT_EQ(page.asked->finished, 2) << page.asked->lastError;
            auto request = server.lastRequest();
            ASSERT_TRUE(request);
            // At the bound the data goes out whole, and the body or the full address is exactly
            // the limit.
            if (std::string(c.method) == "post") EXPECT_EQ(request->body.size(), WebView::kMaxFormBodyBytes);
            else EXPECT_EQ(server.url(request->target).size(), WebView::kMaxFormUrlBytes);
            EXPECT_EQ(page.driver.findByTextContaining("没有发送"), nullptr);
            continue;
        }
        // Refused at once: nothing was asked of the delegate or the server.
        EXPECT_EQ(page.asked->failed, 1);
        EXPECT_EQ(page.asked->finished, 1);
        EXPECT_EQ(page.asked->loads.size(), 1u);
        // Running the loop once more before counting shows that no request went out later either.
        page.driver.pump();
        EXPECT_EQ(server.requestCount(action), 0u);
        // The field is named in double quotes in both the error and the log.
        EXPECT_NE(page.asked->lastError.find(std::string("\"") + c.fault + "\""), std::string::npos)
            << page.asked->lastError;
        EXPECT_TRUE(log.mentions(std::string("\"") + c.fault + "\"")) << testing::PrintToString(log.lines());
        // The page stays as it was, with what was typed and a note the person can read.
        EXPECT_EQ(page.web->title(), "意见");
        EXPECT_EQ(page.web->currentURL(), server.url("/dir/page"));
        ASSERT_EQ(page.driver.find<TextView>(), area);
        EXPECT_EQ(area->text(), areaText);
        View* note = page.driver.findByTextContaining("没有发送");
        ASSERT_NE(note, nullptr);
        // Layout is forced before the note's frame is read, and the note must sit in the top half
        // of the view.
        page.web->layoutIfNeeded();
        EXPECT_FALSE(note->isHidden());
        EXPECT_LT(note->frame().maxY(), page.web->bounds().height() / 2);

        // The note belongs to the page: the next one has none.
        page.web->loadHTMLString("<p>别的</p>", server.url("/dir/other"));
        EXPECT_EQ(page.driver.findByTextContaining("没有发送"), nullptr);
    }
}

// After a refusal the mended form goes, and the note of the refusal goes with its page.
TEST(WebForm, AMendedFormGoesAndItsNoteGoes) {
    razoz::test::FixtureServer server;
    server.route("GET", "/dir/page",
                 CannedReply::text("<title>意见</title><form action=send method=post><input name=city value=\"\xff\">"
                                   "<input type=submit value=发送></form>")
                     .withContentType("text/html"));
    server.route("*", "/dir/send", CannedReply::text("<title>已收到</title>").withContentType("text/html"));
    Page page;
    ASSERT_TRUE(page.open(server.url("/dir/page")));
    // The refusal is immediate: failed is already 1 right after the tap, with no pumping.
    ASSERT_TRUE(page.driver.tapText("发送"));
    EXPECT_EQ(page.asked->failed, 1);
    ASSERT_NE(page.driver.findByTextContaining("没有发送"), nullptr);
    auto* field = page.driver.find<TextField>();
    ASSERT_NE(field, nullptr);
    // Replacing the bad value with valid text is enough for the same form to go.
    field->setText("上海");
    ASSERT_TRUE(page.driver.tapText("发送"));
    ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished == 2; }));
    EXPECT_EQ(server.lastRequest()->formFields, (Pairs{{"city", "上海"}}));
    // The reply page replaced the form page, so the note is gone.
    EXPECT_EQ(page.driver.findByTextContaining("没有发送"), nullptr);
}

// After a POST, 303 (and 301, 302) fetch the new address; 307 sends the form there again.
// Reloading a form's reply sends it again, and the delegate is told so.
TEST(WebForm, RedirectsAfterAPostAndReloadingItsReply) {
    struct Case {
        int status;
        const char* method;
    };
    // 303 and 302 turn into a GET without the fields, while 307 repeats the POST with formPage's
    // five pairs: app, message, contact, city and go.
    for (const Case& c : {Case{303, "GET"}, Case{302, "GET"}, Case{307, "POST"}}) {
        SCOPED_TRACE(c.status);
        razoz::test::FixtureServer server;
        server.route("GET", "/dir/page", CannedReply::text(formPage("post")).withContentType("text/html"));
        server.route("POST", "/dir/send", CannedReply::redirect("/thanks", c.status));
        server.route("*", "/thanks", CannedReply::text("<title>谢谢</title>"));
        Page page;
        ASSERT_TRUE(page.open(server.url("/dir/page")));
        ASSERT_TRUE(page.driver.tapText("发送"));
        ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished + page.asked->failed == 2; }));
        ASSERT_EQ(page.web->title(), "谢谢");
        auto thanks = server.requestsTo("/thanks");
        ASSERT_EQ(thanks.size(), 1u);
        EXPECT_EQ(thanks[0].method, c.method);
        EXPECT_EQ(thanks[0].formFields.size(), c.status == 307 ? 5u : 0u);

        // Reloading the reply repeats how it was fetched. After a 307 that means posting the form
        // again, reported as FormResubmitted; otherwise it is a plain Reload.
        page.web->reload();
        ASSERT_TRUE(page.driver.pumpUntil([&] { return page.asked->finished == 3; }));
        EXPECT_EQ(page.asked->loads.back().second,
                  c.status == 307 ? WebViewNavigationType::FormResubmitted : WebViewNavigationType::Reload);
        EXPECT_EQ(server.requestsTo("/thanks").back().method, c.method);
    }
}

// Markup as it comes: nothing fails, every case reads as the table says and the view shows
// it (layout and drawing included).
TEST(WebForm, BadFormMarkupReadsAsFarAsItGoes) {
    // 1000 inputs in one form and 100 forms go past kMaxHtmlControls and kMaxHtmlForms, and only
    // the first of each are expected to be kept, in order.
    std::string manyInputs = "<form>", manyForms;
    std::vector<std::string> keptInputs;
    for (size_t i = 0; i < 1000; ++i) {
        manyInputs += "<input name=f" + std::to_string(i) + ">";
        if (i < kMaxHtmlControls) keptInputs.push_back("f" + std::to_string(i));
    }
    for (int i = 0; i < 100; ++i) manyForms += "<form action=\"/f" + std::to_string(i) + "\"><input name=q></form>";
    struct Case {
        std::string html;
        size_t forms;
        std::vector<std::string> names;  // the first form's controls
        std::string action;              // the first form's
    };
    // A resolved empty action keeps this page's query and drops its fragment.
    const std::string page = "http://h.test/dir/page?x=1#frag";
    // Nested form tags are ignored, so b joins the outer form and the first close ends it, which
    // leaves c out. Controls outside any form make no form, and script text and comments make none
    // either. A javascript: action is kept as written. A nameless submit is kept with an empty
    // name, while the checkbox, file and type=button controls are not listed.
    const Case cases[] = {
        {"<form action=send><p>留言<textarea name=m>还没写完", 1, {"m"}, "http://h.test/dir/send"},
        {"<FORM METHOD=POST><input name=q></FORM>", 1, {"q"}, "http://h.test/dir/page?x=1"},
        {"<form action=\"\"><input name=q>", 1, {"q"}, "http://h.test/dir/page?x=1"},
        {"<form action=outer><input name=a><form action=inner><input name=b></form><input name=c></form>", 1,
         {"a", "b"}, "http://h.test/dir/outer"},
        {"<input name=alone><textarea name=t>x</textarea><button>不在表单里</button>", 0, {}, ""},
        {"<form><input name=\"cut", 1, {}, "http://h.test/dir/page?x=1"},
        {"<form><input name=\"a>b\" value='<x>'><input type=checkbox name=c><input type=file name=f>"
         "<button type=button>按钮</button><input type=SUBMIT>",
         1, {"a>b", ""}, "http://h.test/dir/page?x=1"},
        {"<form><button name=b>发 <b>送</b><p>后面的文字", 1, {"b"}, "http://h.test/dir/page?x=1"},
        {"<script>document.write('<form><input name=x></form>')</script><!-- <form> -->", 0, {}, ""},
        {"<form action=\"javascript:alert(1)\"><input name=q></form>", 1, {"q"}, "javascript:alert(1)"},
        {"<form action='../up/./go?a=1'><input name=q>", 1, {"q"}, "http://h.test/up/go?a=1"},
        {manyInputs, 1, keptInputs, "http://h.test/dir/page?x=1"},
        {manyForms, kMaxHtmlForms, {"q"}, "http://h.test/f0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.html.substr(0, 80));
        // readHtmlPage only parses; the view below also loads, lays out and draws each case, and
        // snapshot must succeed.
        const HtmlPage read = readHtmlPage(c.html, page);
        ASSERT_EQ(read.forms.size(), c.forms);
        if (c.forms == 0) continue;
        EXPECT_EQ(read.forms[0].action, c.action);
        std::vector<std::string> names;
        for (const HtmlControl& control : read.forms[0].controls) names.push_back(control.name);
        EXPECT_EQ(names, c.names);
        WebView web(Rect(0, 0, 320, 480));
        web.loadHTMLString(c.html, page);
        EXPECT_TRUE(snapshot(&web, 1.0));
    }
    // What the unclosed elements hold.
    EXPECT_EQ(readHtmlPage(cases[0].html, page).forms[0].controls[0].value, "还没写完");
    const HtmlControl button = readHtmlPage(cases[7].html, page).forms[0].controls[0];
    // An unclosed button takes all the text after it as its caption, with the paragraph start
    // turned into a single space, and that text is not counted as page text as well.
    EXPECT_EQ(button.caption, "发 送 后面的文字");
    EXPECT_TRUE(readHtmlPage(cases[7].html, page).blocks.empty());  // a button's text is not page text
    // The nameless submit with no value gets the default caption 提交.
    EXPECT_EQ(readHtmlPage(cases[6].html, page).forms[0].controls[1].caption, "提交");
    // Links are bounded as controls are: each one is a row.
    std::string manyLinks;
    // Twice the link cap. The links kept are the first ones, resolved against the host root.
    for (size_t i = 0; i < 2 * kMaxHtmlLinks; ++i) manyLinks += "<a href=/l" + std::to_string(i) + ">l</a>";
    const auto links = readHtmlPage(manyLinks, page).links;
    ASSERT_EQ(links.size(), kMaxHtmlLinks);
    EXPECT_EQ(links.back().url, "http://h.test/l" + std::to_string(kMaxHtmlLinks - 1));
}

TEST(WebForm, ControlsStandInPageOrderAndWhatDoesNotFitIsHidden) {
    // At 200 points high, the submit control at the end cannot fit above the link row.
    WebView web(Rect(0, 0, 320, 200));
    web.loadHTMLString("<p>上面</p><form><input name=a placeholder=甲><p>中间</p><textarea name=b></textarea>"
                       "<input name=c placeholder=丙><input type=submit></form><a href=/x>链接</a>",
                       "http://h.test/");
    web.layoutIfNeeded();
    std::vector<View*> controls;
    // Every subview except the link's button counts as a form control, and the paragraphs add no
    // subviews.
    for (auto& v : web.subviews()) {
        auto* b = dynamic_cast<Button*>(v.get());
        if (!b || b->currentTitle() != "链接") controls.push_back(v.get());
    }
    ASSERT_EQ(controls.size(), 4u);  // field, text area, field, button
    // A y above 20 leaves room for the first paragraph, and the gap of more than 15 under the
    // first field holds the middle paragraph.
    EXPECT_GT(controls[0]->frame().y(), 20);  // below the first paragraph
    EXPECT_GT(controls[1]->frame().y(), controls[0]->frame().maxY() + 15);  // the second one between
    for (size_t i = 1; i < controls.size(); ++i) EXPECT_GT(controls[i]->frame().y(), controls[i - 1]->frame().maxY());
    // The link row keeps the bottom 40 points and a margin: what would reach into them is hidden.
    const double bottom = 200 - 40 - 8;
    EXPECT_FALSE(controls.front()->isHidden());
    EXPECT_TRUE(controls.back()->isHidden());
    // A control is hidden exactly when its bottom edge passes 152.
    for (View* v : controls) EXPECT_EQ(v->isHidden(), v->frame().maxY() > bottom) << v->frame().y();
}

TEST(WebForm, AddressesResolveAgainstThePage) {
    const std::string base = "http://h.test/dir/page?x=1#frag";
    // An empty reference gives the base without its fragment, and a query-only reference replaces
    // the query. Dot segments are removed, with extra ".." stopping at the root. A reference
    // starting with "//" takes the base's scheme, and a reference with a scheme of its own passes
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"", "http://h.test/dir/page?x=1"},
        {"?y=2", "http://h.test/dir/page?y=2"},
        {"#top", "http://h.test/dir/page?x=1#top"},
        {"next", "http://h.test/dir/next"},
        {"./next?a=../b", "http://h.test/dir/next?a=../b"},
        {"../up", "http://h.test/up"},
        {"../../../up", "http://h.test/up"},
        {"sub/", "http://h.test/dir/sub/"},
        {"/root/./a/..", "http://h.test/root/"},
        {"//other.test/x", "http://other.test/x"},
        {"https://other.test/y", "https://other.test/y"},
        {"user://42", "user://42"},
        {"tel:123", "tel:123"},
    };
    for (auto& [ref, want] : cases) EXPECT_EQ(resolveUrl(base, ref), want) << ref;
    // A base with no path acts as if its path were "/".
    EXPECT_EQ(resolveUrl("http://h.test", "a"), "http://h.test/a");
    EXPECT_EQ(resolveUrl("http://h.test", ""), "http://h.test/");
}
