/*
 * Checks the navigation bar items, NavButton, MyBarButton and rectImageButton against sizes,
 * insets and actions. TempHome, PictureBundle and ScopedSetting set up a picture bundle and a
 * system version, and the items are built while these are in scope. Frames are derived from the
 * picture sizes or from measured title text. Insets depend on the system version and on which side
 * the button sits. Buttons are found through kButtonTag, and actions are checked by firing
 * TouchUpInside and counting the calls.
 */
#include <gtest/gtest.h>

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Settings.h"
#include "kit/ui/ImageView.h"
#include "tests/support/TempHome.h"
#include "tests/widgets/WidgetFixtures.h"

using namespace kit;
using razoz::test::PictureBundle;
using razoz::test::ScopedSetting;

namespace {

// The width and height of a picture that the bundle serves.
PictureBundle::Picture pic(int w, int h) { return {w, h}; }

// The item's button, wherever the item put it.
Button* itemButton(const MyBarButtonItem& item) {
    const ViewPtr& v = item.customView();
    // This returns null when the item has no custom view.
    return v ? dynamic_cast<Button*>(v->viewWithTag(MyBarButtonItem::kButtonTag)) : nullptr;
}

}  // namespace

TEST(BarButtonItem, ImageItemsTakeHalfThePictureSizeAndNothingWithoutIt) {
    razoz::test::TempHome home;
    // The version string set here selects which insets the items use.
    ScopedSetting version(Settings::kSystemVersion, "7.0");
    int fired = 0;
    {
        PictureBundle bundle({{"goBackImage.png", pic(50, 40)}, {"goBackImage_over.png", pic(50, 40)}});
        auto back = MyBarButtonItem::navLeftBarButtonItemWithTarget([&] { ++fired; });
        Button* b = itemButton(*back);
        ASSERT_NE(b, nullptr);
        // The 50 by 40 back picture gives a 25 by 20 frame, half of each side.
        EXPECT_EQ(b->frame(), Rect(0, 0, 25, 20));
        EXPECT_NE(b->imageForState(ControlStates::Highlighted), nullptr);
        EXPECT_EQ(b->imageEdgeInsets(), (EdgeInsets{0, -15, 0, 15}));
    }
    // No pictures in the bundle at all.
    PictureBundle empty({});
    // With an empty bundle the back item is still built, with a zero-size frame.
    auto back = MyBarButtonItem::navLeftBarButtonItemWithTarget([&] { ++fired; });
    Button* b = itemButton(*back);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->frame().size, (Size{0, 0}));
    b->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(fired, 1) << "a zero-size back item still carries its action";
    // The factory leaves the item's button type at 0.
    EXPECT_EQ(back->buttonType(), 0) << "the init does not record the type";
}

TEST(BarButtonItem, ImageInsetsBySideAndSystemVersion) {
    razoz::test::TempHome home;
    PictureBundle bundle({{"r.png", pic(40, 40)}});
    struct Case {
        const char* version;
        bool right;
        EdgeInsets insets;
    };
    const Case cases[] = {
        {"7.0", false, {0, -15, 0, 15}},
        {"7.0", true, {0, 15, 0, -15}},
        {"6.1.3", false, {0, -5, 0, 5}},
        {"6.1.3", true, {0, 5, 0, -5}},
    };
    for (const auto& c : cases) {
        ScopedSetting version(Settings::kSystemVersion, c.version);
        // Right items take an explicit image, while left items use the bundled back picture.
        auto item = c.right ? MyBarButtonItem::navRightBarButtonItemWithTarget({}, Image::named("r.png"), nullptr)
                            : MyBarButtonItem::navLeftBarButtonItemWithTarget({});
        Button* b = itemButton(*item);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->imageEdgeInsets(), c.insets) << c.version << (c.right ? " right" : " left");
        if (c.right) {
            // The 40 by 40 picture gives a 20 by 20 frame. On version 7.0 the inset is 15, on
            // 6.1.3 it is 5, and right items mirror the sign.
            EXPECT_EQ(b->frame().size, (Size{20, 20}));
        }
    }
}

