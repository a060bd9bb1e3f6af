/*
 * Serves the feedback form page and takes the form's posts. handle routes on the target's path
 * with the query cut off: the page path builds the form from the device facts in the query, and
 * the send path goes to send. send checks the method, content type, body size, UTF-8 and
 * device-fact lengths, which give plain error replies, and then the message and contact. A refused
 * message gets the form again with a notice and the text kept. An accepted one gets a serial under
 * mutex_ and joins a deque capped at kMaxEntries, and entries() copies that deque under the same
 * lock.
 */
#include "tools/devserver/FeedbackService.h"

#include <string_view>
#include <utility>

#include "kit/foundation/Text.h"
#include "kit/social/OAuth1.h"
#include "tools/devserver/PostingReplies.h"

namespace razoz::devserver {

namespace {

using posting::escapeHtml;

// The facts the app adds to the page's address, in its order.
constexpr const char* kDeviceKeys[] = {"appname", "clicnet_ver", "phone_type", "os_ver", "memory"};

// Strips spaces, tabs, CR and LF from both ends; an all-blank input gives an empty string, which
// send treats as no message.
std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return std::string(s.substr(a, b - a));
}

// Escaped, with each line break shown as one.
std::string htmlLines(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair makes a single break, so "a\r\nb" gives "a<br>b"; a lone CR or LF also
            // makes one.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "<br>";
        } else {
            out += escapeHtml(text.substr(i, 1));
        }
    }
    return out;
}

// What the form shows: device facts as hidden fields, and the text to keep when the page
// comes back with a reason.
struct FormState {
    kit::oauth1::Params device;
    std::string notice, message, contact;
};

Reply formPage(const FormState& s) {
    std::string body =
        "<h1>问题反馈</h1><p>使用中遇到问题，或者有想法和建议，都欢迎告诉我们。</p>"
        "<p>请写明出现问题的页面和操作步骤，我们会尽快处理并回复。</p>";
    if (!s.notice.empty()) body += "<p><b>" + escapeHtml(s.notice) + "</b></p>";
    body += "<form action=\"send\" method=\"post\">";
    // The facts travel back as hidden fields, so the POST body carries them to send in kDeviceKeys
    // order.
    for (auto& [key, value] : s.device)
        body += "<input type=\"hidden\" name=\"" + escapeHtml(key) + "\" value=\"" + escapeHtml(value) + "\">";
    body += "<p>反馈内容</p><textarea name=\"message\" rows=\"5\">" + escapeHtml(s.message) +
            "</textarea><p>联系方式（选填）</p><input type=\"text\" name=\"contact\" placeholder=\"邮箱、QQ 或手机号\" value=\"" +
            escapeHtml(s.contact) + "\"><input type=\"submit\" value=\"提交反馈\"></form>";
    return posting::html(200, "问题反馈", body);
}

// The device facts among the parameters, each once, none too long for a fact.
std::optional<kit::oauth1::Params> deviceFacts(const kit::oauth1::Params& params) {
    // The outer loop follows kDeviceKeys, so the result keeps that order and not the query's. Only
    // the first value of a repeated key is taken and checked. One over-long value voids the whole
    // result.
    kit::oauth1::Params out;
    for (const char* key : kDeviceKeys) {
        for (auto& [k, v] : params) {
            if (k != key) continue;
            if (v.size() > FeedbackService::kMaxDeviceValueBytes) return std::nullopt;
            out.emplace_back(k, v);
            break;
        }
    }
    return out;
}

bool allUtf8(const kit::oauth1::Params& params) {
    for (auto& [k, v] : params)
        if (!kit::text::isValidUtf8(k) || !kit::text::isValidUtf8(v)) return false;
    return true;
}

}  // namespace

std::optional<Reply> FeedbackService::handle(const PostingRequest& request) {
    // With no '?', q is npos and substr keeps the whole target as the path.
    const size_t q = request.target.find('?');
    const std::string_view path = std::string_view(request.target).substr(0, q);
    if (path == kFeedbackPagePath) {
        if (request.method != "GET" && request.method != "HEAD") return posting::methodNotAllowed();
        // The page works whatever the address says: facts that do not read are left out.
        const auto params = kit::oauth1::parseQuery(q == std::string::npos ? "" : request.target.substr(q + 1));
        FormState state;
        // Bad UTF-8 or an over-long fact still gives the page, just with no hidden fields.
        if (allUtf8(params)) state.device = deviceFacts(params).value_or(kit::oauth1::Params{});
        return formPage(state);
    }
    if (path == kFeedbackSendPath) return send(request);
    return std::nullopt;
}

Reply FeedbackService::send(const PostingRequest& request) {
    if (request.method != "POST") return posting::methodNotAllowed();
    // rfind at position 0 is a prefix test, so a type with a "; charset=..." suffix is accepted.
    if (request.contentType.rfind("application/x-www-form-urlencoded", 0) != 0)
        return posting::text(415, "a form, URL-encoded\n");
    if (request.body.size() > kMaxBodyBytes) return posting::text(413, "too large\n");
    const auto form = kit::oauth1::parseQuery(request.body);
    if (!allUtf8(form)) return posting::text(400, "the form is not UTF-8\n");
    const auto device = deviceFacts(form);
    if (!device) return posting::text(400, "a device fact is too long\n");

    FormState state{*device, {}, kit::oauth1::value(form, "message"), kit::oauth1::value(form, "contact")};
    // Only the first failing check sets the notice: blank first, then message length, then contact
    // length. Lengths are counted in bytes of the untrimmed text.
    if (trimmed(state.message).empty()) state.notice = "请先写下反馈内容。";
    else if (state.message.size() > kMaxMessageBytes) state.notice = "反馈内容太长了，请删减一些再提交。";
    else if (state.contact.size() > kMaxContactBytes) state.notice = "联系方式太长了。";
    if (!state.notice.empty()) return formPage(state);

    // The serial is a placeholder until the lock is held; the contact is stored trimmed but the
    // message is not.
    Entry entry{0, std::move(state.message), trimmed(state.contact), std::move(state.device)};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Serials grow with each accepted entry and are never reused, even after old entries are
        // dropped, so the 101st entry is numbered 101 while the first one is gone.
        entry.serial = ++serial_;
        if (entries_.size() == kMaxEntries) entries_.pop_front();
        entries_.push_back(entry);
    }
    // The reply uses the local entry, so it needs no lock after the deque copy.
    return posting::html(200, "感谢反馈",
                         "<h1>感谢你的反馈</h1><p>我们已经收到（第 " + std::to_string(entry.serial) +
                             " 条），会尽快处理。</p><p>你写的是：</p><p>" + htmlLines(entry.message) + "</p>");
}

std::vector<FeedbackService::Entry> FeedbackService::entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

}  // namespace razoz::devserver
