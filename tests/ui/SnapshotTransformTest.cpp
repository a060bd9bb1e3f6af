// Snapshots at scale 1 of turned and scaled views, clipped corners and borders: what a
// collage render relies on.
#include <gtest/gtest.h>

#include "kit/ui/Snapshot.h"
#include "kit/ui/View.h"

using namespace kit;

namespace {

struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};

Px at(const ImagePtr& img, int x, int y) {
    const uint8_t* p = img->bytes() + size_t(y) * img->bytesPerRow() + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

const Px kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

ViewPtr canvas() {
    auto c = View::make(Rect(0, 0, 100, 100));
    c->setBackgroundColor(Color::white());
    return c;
}

TEST(SnapshotTransform, TurnedAndScaledViewsAreDrawnAsTheyShow) {
    struct Case {
        const char* name;
        AffineTransform t;
        std::vector<std::pair<Point, Px>> pixels;
    };
    const Case cases[] = {
        {"quarter turn", AffineTransform::rotation(M_PI / 2), {{{50, 35}, kRed}, {{35, 50}, kWhite}, {{50, 65}, kRed}}},
        {"doubled", AffineTransform::scale(2, 2), {{{15, 50}, kRed}, {{85, 50}, kRed}, {{50, 25}, kWhite}}},
        {"identity", AffineTransform::identity(), {{{35, 50}, kRed}, {{50, 35}, kWhite}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = canvas();
        auto piece = View::make(Rect(30, 40, 40, 20));  // centred at (50, 50)
        piece->setBackgroundColor(Color::red());
        piece->setTransform(c.t);
        root->addSubview(piece);
        auto img = snapshot(root.get(), 1.0);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->pixelWidth(), 100);
        for (auto& [p, px] : c.pixels) EXPECT_EQ(at(img, int(p.x), int(p.y)), px) << p.x << "," << p.y;
    }
}

TEST(SnapshotTransform, ClippedRoundCornersAndBordersFollowTheTurn) {
    auto root = View::make(Rect(0, 0, 100, 100));
    auto box = View::make(Rect(10, 10, 80, 80));
    box->setClipsToBounds(true);
    box->layer().cornerRadius = 20;
    box->layer().borderWidth = 4;
    box->layer().borderColor = Color::blue();
    auto inner = View::make(Rect(-50, -50, 200, 200));  // larger than the box: clipped
    inner->setBackgroundColor(Color::red());
    box->addSubview(inner);
    root->addSubview(box);
    auto img = snapshot(root.get(), 1.0);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(at(img, 5, 50), kClear) << "outside the box";
    EXPECT_EQ(at(img, 12, 12), kClear) << "cut by the round corner";
    EXPECT_EQ(at(img, 50, 50), kRed);
    EXPECT_EQ(at(img, 11, 50), kBlue) << "the border over the content";

    // Turned by a quarter, the square box keeps its clip and border in place.
    box->setTransform(AffineTransform::rotation(M_PI / 2));
    auto turned = snapshot(root.get(), 1.0);
    EXPECT_EQ(at(turned, 12, 12), kClear);
    EXPECT_EQ(at(turned, 50, 11), kBlue);
}

TEST(SnapshotTransform, SizesNoBitmapCanHoldGiveNothing) {
    auto huge = View::make(Rect(0, 0, 1e12, 10));
    EXPECT_EQ(snapshot(huge.get(), 1.0), nullptr);
    auto tall = View::make(Rect(0, 0, 440, 300000));
    EXPECT_EQ(snapshot(tall.get(), 1.0), nullptr);
}

}  // namespace
