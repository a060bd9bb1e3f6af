#include <gtest/gtest.h>

#include <string>

#include "kit/ui/StyledText.h"

// Post text is read as markup inside a wrapper element, where no document type can stand: a
// text that tries to declare entities is no markup and shows as the text it is.
TEST(StyledTextMarkup, DocumentTypesAndEntitiesAreNeverMarkup) {
    const std::string cases[] = {
        "<!DOCTYPE div [<!ENTITY e \"xxxxxxxxxx\">]>&e;&e;",
        "</div><!DOCTYPE div [<!ENTITY e \"y\">]><div>&e;",
        "<a href=\"http://x\">&e;</a>",
        "<!ENTITY e \"y\">&e;",
    };
    for (const std::string& markup : cases) {
        EXPECT_FALSE(kit::StyledText::fromXHTML(markup).has_value()) << markup;
        EXPECT_EQ(kit::StyledText::fromXHTMLOrText(markup).plainText(), markup) << markup;
    }
    EXPECT_EQ(kit::StyledText::fromXHTMLOrText("&lt;a&gt;&#25991;&amp;").plainText(), "<a>文&");
}
