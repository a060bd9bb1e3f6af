/*
 * Builds the about page: a 320×430 scroll view holding a background picture, the name, a version
 * label, an introduction text and a button that opens the web site. viewDidLoad makes this scroll
 * view the header of a plain table without separators. loadView only creates the views;
 * viewDidLoad fills in the bar items, the version text, the highlighted button image and the
 * content size, so it relies on loadView having run first. The back item and the site button
 * capture only weak references, so their actions do nothing once the controller is gone.
 */
#include "Classes/shell/IntroductionViewController.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

namespace {

constexpr unsigned kEdgesLeftBottomRight = 14;
kit::Color pageColour() { return kit::Color::fromWords(254, 253, 248); }

const char* const kIntroduction =
    "拍下每一道美食，用相机里的滤镜、边框和贴纸把它变得更诱人，"
    "再分享给身边的吃货朋友。找餐厅、看点评、逛话题，都在这里。";

}  // namespace

IntroductionViewController::IntroductionViewController(std::string nibName) : nibName_(std::move(nibName)) {}

std::string IntroductionViewController::siteAddress() {
    const auto& s = kit::Settings::shared();
    return s.get(kit::Settings::kWebScheme) + "://" + s.get(kit::Settings::kWebHost) + "/";
}

// The page's layout: a content picture with the version, the introduction and the link
// button, inside the scroll view that becomes the table's header.
void IntroductionViewController::loadView() {
    auto v = kit::View::make(kit::Screen::mainScreen().bounds());

    // Its content size is later set equal to this frame, so it has nothing of its own to scroll;
    // the table scrolls instead.
    scrollView = kit::View::make<kit::ScrollView>(kit::Rect{0, 0, 320, 430});
    // The tag lets viewDidLoad find this view again through viewWithTag.
    scrollView->setTag(kScrollViewTag);

    contentBg = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 320, 430});
    contentBg->setImage(kit::Image::named("introduction_bg.png"));
    scrollView->addSubview(contentBg);

    auto name = kit::View::make<kit::Label>(kit::Rect{20, 150, 280, 30});
    name->setText("Razoz 美食相机");
    name->setFont(kit::Font::boldSystemFont(20));
    name->setTextAlignment(kit::TextAlignment::Center);
    name->setBackgroundColor(kit::Color::clear());
    scrollView->addSubview(name);

    verLabel = kit::View::make<kit::Label>(kit::Rect{20, 182, 280, 20});
    verLabel->setTextAlignment(kit::TextAlignment::Center);
    verLabel->setTextColor(kit::Color::fromWords(102, 102, 102));
    verLabel->setBackgroundColor(kit::Color::clear());
    scrollView->addSubview(verLabel);

    auto text = kit::View::make<kit::Label>(kit::Rect{30, 215, 260, 100});
    text->setText(kIntroduction);
    // Zero lines means no line limit, so the text wraps by characters within its 100-point height.
    text->setNumberOfLines(0);
    text->setLineBreakMode(kit::LineBreakMode::CharacterWrap);
    text->setFont(kit::Font::systemFont(14));
    text->setTextColor(kit::Color::fromWords(102, 102, 102));
    text->setBackgroundColor(kit::Color::clear());
    scrollView->addSubview(text);

    visitBut = kit::View::make<kit::Button>(kit::Rect{85, 340, 150, 36});
    visitBut->setBackgroundImage(kit::Image::named("visitVexa.png"));
    visitBut->setTitle("访问官网");
    visitBut->setTitleColor(kit::Color::white());
    std::weak_ptr<IntroductionViewController> weak = sharedAs<IntroductionViewController>();
    visitBut->addTarget(
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto self = weak.lock()) self->visitVexaAction();
        },
        kit::ControlEvent::TouchUpInside);
    scrollView->addSubview(visitBut);

    v->addSubview(scrollView);
    setView(v);
}

void IntroductionViewController::viewDidLoad() {
    // The extended-layout settings are applied only on system version 7 and later.
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgesLeftBottomRight);
    }
    std::weak_ptr<IntroductionViewController> weak = sharedAs<IntroductionViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView("关于"));
    view()->setBackgroundColor(pageColour());

    visitBut->setBackgroundImage(kit::Image::named("visitVexaClick.png"), kit::ControlStates::Highlighted);

    // Found by tag while the scroll view is still a direct part of the page's view; it becomes the
    // table's header only further down.
    if (auto sv = dynamic_cast<kit::ScrollView*>(view()->viewWithTag(kScrollViewTag))) {
        sv->setContentSize({320, 430});
        sv->setBackgroundColor(kit::Color::clear());
    }
    // The main bundle's version with a "v" in front.
    verLabel->setText("v" + kit::Bundle::main().version());
    verLabel->setFont(kit::Font::systemFont(14));

    kit::Rect frame = kit::Screen::mainScreen().applicationFrame();
    // The table fills the application frame less 44 points of height; for example, 460 becomes
    // 416.
    frame.size.height -= 44;
    tableView = kit::View::make<kit::TableView>(frame, kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(kit::Color::clear());
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setTableHeaderView(scrollView);
    view()->addSubview(tableView);
}

// Opens the address built by siteAddress through the application.
void IntroductionViewController::visitVexaAction() { kit::Application::shared().openURL(siteAddress()); }

// Opened pushed from the settings, or as the root of a presented stack from the home page.
void IntroductionViewController::goBack() { titled_screen::goBack(*this); }
