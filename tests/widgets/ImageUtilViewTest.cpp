// Pictures placed in a view's size, and container views flattened into one picture.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/widgets/ImageUtilView.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"
#include "tests/vexa/PictureFixture.h"

using namespace picturetest;

namespace {

// Opaque solid colours, so premultiplied and straight bytes agree.
const Rgba kRed = {255, 0, 0, 255};
const Rgba kBlue = {0, 0, 255, 255};

}  // namespace

namespace {

// Wraps the picture in an image view placed at frame, in its parent's coordinates.
std::shared_ptr<kit::ImageView> imageViewAt(const kit::ImagePtr& image, const kit::Rect& frame) {
    auto view = std::make_shared<kit::ImageView>(image);
    view->setFrame(frame);
    return view;
}

}  // namespace

TEST(ViewToImage, FlattensImageViewsOnBlack) {
    auto container = std::make_shared<kit::View>(kit::Rect(0, 0, 60, 40));
    container->addSubview(imageViewAt(solid(4, 4, kRed), kit::Rect(10, 5, 20, 10)));
    container->addSubview(std::make_shared<kit::View>(kit::Rect(0, 0, 60, 40)));  // not an image view
    const kit::ImagePtr flat = ImageUtilView::ViewToImage(container, {60, 40});
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->pixelWidth(), 60);
    // (20, 10) lies inside the red view's frame, which spans 10 to 30 across and 5 to 15 down.
    // Points outside any image view read opaque black.
    EXPECT_EQ(at(flat, 20, 10), kRed);
    EXPECT_EQ(at(flat, 5, 5), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(at(flat, 45, 30), (Rgba{0, 0, 0, 255}));

    // A fractional container width scales every frame by trunc(w) / w, here 60 / 60.5.
    auto wide = std::make_shared<kit::View>(kit::Rect(0, 0, 60.5, 40));
    wide->addSubview(imageViewAt(solid(4, 4, kBlue), kit::Rect(0, 0, 60.5, 20)));
    const kit::ImagePtr scaled = ImageUtilView::ViewToImage(wide, {61, 40});
    ASSERT_TRUE(scaled);
    // Column 59 falls inside the scaled frame and column 60 falls past it, even though the output
    // is 61 pixels wide.
    EXPECT_EQ(at(scaled, 59, 10), kBlue);
    EXPECT_EQ(at(scaled, 60, 10), (Rgba{0, 0, 0, 255}));
}

TEST(ViewToImage, EmptyZeroWidthAndNestedContainers) {
    const Rgba black = {0, 0, 0, 255};
    auto empty = std::make_shared<kit::View>(kit::Rect(0, 0, 30, 20));
    auto zero = std::make_shared<kit::View>(kit::Rect(0, 0, 0, 20));
    zero->addSubview(imageViewAt(solid(4, 4, kRed), kit::Rect(0, 0, 30, 20)));
    // An empty container, a zero-width container with a red child, and a null view each give a
    // black picture.
    for (const auto& view : {empty, zero, std::shared_ptr<kit::View>()}) {
        const kit::ImagePtr flat = ImageUtilView::ViewToImage(view, {30, 20});
        ASSERT_TRUE(flat);
        EXPECT_EQ(at(flat, 15, 10), black);
    }

    // The second form looks one level down.
    auto outer = std::make_shared<kit::View>(kit::Rect(0, 0, 30, 20));
    auto holder = std::make_shared<kit::View>(kit::Rect(0, 0, 15, 20));
    holder->addSubview(imageViewAt(solid(4, 4, kRed), kit::Rect(0, 0, 4, 4)));
    outer->addSubview(holder);
    // ViewToImage2 finds the image view held one level down inside holder. ViewToImage does not,
    // so the same point stays black at the end of this test.
    const kit::ImagePtr nested = ImageUtilView::ViewToImage2(outer, {30, 20});
    ASSERT_TRUE(nested);
    EXPECT_EQ(at(nested, 10, 10), kRed);
    EXPECT_EQ(at(nested, 20, 10), black);
    EXPECT_EQ(at(ImageUtilView::ViewToImage(outer, {30, 20}), 10, 10), black);
}

TEST(ViewToImage, ViewSizedPlacement) {
    auto view = std::make_shared<kit::View>(kit::Rect(5, 5, 50, 50));
    const kit::ImagePtr halves = painted(100, 50, [](int x, int) { return x < 50 ? kRed : kBlue; });
    const kit::ImagePtr fitted = ImageUtilView::fitInView(halves, view);
    ASSERT_TRUE(fitted);
    // The fitted picture is 50 pixels wide, the view's width.
    EXPECT_EQ(fitted->pixelWidth(), 50);
    const kit::ImagePtr centred = ImageUtilView::centerInView(halves, view);
    ASSERT_TRUE(centred);
    // Centring keeps the red left half and the blue right half on their own sides.
    EXPECT_EQ(at(centred, 10, 25), kRed);
    EXPECT_EQ(at(centred, 40, 25), kBlue);
    // A null view gives a null picture.
    EXPECT_EQ(ImageUtilView::fitInView(halves, nullptr), nullptr);
}

