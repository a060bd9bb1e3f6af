/*
 * Turns a post-list XML reply into MiniBlog records and a total. Both overloads share one body;
 * the three-argument form passes a local result string and discards it. Each "state" element
 * becomes one post through postOf.
 */
#include "Classes/community/model/BlogListReader.h"

#include <algorithm>
#include <climits>

#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"

namespace {

// Each field takes its child's text, or becomes absent when the child is missing. This replaces
// the defaults too, so a post with no "reply-num" loses its "0". The fields mid, localurl and
// voted are not read here and keep their defaults.
MiniBlogPtr postOf(const ShellXmlNode& state) {
    auto post = MiniBlog::create();
    auto child = [&state](const char* name) { return state.childText(name); };
    post->blogId = child("id");
    post->content = child("content");
    post->date = child("date");
    post->fakedate = child("tag-time");
    post->imageUrl = child("image-url");
    post->sourceUrl = child("source-url");
    post->gifUrl = child("gif-url");
    post->sendBy = child("send-by");
    post->replyNum = child("reply-num");
    post->userId = child("user-id");
    post->userName = child("user-name");
    post->userIcon = child("user-icon");
    post->gps = child("gps");
    post->imageId = child("image-id");
    post->voteCnt = child("vote-cnt");
    post->topicId = child("topic-id");
    post->topicTitle = child("topic-title");
    post->from = child("from");
    post->thumbUrl = child("thumb-url");
    post->locationName = child("location-name");
    return post;
}

}  // namespace

int BlogListReader::parseBlogList(std::string_view reply, std::vector<MiniBlogPtr>& array, int& total) {
    std::string result;
    return parseBlogList(reply, array, total, result);
}

int BlogListReader::parseBlogList(std::string_view reply, std::vector<MiniBlogPtr>& array, int& total,
                                  std::string& result) {
    auto doc = ShellXml::parse(reply);
    if (!doc) return -2;
    const ShellXmlNode root = doc->root();
    const std::optional<std::string> resultText = root.childText("result");
    // The result text is stored before the "0000" check, so a caller also gets it on -1.
    result = resultText.value_or("");
    if (resultText != std::optional<std::string>("0000")) return -1;
    const std::optional<std::string> totalText = root.childText("total");

    for (const ShellXmlNode& state : doc->selectNodes("//xml/state")) array.push_back(postOf(state));

    // Read as a 32-bit count that saturates; text that is no number reads as 0.
    const long long n = totalText ? StringHelper::longLongValue(*totalText) : 0;
    // For example, "5000000000" stores INT_MAX and "-3" leaves total unchanged.
    if (n >= 0) total = int(std::min<long long>(n, INT_MAX));
    return 0;
}
