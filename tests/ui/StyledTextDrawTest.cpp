#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/StyledText.h"
#include "tests/support/LayoutWatch.h"

namespace {

// Rows [top, top + height) of a picture's premultiplied RGBA bytes.
std::vector<uint8_t> rows(const kit::ImagePtr& image, int top, int height) {
    const std::vector<uint8_t> all = image->rgbaPremultipliedBytes();
    const size_t stride = size_t(image->pixelWidth()) * 4;
    return {all.begin() + long(size_t(top) * stride), all.begin() + long(size_t(top + height) * stride)};
}

}  // namespace

// A long text in a list that clips it: the label draws only its pieces near the clip, and what
// shows is what the whole label draws there.
TEST(StyledTextDraw, ALabelDrawsOnlyThePiecesNearItsClipAndTheSamePixelsThere) {
    std::string markup;
    for (int i = 0; i < 200; ++i)
        markup += "第" + std::to_string(i) + "行 <a href=\"keyword://x\">#火锅#</a> 文字文字文字文字文字<br/>";
    auto label = std::make_shared<kit::StyledTextLabel>(kit::Rect(0, 0, 300, 0));
    label->setText(*kit::StyledText::fromXHTML(markup, true));
    label->sizeToFit();
    const size_t pieces = label->frames().size();
    ASSERT_GT(pieces, 400u);
    const int top = 1500, height = 100;
    ASSERT_GT(label->frame().height(), top + height);
    const kit::ImagePtr whole = kit::snapshot(label.get(), 1);
    ASSERT_TRUE(whole);

    auto window = std::make_shared<kit::View>(kit::Rect(0, 0, 300, height));
    window->setClipsToBounds(true);
    label->setFrame(kit::Rect(0, -top, 300, label->frame().height()));
    window->addSubview(label);
    razoz::test::LayoutWatch watch;  // each piece drawn lays out its text
    const kit::ImagePtr shown = kit::snapshot(window.get(), 1);
    ASSERT_TRUE(shown);
    EXPECT_GT(watch.layouts, 0u);
    EXPECT_LT(watch.layouts, 40u);  // some six lines of pieces, and those just outside
    EXPECT_EQ(rows(shown, 0, height), rows(whole, top, height));
}
