#include <gtest/gtest.h>

#include "kit/foundation/Files.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TableView.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

struct Pixel {
    int r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

// The pixel at a point (in points) of a scale-2 snapshot.
Pixel at(const ImagePtr& img, double x, double y) {
    int px = int(x * 2), py = int(y * 2);
    const uint8_t* p = img->bytes() + size_t(py) * img->bytesPerRow() + size_t(px) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(Snapshot, DrawsBackgroundsCornersBordersAndText) {
    auto screen = View::make(Rect(0, 0, 100, 80));
    screen->setBackgroundColor(Color::white());
    auto red = View::make(Rect(10, 10, 40, 40));
    red->setBackgroundColor(Color::red());
    red->layer().cornerRadius = 10;
    red->layer().borderWidth = 2;
    red->layer().borderColor = Color::blue();
    auto hidden = View::make(Rect(0, 0, 100, 80));
    hidden->setBackgroundColor(Color::green());
    hidden->setHidden(true);
    auto label = std::make_shared<Label>(Rect(55, 10, 40, 30));
    label->setText("好");
    label->setFont(Font::boldSystemFont(24));
    label->setBackgroundColor(Color::blue());
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    // Moved by a transform: drawn where it shows, not where its frame was set.
    auto moved = View::make(Rect(0, 60, 10, 10));
    moved->setBackgroundColor(Color::black());
    moved->setTransform(AffineTransform::translation(80, 0));
    for (auto& v : {red, hidden, std::static_pointer_cast<View>(label), moved}) screen->addSubview(v);

    ImagePtr img = snapshot(screen.get());
    ASSERT_TRUE(img);
    EXPECT_EQ(img->pixelWidth(), 200);
    EXPECT_EQ(img->pixelHeight(), 160);
    EXPECT_EQ(img->scale(), 2);
    EXPECT_EQ(at(img, 30, 30), (Pixel{255, 0, 0, 255}));      // inside the red square
    EXPECT_EQ(at(img, 5, 5), (Pixel{255, 255, 255, 255}));    // the screen's background
    EXPECT_EQ(at(img, 10.5, 10.5), (Pixel{255, 255, 255, 255}));  // cut off by the corner
    EXPECT_EQ(at(img, 30, 10.5), (Pixel{0, 0, 255, 255}));    // the border on the top edge
    EXPECT_EQ(at(img, 85, 65), (Pixel{0, 0, 0, 255}));
    EXPECT_EQ(at(img, 5, 65), (Pixel{255, 255, 255, 255}));
    // The glyph puts white pixels into the blue label.
    int white = 0;
    for (double y = 10; y < 40; y += 0.5)
        for (double x = 55; x < 95; x += 0.5)
            if (at(img, x, y) == (Pixel{255, 255, 255, 255})) ++white;
    EXPECT_GT(white, 20);
    EXPECT_EQ(label->drawCount(), 1);
    EXPECT_EQ(hidden->drawCount(), 0);
}

TEST(Snapshot, WritesAPngFileAndRefusesEmptyViews) {
    razoz::test::TempHome home;
    auto v = View::make(Rect(0, 0, 10, 10));
    v->setBackgroundColor(Color::green());
    std::string path = files::join(home.path(), "shot.png");
    ASSERT_TRUE(writeSnapshot(v.get(), path));
    auto back = Image::fromFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 20);
    EXPECT_EQ(snapshot(View::make(Rect(0, 0, 0, 10)).get()), nullptr);
}

TEST(Snapshot, StretchedBackgroundKeepsItsCaps) {
    // 10 x 10 points: a 4-point red left cap, the rest green.
    std::vector<uint8_t> px(20 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            uint8_t* p = &px[size_t(y * 20 + x) * 4];
            p[0] = x < 8 ? 255 : 0;
            p[1] = x < 8 ? 0 : 255;
            p[3] = 255;
        }
    auto img = Image::createRGBA(20, 20, px, 2.0);
    auto b = Button::withType(ButtonType::Custom, Rect(0, 0, 100, 10));
    b->setBackgroundImage(stretchableImage(img, 4, 0));
    ImagePtr shot = snapshot(b.get());
    ASSERT_TRUE(shot);
    EXPECT_EQ(at(shot, 2, 5).r, 255);   // the cap keeps its 4 points
    EXPECT_EQ(at(shot, 3.5, 5).r, 255);
    EXPECT_EQ(at(shot, 50, 5).g, 255);  // the middle stretches
}
