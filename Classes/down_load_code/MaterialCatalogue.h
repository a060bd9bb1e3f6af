#pragma once
// The material host's JSON catalogues: the synchronous fetch that the pack managers run on a
// worker, and the readers of the frame and the decoration formats. Items come out in
// catalogue order; an item with a missing or wrong-typed member, or with a key or file name
// that is not a plain file name, is left out (and logged), so every item kept is usable.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace material_catalogue {

constexpr double kFrameTimeOut = 15;
constexpr double kDecorationTimeOut = 5;
// A decoration catalogue is reused for three days.
constexpr double kDecorationCacheSeconds = 259200;

struct FrameItem {
    std::string id;     // decimal, as text
    std::string thumb;  // the key: the icon's file name
    std::string name;
    std::string tj_id;
    int no = 0;
    int type = 0;  // 1: the icon is fetched as soon as the catalogue is read
    std::vector<std::string> pics;
};

struct DecorationItem {
    std::string tj_id;
    std::string thumb;  // the key
    std::string pic;    // the first of "pic"
    int no = 0;
    int type = 0;
    std::optional<std::string> name;
};

// The reply of a GET when it is a complete 200 reply whose "Content-Length" equals the
// body's length; none otherwise, with the reason in `why`.
std::optional<std::string> fetch(const std::string& url, double timeOutSeconds, bool sendUserAgent, std::string* why);

// None when the body is not JSON or has no "frames"."frame" array.
std::optional<std::vector<FrameItem>> readFrames(std::string_view body);
std::optional<std::vector<DecorationItem>> readDecorations(std::string_view body);

}  // namespace material_catalogue
