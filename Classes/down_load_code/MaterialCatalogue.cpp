/*
 * Fetches a material catalogue synchronously through kit::HttpRequest, then parses it with
 * nlohmann::json into FrameItem or DecorationItem lists. fetch returns a body only for a 200 reply
 * whose Content-Length header parses and equals the body's size, with the download capped at
 * kMaxCatalogueBytes. Both readers use itemArray to reach root.frames.frame and the text and
 * integer helpers to read members. Each item that fails a check is logged by index and left out,
 * and the rest of the list is still returned.
 */
#include "Classes/down_load_code/MaterialCatalogue.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/net/HttpRequest.h"

namespace material_catalogue {
namespace {

using nlohmann::json;

// A catalogue is a few kilobytes; anything far past that is not one.
constexpr uint64_t kMaxCatalogueBytes = 2ull << 20;

// Missing or non-string members give nullopt; a number is not turned into text.
std::optional<std::string> text(const json& item, const char* member) {
    auto it = item.find(member);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// A decimal integer written as a number or as text.
std::optional<int> integer(const json& item, const char* member) {
    auto it = item.find(member);
    if (it == item.end()) return std::nullopt;
    if (it->is_number_integer()) {
        const auto v = it->get<long long>();
        // Integers outside the 32-bit range are rejected rather than cut down, so 3000000000 gives
        // nullopt; a float such as 1.5 fails both branches.
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return int(v);
    }
    if (!it->is_string()) return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "12" gives 12 and "-5" gives -5, but "12a" stops at 'a',
    // and " 12" or "+12" fail to parse, so all three are rejected.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<json> itemArray(std::string_view body, const char* kind) {
    // With exceptions off, bad JSON becomes a discarded value instead of throwing.
    json root = json::parse(body, nullptr, false);
    if (root.is_discarded()) {
        kit::Log::warning(std::string(kind) + " catalogue: not JSON");
        return std::nullopt;
    }
    // Each level is checked with contains before operator[], so indexing the non-const root never
    // inserts a member.
    if (!root.is_object() || !root.contains("frames") || !root["frames"].is_object() ||
        !root["frames"].contains("frame") || !root["frames"]["frame"].is_array()) {
        kit::Log::warning(std::string(kind) + " catalogue: no \"frames\".\"frame\" list");
        return std::nullopt;
    }
    return root["frames"]["frame"];
}

void skipped(const char* kind, size_t index) {
    kit::Log::warning(std::string(kind) + " catalogue: item " + std::to_string(index) + " left out");
}

}  // namespace

std::optional<std::string> fetch(const std::string& url, double timeOutSeconds, bool sendUserAgent, std::string* why) {
    auto request = kit::HttpRequest::create(url);
    request->setTimeOutSeconds(timeOutSeconds);
    request->setMaxDownloadBytes(kMaxCatalogueBytes);
    if (sendUserAgent) request->addRequestHeader("User-Agent", kit::HttpRequest::defaultUserAgent());
    // The reason is written only when the caller passed a non-null why.
    auto fail = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (!request->startSynchronous()) {
        const auto kind = request->error().kind;
        // Only the two time-related error kinds get the timeout message; every other failure gets
        // the general one.
        return fail(kind == kit::HttpError::Kind::TimedOut || kind == kit::HttpError::Kind::DeadlinePassed
                        ? "请求超时"
                        : "其他错误");
    }
    if (request->responseStatusCode() != 200) return fail("其他错误");
    const std::string& body = request->responseData();
    auto length = request->responseHeader("Content-Length");
    long long declared = -1;
    if (length) {
        auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), declared);
        // A missing header or one with trailing text, such as "1024 ", leaves declared at -1,
        // which rejects the reply.
        if (ec != std::errc() || end != length->data() + length->size()) declared = -1;
    }
    // A body cut short fails here, for example a header of 1024 with 1000 bytes received; an empty
    // body fails even when the header says 0.
    if (body.empty() || declared < 0 || uint64_t(declared) != body.size()) return fail("其他错误");
    return body;
}

std::optional<std::vector<FrameItem>> readFrames(std::string_view body) {
    auto items = itemArray(body, "frame");
    if (!items) return std::nullopt;
    std::vector<FrameItem> out;
    for (size_t i = 0; i < items->size(); ++i) {
        const json& j = (*items)[i];
        if (!j.is_object()) {
            skipped("frame", i);
            continue;
        }
        FrameItem f;
        auto thumb = text(j, "thumb"), name = text(j, "name"), id = text(j, "id"), tj = text(j, "tj_id");
        auto no = integer(j, "no"), type = integer(j, "type");
        // thumb is used as a file name, so it must pass isSafeName along with every required
        // member being present.
        bool ok = thumb && name && id && tj && no && type && kit::files::isSafeName(*thumb);
        if (ok && j.contains("pic")) {
            if (!j["pic"].is_array()) ok = false;
            // When pic is not an array, the loop runs over an empty array and the item is skipped.
            // An empty pic array is accepted and gives no pics.
            for (const json& p : ok ? j["pic"] : json::array()) {
                auto img = p.is_object() ? text(p, "img") : std::nullopt;
                if (!img || !kit::files::isSafeName(*img)) {
                    ok = false;
                    break;
                }
                f.pics.push_back(*img);
            }
        }
        // Pics already pushed into f are discarded with it when the item is skipped.
        if (!ok) {
            skipped("frame", i);
            continue;
        }
        f.thumb = *thumb;
        f.name = *name;
        f.id = *id;
        f.tj_id = *tj;
        f.no = *no;
        f.type = *type;
        out.push_back(std::move(f));
    }
    return out;
}

std::optional<std::vector<DecorationItem>> readDecorations(std::string_view body) {
    auto items = itemArray(body, "decoration");
    if (!items) return std::nullopt;
    std::vector<DecorationItem> out;
    for (size_t i = 0; i < items->size(); ++i) {
        const json& j = (*items)[i];
        std::optional<std::string> tj, thumb, pic;
        std::optional<int> no, type;
        // A non-object item leaves every optional empty and falls into the skip below.
        if (j.is_object()) {
            tj = text(j, "tj_id");
            thumb = text(j, "thumb");
            no = integer(j, "no");
            type = integer(j, "type");
            auto p = j.find("pic");
            // Only the first element is kept and it must be a string; any later elements are not
            // checked.
            if (p != j.end() && p->is_array() && !p->empty() && (*p)[0].is_string()) pic = (*p)[0].get<std::string>();
        }
        const bool hasName = j.is_object() && j.contains("name");
        // An absent name is allowed and stays nullopt, but a name that is present and not a string
        // skips the item.
        auto name = hasName ? text(j, "name") : std::nullopt;
        // Short-circuiting means isSafeName dereferences thumb and pic only after both are known
        // to be present.
        if (!tj || !thumb || !pic || !no || !type || (hasName && !name) || !kit::files::isSafeName(*thumb) ||
            !kit::files::isSafeName(*pic)) {
            skipped("decoration", i);
            continue;
        }
        out.push_back(DecorationItem{*tj, *thumb, *pic, *no, *type, name});
    }
    return out;
}

}  // namespace material_catalogue
