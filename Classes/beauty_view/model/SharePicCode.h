#pragma once
// The share picture code: the 30-character name under which a post's picture is uploaded
// (the code followed by ".jpg"). Positions from 0:
//   0-1 "FI" | 2-14 local time yyyyMMddHHmmss, first 13 characters | 15-18 four random
//   digits | 19 "0" | 20 "-" | 21 source digit | 22 aspect digit | 23 "-" |
//   24-25 colour-look code | 26-27 "00" | 28-29 frame code
// The editor's save and the crop step stamp it; the screens that start a post only choose
// the starting code, whose kind gives the source digit.
#include <string>

namespace share_pic_code {

constexpr size_t kLength = 30;

// "3" 1:1, "2" 3:4, "1" 4:3, "5" 9:16, "4" 16:9, "6" anything else (0.1 tolerance, in
// that order).
char aspectDigit(double width, double height);
// "5" for a collage code ("AM…"), "4" for the lens code ("PR…"), else its digit 21 when it
// is 1, 4 or 5, else "1".
char sourceDigit(const std::string& code);

// The code stamped for a picture of the size at the time: a code that is not 30
// characters is first reset to the default. The random digits come from the pipeline's
// random source (dealImagePart::setRandomSource); the time is local time in the device zone.
std::string stamp(const std::string& code, double secondsSince1970, double width, double height);
// Positions 24-25 and 28-29 replaced (the code is reset first when it is not 30 long).
std::string withLookCodes(const std::string& code, const std::string& colour, const std::string& frame);

// The colour-look code of effect slot 0 and its statistics event (0 for none).
struct LookCode {
    std::string code;
    int event = 0;
};
LookCode colourCode(const std::string& key);
LookCode frameCode(const std::string& key);

}  // namespace share_pic_code
