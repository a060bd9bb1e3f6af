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

// Text without markup skips the reader; it must come out as the reader would give it, and be
// refused where the reader refuses it. A leading comment makes the reader read the same text.
TEST(StyledTextMarkup, PlainTextComesOutAsTheReaderGivesIt) {
    const std::string cases[] = {
        "",
        "在，价格实惠，适合学生党。",
        "two\nlines\tand a tab > \"quoted\" 'too'",
        "see http://example.com/a?b=1 and https://x.y/z#q",
        "\n\n",
        "a carriage\r\nreturn and a lone\rone",
        "bad \xC3 byte",
        "a control \x01 character",
        "not a character \xEF\xBF\xBF",
        "a section end ]]> in text",
        "half ] brackets ]] stay",
    };
    for (const std::string& text : cases) {
        for (const bool lineBreaks : {false, true}) {
            SCOPED_TRACE(text + (lineBreaks ? " (line breaks)" : ""));
            const auto fast = kit::StyledText::fromXHTML(text, lineBreaks, true);
            const auto read = kit::StyledText::fromXHTML("<!---->" + text, lineBreaks, true);
            ASSERT_EQ(fast.has_value(), read.has_value());
            if (!fast) continue;
            EXPECT_EQ(fast->plainText(), read->plainText());
            ASSERT_EQ(fast->elements().size(), read->elements().size());
            for (size_t i = 0; i < fast->elements().size(); ++i) {
                EXPECT_EQ(fast->elements()[i].kind, read->elements()[i].kind);
                EXPECT_EQ(fast->elements()[i].href, read->elements()[i].href);
            }
        }
    }
}
