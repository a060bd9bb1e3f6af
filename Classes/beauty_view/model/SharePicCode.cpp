/*
 * Builds and edits the 30-character share picture code. stamp() resets a code of the wrong length
 * to the default and keeps the source digit of the code it started from. It then writes the
 * prefix, the time, the random digits, the separators and the aspect digit in place.
 * withLookCodes() later writes the colour and frame codes into positions 24-25 and 28-29.
 * colourCode() and frameCode() map effect keys to those two-character codes by table and fall back
 * to "00".
 */
#include "Classes/beauty_view/model/SharePicCode.h"

#include <cmath>
#include <map>

#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/DateText.h"

namespace share_pic_code {

namespace {

// Ratios within 0.1 match, so one ratio can be near two targets, and aspectDigit's order decides
// which digit it gets.
bool near(float r, float target) { return std::fabs(r - target) < 0.1f; }

std::string normalised(const std::string& code) {
    // Only the length is checked, so any 30-character string is kept as it is and later positions
    // are overwritten in place.
    return code.size() == kLength ? code : std::string(ZorazShared::kDefaultSharePicName);
}

}  // namespace

char aspectDigit(double width, double height) {
    // A zero height would divide by zero, so it counts as an unknown shape.
    if (height == 0) return '6';
    const float r = float(width) / float(height);
    if (near(r, 1.0f)) return '3';
    // Example: 0.66 is within 0.1 of both 0.75 and 0.5625, but 0.75 is tested first, so it gives
    // '2'.
    if (near(r, 0.75f)) return '2';
    if (near(r, 1.3333334f)) return '1';
    if (near(r, 0.5625f)) return '5';
    if (near(r, 1.7777778f)) return '4';
    return '6';
}

char sourceDigit(const std::string& code) {
    // rfind at position 0 tests for a prefix; the prefixes are checked before digit 21, so an "AM"
    // code gives '5' whatever it holds there.
    if (code.rfind("AM", 0) == 0) return '5';
    if (code.rfind("PR", 0) == 0) return '4';
    // Digit 21 is used only when the string reaches that position and holds one of the three
    // source digits; anything else falls back to '1'.
    if (code.size() > 21 && (code[21] == '1' || code[21] == '4' || code[21] == '5')) return code[21];
    return '1';
}

std::string stamp(const std::string& code, double secondsSince1970, double width, double height) {
    std::string out = normalised(code);
    // The source digit is read before the first two characters become "FI", because that overwrite
    // would erase the "AM" or "PR" prefix it depends on.
    const char source = sourceDigit(out);
    out.replace(0, 2, "FI");
    const std::string time = kit::DateText::format(secondsSince1970, "yyyyMMddHHmmss");
    // The 14-character time fills positions 2-15, and the first random digit then overwrites
    // position 15, so only 13 time characters remain. A formatted time of any other length becomes
    // fourteen zeros, which keeps the code at 30 characters.
    out.replace(2, 14, time.size() == 14 ? time : std::string(14, '0'));
    for (size_t i = 0; i < 4; ++i) out[15 + i] = char('0' + deal_image_part::randomBelow(10));
    out[19] = '0';
    out[20] = '-';
    out[21] = source;
    out[22] = aspectDigit(width, height);
    out[23] = '-';
    // Positions 26-27 are reset, while 24-25 and 28-29 keep what the input code held until
    // withLookCodes() writes them.
    out.replace(26, 2, "00");
    return out;
}

std::string withLookCodes(const std::string& code, const std::string& colour, const std::string& frame) {
    std::string out = normalised(code);
    // A colour or frame code of any length other than two leaves its positions unchanged.
    if (colour.size() == 2) out.replace(24, 2, colour);
    if (frame.size() == 2) out.replace(28, 2, frame);
    return out;
}

LookCode colourCode(const std::string& key) {
    static const std::map<std::string, LookCode> table = {
        {"beauty_LomoFi.jpg", {"bb", 109019}},       {"beauty_Studio.jpg", {"b9", 109021}},
        {"beauty_xProII.jpg", {"b6", 109016}},       {"beauty_Polariod_lightGreen.jpg", {"00", 0}},
        {"beauty_Holyday.jpg", {"ba", 109020}},      {"beauty_overFlowLight.jpg", {"b7", 109017}},
        {"beauty_foodColor.jpg", {"b2", 109015}},    {"beauty_magicPurple.jpg", {"b8", 109018}},
        {"beauty_brannan.png", {"00", 0}},           {"beauty_HDR.jpg", {"bc", 109022}},
        {"beauty_moreWhite.jpg", {"b3", 109023}},    {"beauty_moreHot.jpg", {"b4", 109024}},
        {"beauty_moreLight.jpg", {"b5", 109025}},    {"beauty_smart.jpg", {"b1", 109109}},
        {"beauty_huali.jpg", {"25", 0}},             {"beauty_nash.jpg", {"29", 0}},
        {"beauty_amaro.jpg", {"28", 0}},             {"beauty_simpleelegant.jpg", {"2f", 0}},
        {"beauty_simpleElegant3.jpg", {"39", 0}},    {"beauty_vale.jpg", {"2a", 0}},
    };
    auto it = table.find(key);
    // An unknown key gives "00" with event 0, the same as the table entries that carry no event.
    return it == table.end() ? LookCode{"00", 0} : it->second;
}

LookCode frameCode(const std::string& key) {
    static const std::map<std::string, LookCode> table = {
        {"beauty_frameOfBlack960.jpg", {"a2", 109033}},    {"beauty_frameOfWhite.jpg", {"a3", 109034}},
        {"beauty_frameOfSeriousSmell.jpg", {"a4", 109035}}, {"beauty_frameOfRoundBlack.jpg", {"a5", 109046}},
        {"beauty_frameOfPolaroid960.jpg", {"a6", 109036}},  {"beauty_frameOfLomofi.jpg", {"a7", 109037}},
        {"beauty_frameOfVedio.jpg", {"a8", 109038}},        {"beauty_frameOfXiangZhi.jpg", {"a9", 109039}},
        {"beauty_frameOfAorui.jpg", {"aa", 109040}},        {"beauty_frameOfFruit.jpg", {"ab", 109041}},
        {"beauty_frameOfNatrue.jpg", {"ac", 109042}},       {"beauty_frameOfChicken.jpg", {"ad", 109043}},
        {"beauty_frameOfJapen.jpg", {"ae", 109044}},        {"beauty_frameOfChinse.jpg", {"af", 109045}},
        {"beauty_frameOfDish.jpg", {"a1", 109103}},
    };
    // Named frames are looked up first; only keys missing from the table go on to the numbered
    // pattern.
    if (auto it = table.find(key); it != table.end()) return it->second;
    // beauty_frame_sekuai1.jpg .. beauty_frame_sekuai10.jpg: "b1" .. "b9", "ba".
    static const std::string prefix = "beauty_frame_sekuai", suffix = ".jpg";
    // The length test ensures at least one character between the prefix and the suffix, so the
    // middle part taken below is never empty.
    if (key.size() > prefix.size() + suffix.size() && key.rfind(prefix, 0) == 0 &&
        key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0) {
        const std::string n = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
        // Example: "beauty_frame_sekuai7.jpg" gives the middle "7" and the code "b7"; a middle of
        // "0" or "11" falls through to "00".
        if (n.size() == 1 && n[0] >= '1' && n[0] <= '9') return {std::string("b") + n, 0};
        if (n == "10") return {"ba", 0};
    }
    return {"00", 0};
}

}  // namespace share_pic_code
