/*
 * Checks View geometry and hierarchy: hit-testing through transforms and through hidden, fully
 * transparent or non-interactive views, sibling order, how frame, bounds and centre relate under a
 * transform, restoring a saved frame, tag search, point and rect conversion, autoresizing,
 * ownership on removal, and touch routing through a Window driven by ScreenDriver. Most tests
 * build a small tree with addSubview and read the results back, and each hit-test case starts from
 * a fresh Tree so that one case's setup never leaks into the next.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/ui/View.h"
#include "kit/ui/Window.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace kit;

namespace {

// A root with one child at (100, 100, 50, 50) and a grandchild filling the child.
struct Tree {
    std::shared_ptr<View> root = View::make(Rect(0, 0, 320, 480));
    std::shared_ptr<View> child = View::make(Rect(100, 100, 50, 50));
    // The grandchild's frame is in the child's bounds space, so while the child is untransformed
    // it covers 100..150 on both axes in root coordinates.
    std::shared_ptr<View> grand = View::make(Rect(0, 0, 50, 50));
    Tree() {
        root->addSubview(child);
        child->addSubview(grand);
    }
};

}  // namespace

TEST(View, HitTestFollowsTransformsAndSkipsHiddenOrInertViews) {
    struct Case {
        const char* name;
        std::function<void(Tree&)> setup;
        Point point;
        int expect;  // 0 root, 1 child, 2 grand, -1 none
    };
    // Worked numbers for the less obvious cases: scaled by 0.5 the child covers 112.5..137.5, so
    // (105, 105) misses it. Turned 45 degrees about (125, 125), its edges lie 25 from the centre
    // along the diagonals, so (102, 102), about 32.5 away on a diagonal, falls outside. Its top
    // tip reaches up to about 89.6, which takes in (125, 93). Moved 100 to the right, it covers
    // 200..250.
    const Case cases[] = {
        {"plain inside", [](Tree&) {}, {110, 110}, 2},
        {"outside the child", [](Tree&) {}, {90, 90}, 0},
        {"hidden grandchild", [](Tree& t) { t.grand->setHidden(true); }, {110, 110}, 1},
        {"transparent grandchild", [](Tree& t) { t.grand->setAlpha(0.0); }, {110, 110}, 1},
        {"inert grandchild", [](Tree& t) { t.grand->setUserInteractionEnabled(false); }, {110, 110}, 1},
        {"inert child hides its subtree", [](Tree& t) { t.child->setUserInteractionEnabled(false); }, {110, 110}, 0},
        // Scaled by 2 around its centre (125, 125): covers 75..175.
        {"scaled child reaches further", [](Tree& t) { t.child->setTransform(AffineTransform::scale(2, 2)); }, {80, 80}, 2},
        {"scaled down child misses", [](Tree& t) { t.child->setTransform(AffineTransform::scale(0.5, 0.5)); }, {105, 105}, 0},
        {"rotated child: corner now outside", [](Tree& t) { t.child->setTransform(AffineTransform::rotation(M_PI / 4)); }, {102, 102}, 0},
        {"rotated child: tip now inside", [](Tree& t) { t.child->setTransform(AffineTransform::rotation(M_PI / 4)); }, {125, 93}, 2},
        {"translated child", [](Tree& t) { t.child->setTransform(AffineTransform::translation(100, 0)); }, {210, 110}, 2},
        {"outside the root", [](Tree&) {}, {-5, 10}, -1},
    };
    for (const auto& c : cases) {
        Tree t;
        c.setup(t);
        View* hit = t.root->hitTest(c.point);
        // Maps the expect code to a view pointer, and any code other than 0, 1 or 2 means no view
        // should be hit.
        View* want = c.expect == 0 ? t.root.get() : c.expect == 1 ? t.child.get() : c.expect == 2 ? t.grand.get() : nullptr;
        EXPECT_EQ(hit, want) << c.name;
    }
}

TEST(View, LaterSiblingsAreHitFirstAndOrderCanChange) {
    auto root = View::make(Rect(0, 0, 100, 100));
    auto a = View::make(Rect(0, 0, 100, 100));
    auto b = View::make(Rect(0, 0, 100, 100));
    root->addSubview(a);
    root->addSubview(b);
    // b was added last, so it is frontmost and takes the point, even though both siblings cover it
    // fully.
    EXPECT_EQ(root->hitTest({5, 5}), b.get());
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(root->hitTest({5, 5}), a.get());
    root->sendSubviewToBack(a.get());
    EXPECT_EQ(root->hitTest({5, 5}), b.get());
    auto c = View::make(Rect(0, 0, 100, 100));
    // After sendSubviewToBack the order is [a, b], so inserting below b gives [a, c, b] and puts c
    // at index 1.
    root->insertSubviewBelow(c, b.get());
    ASSERT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews()[1], c);
    // Adding an existing subview moves it to the top instead of doubling it.
    root->addSubview(a);
    EXPECT_EQ(root->subviews().size(), 3u);
    EXPECT_EQ(root->subviews().back(), a);
}

TEST(View, FrameBoundsAndCenterStayConsistent) {
    auto v = View::make(Rect(10, 20, 100, 50));
    // The centre is the frame's midpoint: (10 + 100/2, 20 + 50/2) = (60, 45).
    EXPECT_EQ(v->center(), (Point{60, 45}));
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    v->setTransform(AffineTransform::scale(2, 2));
    // Scaling by 2 about the centre (60, 45) doubles the frame to 200x100 with origin (60 - 100,
    // 45 - 50) = (-40, -5), while the bounds keep the untransformed size.
    EXPECT_EQ(v->frame(), Rect(-40, -5, 200, 100));
    EXPECT_EQ(v->bounds().size, (Size{100, 50}));
    // Zero and negative sizes are kept as given.
    auto n = View::make(Rect(5, 5, -10, 0));
    EXPECT_EQ(n->frame(), Rect(5, 5, -10, 0));
    // With zero height the frame encloses no area, and the expectation is that nothing is hit.
    EXPECT_EQ(n->hitTest({0, 0}), nullptr);
}

TEST(View, ATransformedViewPutBackAtItsSavedFrameKeepsItsSize) {
    struct Case {
        const char* name;
        AffineTransform transform;
    };
    const Case cases[] = {
        {"scaled", AffineTransform::scale(2, 2)},
        {"scaled and turned a quarter", AffineTransform::scale(2, 2).rotated(M_PI / 2)},
        {"turned a half, shrunk unevenly", AffineTransform::rotation(M_PI).scaled(0.5, 0.25)},
        {"scaled and moved", AffineTransform::translation(30, -12).scaled(1.5, 1.5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre is (160, 200). Under the plain 2x scale the saved frame becomes (60, 150,
        // 200, 100), and restoring it under the same transform must give back 100x50.
        auto layer = View::make(Rect(110, 175, 100, 50));
        layer->setTransform(c.transform);
        // What a layer record keeps: the frame, the transform and the centre.
        const Rect savedFrame = layer->frame();
        const Point savedCenter = layer->center();

        auto restored = View::make(Rect(0, 0, 320, 320));
        // The transform goes on before setFrame, so that setFrame works against it when it turns
        // the saved frame back into a bounds size.
        restored->setTransform(c.transform);
        restored->setFrame(savedFrame);
        EXPECT_NEAR(restored->bounds().size.width, 100, 1e-9);
        EXPECT_NEAR(restored->bounds().size.height, 50, 1e-9);
        EXPECT_NEAR(restored->center().x, savedCenter.x, 1e-9);
        EXPECT_NEAR(restored->center().y, savedCenter.y, 1e-9);
        const Rect again = restored->frame();
        EXPECT_NEAR(again.x(), savedFrame.x(), 1e-9);
        EXPECT_NEAR(again.y(), savedFrame.y(), 1e-9);
        EXPECT_NEAR(again.width(), savedFrame.width(), 1e-9);
        EXPECT_NEAR(again.height(), savedFrame.height(), 1e-9);
    }
    // A transform that cannot be undone keeps the size and moves the centre only.
    auto flat = View::make(Rect(0, 0, 40, 30));
    // scale(0, 1) has no inverse. The expected centre (105, 105) is the midpoint of (100, 100, 10,
    // 10).
    flat->setTransform(AffineTransform::scale(0, 1));
    flat->setFrame(Rect(100, 100, 10, 10));
    EXPECT_EQ(flat->bounds().size, (Size{40, 30}));
    EXPECT_EQ(flat->center(), (Point{105, 105}));
}

TEST(View, ViewWithTagIncludesItselfAndSearchesDepthFirst) {
    Tree t;
    t.root->setTag(7);
    t.grand->setTag(3);
    auto other = View::make();
    other->setTag(3);
    t.root->addSubview(other);
    // viewWithTag checks the receiver first, so the root finds itself.
    EXPECT_EQ(t.root->viewWithTag(7), t.root.get());
    // Both grand and other carry tag 3. grand wins because the search goes down through child,
    // which was added first, before it reaches other.
    EXPECT_EQ(t.root->viewWithTag(3), t.grand.get());
    // The search covers only the receiver and its subtree and never goes up to the root.
    EXPECT_EQ(t.child->viewWithTag(7), nullptr);
    EXPECT_TRUE(t.grand->isKindOf<View>());
    EXPECT_FALSE(t.grand->isKindOf<Window>());
}

TEST(View, ConvertsPointsBetweenScrolledAndTransformedViews) {
    Tree t;
    // A bounds origin of (0, 30) shifts the child's content up, so grand's (0, 0) becomes (100 +
    // 0, 100 - 30) = (100, 70) in root coordinates.
    t.child->setBounds(Rect(0, 30, 50, 50));  // scrolled down by 30
    EXPECT_EQ(t.grand->convertPointTo({0, 0}, t.root.get()), (Point{100, 70}));
    EXPECT_EQ(t.root->convertPointTo({100, 70}, t.grand.get()), (Point{0, 0}));
    t.child->setBounds(Rect(0, 0, 50, 50));
    t.child->setTransform(AffineTransform::scale(2, 2));
    // Grand's (50, 50) is the child's bottom-right corner, 25 from the child's centre (125, 125);
    // doubled, that distance is 50, which gives (175, 175). With nullptr as the target the result
    // matches root coordinates here.
    Point p = t.grand->convertPointTo({50, 50}, nullptr);
    EXPECT_DOUBLE_EQ(p.x, 175);
    EXPECT_DOUBLE_EQ(p.y, 175);
    Point back = t.grand->convertPointFrom(p, nullptr);
    EXPECT_NEAR(back.x, 50, 1e-9);
    EXPECT_NEAR(back.y, 50, 1e-9);
    Rect r = t.grand->convertRectTo(Rect(0, 0, 50, 50), t.root.get());
    // The rect's corners map to (75, 75) and (175, 175), so the result spans 100x100 from (75,
    // 75).
    EXPECT_EQ(r, Rect(75, 75, 100, 100));
}

TEST(View, AutoresizingFollowsTheParentsNewSize) {
    auto parent = View::make(Rect(0, 0, 320, 480));
    auto fill = View::make(Rect(10, 10, 300, 460));
    fill->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    auto bottom = View::make(Rect(0, 430, 320, 50));
    bottom->setAutoresizingMask(Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleWidth);
    auto fixed = View::make(Rect(5, 5, 20, 20));
    auto centred = View::make(Rect(110, 0, 100, 10));
    centred->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin);
    for (auto& v : {fill, bottom, fixed, centred}) parent->addSubview(v);

    // The height grows by 88, from 480 to 568. fill's flexible height becomes 460 + 88 = 548,
    // bottom's flexible top margin moves it from 430 to 518, and fixed, with no mask, stays put.
    parent->setFrame(Rect(0, 0, 320, 568));
    EXPECT_EQ(fill->frame(), Rect(10, 10, 300, 548));
    EXPECT_EQ(bottom->frame(), Rect(0, 518, 320, 50));
    EXPECT_EQ(fixed->frame(), Rect(5, 5, 20, 20));
    // The width grows by 100. centred keeps its width, and its two equal 110 margins split the
    // gain, so x goes from 110 to 160.
    parent->setFrame(Rect(0, 0, 420, 568));
    EXPECT_EQ(centred->frame(), Rect(160, 0, 100, 10));
    parent->setAutoresizesSubviews(false);
    parent->setFrame(Rect(0, 0, 320, 480));
    // With autoresizing off, shrinking the parent leaves fill at the 400x548 it reached after both
    // growths (300 + 100 wide).
    EXPECT_EQ(fill->frame(), Rect(10, 10, 400, 548));
}

TEST(View, RemovingAViewReleasesItAndLetsGoOfTheSuperview) {
    std::weak_ptr<View> weakChild;
    auto root = View::make();
    {
        auto child = View::make();
        weakChild = child;
        root->addSubview(child);
    }
    ASSERT_FALSE(weakChild.expired());
    EXPECT_EQ(weakChild.lock()->superview(), root);
    weakChild.lock()->removeFromSuperview();
    // The local shared_ptr left scope earlier, so removal drops the last strong reference and the
    // weak pointer expires.
    EXPECT_TRUE(weakChild.expired());
    // A view cannot become its own ancestor.
    Tree t;
    // root is grand's ancestor, so this add is refused and root keeps no superview.
    t.grand->addSubview(t.root);
    EXPECT_EQ(t.root->superview(), nullptr);
}

TEST(View, WindowRoutesTouchesToTheHitViewAndUpTheChain) {
    struct Recorder : View {
        using View::View;
        std::vector<std::string> log;
        void touchesBegan(const Touches& t, const Event&) override {
            // Logs the touch's x in the recorder's own coordinates.
            log.push_back("began " + std::to_string(int(t.front()->locationInView(this).x)));
        }
        void touchesEnded(const Touches&, const Event&) override { log.push_back("ended"); }
    };
    razoz::test::ScreenDriver driver;
    auto rec = std::make_shared<Recorder>(Rect(100, 100, 100, 100));
    // The tap lands at (15, 15) in rec's coordinates, inside inner's 10..30 range, yet the log is
    // expected on rec, the next view up.
    auto inner = View::make(Rect(10, 10, 20, 20));  // does not handle touches itself
    rec->addSubview(inner);
    driver.window().addSubview(rec);
    driver.tapAt({115, 115});
    // The logged x of 15 is 115 less rec's origin of 100.
    EXPECT_EQ(rec->log, (std::vector<std::string>{"began 15", "ended"}));
}
