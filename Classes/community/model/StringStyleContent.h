#pragma once
// Post text made into the small XHTML of the styled-text label: the service's anchors become
// links in the app's own schemes (resturant://, zuopin://), topic marks "#word#" become
// keyword:// links, everything else is escaped. The output is always well-formed: the
// passes keep text and markup apart, every value put into markup is escaped, and an anchor
// that is kept as it came but does not parse on its own is shown as text.
#include <string>
#include <string_view>

class StringStyleContent {
public:
    StringStyleContent() = delete;

    // Short form, for the feeds: entities decoded, restaurant anchors rewritten (or dropped
    // when the flag is off), topic marks linked when `kwdFlag` is on.
    static std::string createContentWithKwdFlag(bool kwdFlag, std::string_view scontent, bool needShowRestaurant);
    // Long form: works anchors and image tags, then restaurant anchors, mood tags as
    // pictures, topic marks, and the place name "#name#" linked to gps://<gps>.
    static std::string createContentWithKwdFlag(bool kwdFlag, std::string_view scontent, bool needShowRestaurant,
                                                std::string_view locationName, std::string_view gps);

    // The restaurant pass alone: escaped text, restaurant anchors (title, digit para, type
    // "63") rewritten, or removed when the flag is off; other anchors kept as they came.
    static std::string StyleContentNeedShowRestaurant(std::string_view text, bool needShowRestaurant);
    // The works pass alone: works anchors (types 1, 3, 6, 7, 11) to zuopin:// links, other
    // typed anchors to their href, all removed when the flag is off; image tags kept.
    static std::string StyleContentNeedShowZuopin(std::string_view text, bool needShowZuopin);

    // The restaurant id of the text's first restaurant anchor; "" when there is none or the
    // flag is off.
    static std::string resid(std::string_view text, bool needShowRestaurant);
    // The text without its tags (every run from "<" to the nearest ">").
    static std::string removeAllHtmlTag(std::string_view text);
};
