// The photo card and the two detail rows.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Classes/restaurant/DetailCells.h"
#include "Classes/restaurant/QuartzImageView.h"
#include "kit/ui/Snapshot.h"
#include "tests/support/TempHome.h"

namespace {

using Px = std::array<int, 4>;

// x and y are in points; scale turns them into pixel indices, each rounded to the nearest pixel.
Px pixel(const kit::ImagePtr& img, double x, double y, double scale) {
    auto rgba = img->rgbaPremultipliedBytes();
    const uint8_t* p = &rgba[(size_t(std::lround(y * scale)) * img->pixelWidth() + size_t(std::lround(x * scale))) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Each channel may differ by up to the tolerance, so drawn edges and scaled pictures need not
// match byte for byte.
bool near(Px a, Px b, int tolerance = 12) {
    for (int i = 0; i < 4; ++i)
        if (std::abs(a[i] - b[i]) > tolerance) return false;
    return true;
}

kit::ImagePtr filled(int w, int h, Px c) {
    // w x h pixels of four bytes each, every pixel set to c.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        for (int k = 0; k < 4; ++k) px[i + k] = uint8_t(c[k]);
    return kit::Image::createRGBA(w, h, std::move(px));
}

// A point of the card's tilted drawing space in view points: the space is the view's moved
// down by 200, flipped, then turned by the tilt.
kit::Point toView(double u, double v, double degrees) {
    // The tilt comes in degrees, but cos and sin take radians.
    const double a = degrees * M_PI / 180;
    // For example, u = 100 and v = 0 at 7 degrees give x = 99.25 and y = 200 - 12.19 = 187.81.
    return {u * std::cos(a) - v * std::sin(a), 200 - (u * std::sin(a) + v * std::cos(a))};
}

// Cream is the card's ground, blue the test photo and white the photo's border.
const Px kCream{255, 253, 231, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

TEST(QuartzImageView, CentredSquareCrops) {
    // A 300 x 200 picture loses 50 from each side and keeps the middle 200 x 200; a tall one loses
    // from top and bottom.
    EXPECT_EQ(QuartzImageView::squareOf({300, 200}), kit::Rect(50, 0, 200, 200));
    EXPECT_EQ(QuartzImageView::squareOf({200, 300}), kit::Rect(0, 50, 200, 200));
    EXPECT_EQ(QuartzImageView::squareOf({120, 120}), kit::Rect(0, 0, 120, 120));
    // The crop keeps the middle: a 300 x 200 picture whose middle third is blue stays all blue.
    std::vector<uint8_t> px(300 * 200 * 4, 255);
    for (int y = 0; y < 200; ++y)
        for (int x = 50; x < 250; ++x) {
            uint8_t* p = &px[(size_t(y) * 300 + x) * 4];
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    QuartzImageView card(kit::Rect(0, 0, 250, 260));
    card.setCustImg(kit::Image::createRGBA(300, 200, std::move(px)));
    ASSERT_TRUE(card.image());
    // setCustImg keeps only the cropped square, so the image is 200 x 200 and its first and last
    // pixels are blue.
    EXPECT_EQ(card.image()->size(), (kit::Size{200, 200}));
    auto rgba = card.image()->rgbaPremultipliedBytes();
    EXPECT_TRUE(near({rgba[0], rgba[1], rgba[2], rgba[3]}, kBlue));
    const size_t last = rgba.size() - 4;
    EXPECT_TRUE(near({rgba[last], rgba[last + 1], rgba[last + 2], rgba[last + 3]}, kBlue));
}

TEST(QuartzImageView, CardsLeanBothWaysWithTheirPhotoAndBorder) {
    for (float tilt : {7.0f, -7.0f}) {
        SCOPED_TRACE(tilt);
        auto card = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
        card->setCustImg(filled(300, 200, kBlue));
        card->setDegre(tilt);
        auto img = kit::snapshot(card.get(), 1.0);
        ASSERT_TRUE(img);
        // In the tilted space the photo's corner sits at (25, -34) for a positive tilt and at (10,
        // -10) for a negative one.
        const kit::Point origin = tilt > 0 ? kit::Point{25, -34} : kit::Point{10, -10};
        // Inside the photo near each corner: blue; on its edge: the white border.
        for (auto [du, dv] : {std::pair{8.0, 8.0}, {192.0, 8.0}, {8.0, 192.0}, {192.0, 192.0}, {100.0, 100.0}}) {
            // The points are 8 in from each corner of the 200-wide photo, plus its centre.
            const auto p = toView(origin.x + du, origin.y + dv, tilt);
            EXPECT_TRUE(near(pixel(img, p.x, p.y, 1), kBlue)) << du << "," << dv;
        }
        // The middle of the photo's top edge, at v = 0, falls on the border.
        const auto edge = toView(origin.x + 100, origin.y, tilt);
        EXPECT_TRUE(near(pixel(img, edge.x, edge.y, 1), kWhite));
        // Outside: the cream ground.
        EXPECT_TRUE(near(pixel(img, 248, 258, 1), kCream));
        // The other tilt's photo corner is not in this one's photo.
        const kit::Point other = tilt > 0 ? kit::Point{10, -10} : kit::Point{25, -34};
        // The other tilt's corner is mapped with that other tilt, so the point is where the
        // opposite card's photo would lie.
        const auto far = toView(other.x + 195, other.y + 195, -tilt);
        EXPECT_FALSE(near(pixel(img, far.x, far.y, 1), kBlue));
    }
}

TEST(QuartzImageView, StripAndCaptionOnlyWhenSet) {
    // The plain card has no caption; the second card gets a title and a red 40 x 20 strip.
    auto plain = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
    plain->setCustImg(filled(10, 10, kBlue));
    plain->setDegre(7);
    auto base = kit::snapshot(plain.get(), 1.0);
    auto withCaption = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
    withCaption->setCustImg(filled(10, 10, kBlue));
    withCaption->setDegre(7);
    withCaption->setTitleName("招牌菜");
    withCaption->setImageTitleBg(filled(40, 20, {255, 0, 0, 255}));
    auto drawn = kit::snapshot(withCaption.get(), 1.0);
    // The strip at (9, -32) of the tilted space: red there only when set.
    const auto strip = toView(9 + 20, -32 + 10, 7);
    EXPECT_TRUE(near(pixel(drawn, strip.x, strip.y, 1), {255, 0, 0, 255}));
    EXPECT_FALSE(near(pixel(base, strip.x, strip.y, 1), {255, 0, 0, 255}));
    // The two snapshots also differ as a whole.
    EXPECT_NE(base->rgbaPremultipliedBytes(), drawn->rgbaPremultipliedBytes());
}

TEST(QuartzImageView, ABadPictureLeavesNoPhotoAndATouchReportsTheTag) {
    struct Recorder : QuartzImageViewDelegate {
        int tag = -1;
        void imageChange(int t) override { tag = t; }
    };
    auto recorder = std::make_shared<Recorder>();
    QuartzImageView card(kit::Rect(0, 0, 250, 260));
    // Bytes that make no picture leave the card with no image at all.
    card.setCustImgData("not a picture");
    EXPECT_EQ(card.image(), nullptr);
    card.setImgTag(4);
    card.setDelegate(recorder);
    // A touch on the card passes its tag to the delegate's imageChange.
    card.touchesBegan({}, {});
    EXPECT_EQ(recorder->tag, 4);
}

TEST(DetailCells, SmsRowAndPhotoRowLayout) {
    SmsDiscountCell sms;
    // The main label's height fixes where the button and the detail label below it go.
    const double h1 = sms.mainLabel()->frame().height();
    EXPECT_GT(h1, 0);
    EXPECT_EQ(sms.mainLabel()->text(), "凭手机短信");
    // The button sits 5 below the main label and ends at x 110. The detail label starts 10 to its
    // right at 120, and 15 below the main label.
    EXPECT_EQ(sms.smsButton()->frame(), kit::Rect(10, h1 + 5, 100, 30));
    EXPECT_EQ(sms.smsButton()->titleForState(kit::ControlStates::Normal), "发送短信");
    EXPECT_EQ(sms.detailLabel()->frame().origin, (kit::Point{120, h1 + 15}));
    EXPECT_EQ(sms.detailLabel()->text(), "出示优惠短信,可享用本条优惠");

    FoodImgTableViewCell photos;
    // Two 150-point squares sit 8 from the top; the second starts at 8 + 150 + 5 = 163.
    EXPECT_EQ(photos.but1()->frame(), kit::Rect(8, 8, 150, 150));
    EXPECT_EQ(photos.but2()->frame(), kit::Rect(163, 8, 150, 150));
    // Inside each button the picture takes the top 113 points and the label the 37 below it, 150
    // in all.
    EXPECT_EQ(photos.imgView2()->frame(), kit::Rect(0, 0, 150, 113));
    EXPECT_EQ(photos.lab1()->frame(), kit::Rect(0, 113, 150, 37));
    // The label is inside the first button, so it moves with that button.
    EXPECT_TRUE(photos.lab1()->isDescendantOf(photos.but1().get()));
}

}  // namespace