TEST(BarButtonItem, TextItemsAreTextButtonsSizedByTheirTitle) {
    razoz::test::TempHome home;
    PictureBundle bundle({{"otherImage.png", pic(30, 30)}, {"otherImage_over.png", pic(30, 30)}});
    ScopedSetting version(Settings::kSystemVersion, "7.0");
    int fired = 0;
    // The title holds non-ASCII text, so the frame depends on measuring that text.
    auto item = MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("保存"), [&] { ++fired; });
    auto* b = dynamic_cast<NavButton*>(item->customView().get());
    ASSERT_NE(b, nullptr) << "from 6.0 on the button itself is the custom view";
    EXPECT_TRUE(b->isTextButton());
    EXPECT_EQ(b->tag(), MyBarButtonItem::kButtonTag);
    Size t = measureText("保存", Font::systemFont(15));
    // The frame is the text size measured at system font 15, plus 20 in width and 10 in height.
    EXPECT_EQ(b->frame().size, (Size{t.width + 20, t.height + 10}));
    EXPECT_EQ(b->titleForState(ControlStates::Highlighted), "保存");
    EXPECT_EQ(b->currentTitleColor(), Color::white());
    EXPECT_NE(b->backgroundImageForState(ControlStates::Normal), nullptr);
    b->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(fired, 1);

    // A missing title makes an image item: the text background becomes the image.
    auto noTitle = MyBarButtonItem::navLeftBarButtonItemWithTitle(std::nullopt, {});
    Button* nb = itemButton(*noTitle);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(dynamic_cast<NavButton*>(nb), nullptr);
    // With no title the item is a plain Button rather than a NavButton, showing the otherImage
    // pictures.
    EXPECT_EQ(nb->frame(), Rect(0, 0, 20, 10));
    EXPECT_EQ(nb->imageForState(ControlStates::Normal), Image::named("otherImage.png"));
    EXPECT_EQ(nb->imageForState(ControlStates::Highlighted), Image::named("otherImage_over.png"));
    EXPECT_EQ(nb->imageEdgeInsets(), (EdgeInsets{0, -15, 0, 15}));
}

TEST(BarButtonItem, OldSystemsWrapTextButtonsAndEnablingFindsThemInside) {
    razoz::test::TempHome home;
    // Version 5.1 puts each text button inside a container view.
    ScopedSetting version(Settings::kSystemVersion, "5.1");
    for (int side = 0; side < 2; ++side) {
        auto item = side == 0 ? MyBarButtonItem::navLeftBarButtonItemWithTitle(std::string("返回"), {})
                              : MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("返回"), {});
        const ViewPtr& container = item->customView();
        ASSERT_NE(container, nullptr);
        ASSERT_EQ(container->subviews().size(), 1u);
        auto* b = dynamic_cast<NavButton*>(container->subviews()[0].get());
        ASSERT_NE(b, nullptr);
        // Inside the container the button sits at x 5 on the left and at x -5 on the right.
        EXPECT_EQ(b->frame().x(), side == 0 ? 5 : -5);
        EXPECT_EQ(container->frame().size, b->frame().size);
        item->setButtonEnabled(false);
        EXPECT_FALSE(b->isEnabled());
        item->setButtonEnabled(true);
        EXPECT_TRUE(b->isEnabled());
    }
    // Null images give an item with no custom view, so setButtonEnabled has nothing to reach.
    auto none = std::make_shared<MyBarButtonItem>(nullptr, nullptr, std::string("x"), Size{10, 10},
                                                  MyBarButtonItem::Selector{}, 2);
    EXPECT_EQ(none->customView(), nullptr);
    none->setButtonEnabled(false);  // nothing to find, nothing happens
}

TEST(BarButtonItem, TitleViewFitsWithin220By44) {
    auto empty = MyBarButtonItem::titleView(std::nullopt);
    // A missing title gives a zero rectangle.
    EXPECT_EQ(empty->frame(), Rect(0, 0, 0, 0));
    auto shortTitle = MyBarButtonItem::titleView(std::string("城市"));
    Size t = measureText("城市", Font::systemFont(20));
    EXPECT_EQ(shortTitle->frame(), Rect(Point{0, 0}, t));
    EXPECT_EQ(shortTitle->textColor(), Color::white());
    EXPECT_EQ(shortTitle->textAlignment(), TextAlignment::Center);
    auto longTitle = MyBarButtonItem::titleView(std::string(
        "一个非常非常长的标题，一直写下去，写到远远超过导航栏能够容纳的宽度为止，再多写几行也不会变得更高"));
    // A long title is capped at 220 by 44 and still wider than 150.
    EXPECT_LE(longTitle->frame().width(), 220);
    EXPECT_LE(longTitle->frame().height(), 44);
    EXPECT_GT(longTitle->frame().width(), 150);
}

TEST(BarButtonItem, DelegatePathAndTheUnassignedLabel) {
    struct Delegate : NavigationBarDelegate {
        MyBarButtonItem* got = nullptr;
        void navigationBarBtnAction(MyBarButtonItem* item) override { got = item; }
    };
    auto item = MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("a"), {});
    // Both calls are expected to do nothing while no delegate or label is set.
    item->btnAction();  // no delegate: nothing
    item->changeRightTitle("b");  // no label: nothing
    auto d = std::make_shared<Delegate>();
    item->set_delegate(d);
    item->btnAction();
    EXPECT_EQ(d->got, item.get());
    auto lab = std::make_shared<Label>();
    item->setLab(lab);
    item->changeRightTitle("完成");
    EXPECT_EQ(lab->text(), "完成");
    d.reset();
    // After the test drops its delegate pointer, btnAction is expected to skip the delegate.
    item->btnAction();  // the delegate is gone: skipped
}

TEST(NavButton, AlignmentInsetsBySystemSideAndKind) {
    razoz::test::TempHome home;
    struct Case {
        const char* version;
        // The bar is 320 points wide, so a button counts as left when x is below 160.
        double x;  // in a 320-point bar
        bool text;
        EdgeInsets titleInsets, returned;
    };
    const EdgeInsets none{};
    const Case cases[] = {
        {"7.0", 5, true, {0, 0, 0, 5}, {0, 5, 0, 0}},
        {"7.0", 250, true, {0, 5, 0, 0}, {0, 0, 0, 5}},
        {"7.0", 5, false, none, {0, 5, 0, 0}},
        {"7.0", 250, false, none, {0, 0, 0, 15}},
        {"6.1", 5, true, {0, 5, 0, 0}, {0, -5, 0, 0}},
        {"6.1", 250, true, {0, -5, 0, 0}, {0, 0, 0, -5}},
        {"6.1", 5, false, none, {0, 0, 0, 0}},
        {"6.1", 250, false, none, {0, 0, 0, 5}},
    };
    for (const auto& c : cases) {
        ScopedSetting version(Settings::kSystemVersion, c.version);
        auto bar = View::make(Rect(0, 0, 320, 44));
        auto b = std::make_shared<NavButton>(Rect(c.x, 0, 60, 30));
        b->setIsTextButton(c.text);
        bar->addSubview(b);
        EXPECT_EQ(b->isLeftButton(), c.x < 160);
        EXPECT_EQ(b->alignmentRectInsets(), c.returned) << c.version << " x " << c.x;
        EXPECT_EQ(b->titleEdgeInsets(), c.titleInsets) << c.version << " x " << c.x;
    }
    // With no bar, isLeftButton depends only on whether x is negative.
    NavButton loose(Rect(-1, 0, 10, 10));
    EXPECT_TRUE(loose.isLeftButton()) << "without a bar, left means a negative x";
    loose.setFrame(Rect(0, 0, 10, 10));
    EXPECT_FALSE(loose.isLeftButton());
}

TEST(MyBarButton, TitledFormTagsTheButtonThePlainFormSitsLower) {
    razoz::test::TempHome home;
    PictureBundle bundle({{"bar.png", pic(60, 30)}});
    int fired = 0;
    MyBarButton titled(Image::named("bar.png"), [&](Control&, ControlEvents) { ++fired; }, ControlEvent::TouchUpInside,
                       std::string("分享"));
    EXPECT_EQ(titled.frame(), Rect(0, 0, 60, 30));
    ASSERT_NE(titled.viewWithTag(MyBarButton::kButtonTag), nullptr);
    // The titled form's button fills the 60 by 30 picture frame and carries kButtonTag.
    EXPECT_EQ(titled.button()->frame(), Rect(0, 0, 60, 30));
    EXPECT_EQ(titled.button()->titleForState(ControlStates::Normal), "分享");
    titled.button()->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    EXPECT_EQ(fired, 1);

    MyBarButton plain(Image::named("bar.png"), {}, ControlEvent::TouchUpInside);
    // The plain form sets its button 3 points lower and gives it no tag.
    EXPECT_EQ(plain.button()->frame(), Rect(0, 3, 60, 30));
    EXPECT_EQ(plain.viewWithTag(MyBarButton::kButtonTag), nullptr);

    MyBarButton noImage(nullptr, {}, ControlEvent::TouchUpInside, std::nullopt);
    EXPECT_EQ(noImage.frame().size, (Size{0, 0}));
}

TEST(RectImageButton, ImageAndTitleFillTheButtonWhateverTheContentRect) {
    razoz::test::TempHome home;
    PictureBundle bundle({{"i.png", pic(10, 10)}});
    auto b = std::make_shared<rectImageButton>(Rect(30, 40, 80, 60));
    // imageRect returns the button's frame as given.
    EXPECT_EQ(b->imageRect(), Rect(30, 40, 80, 60));
    // Both content-rect methods ignore their argument and return the 80 by 60 bounds at the
    // origin.
    EXPECT_EQ(b->imageRectForContentRect(Rect(5, 5, 1, 1)), Rect(0, 0, 80, 60));
    EXPECT_EQ(b->titleRectForContentRect(Rect()), Rect(0, 0, 80, 60));
    b->setImage(Image::named("i.png"));
    b->setTitle(std::string("t"));
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView().frame(), Rect(0, 0, 80, 60));
    EXPECT_EQ(b->titleLabel().frame(), Rect(0, 0, 80, 60));
}
