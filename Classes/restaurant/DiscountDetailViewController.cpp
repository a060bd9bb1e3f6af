/*
 * Runs the coupon detail screen: a grouped table with the coupon's title and text in section 0
 * and, for SMS coupons, a send row in section 1, under a footer that tells how the coupon is used.
 * Tapping the send row asks for a mobile number. Confirming with button index 1 starts a send
 * through the coupon parser, and its reply or failure ends in a plain alert. The screen passes
 * shared pointers of itself, taken with sharedAs, to the table, the phone prompt and the parser.
 */
#include "Classes/restaurant/DiscountDetailViewController.h"

#include "Classes/base/AppState.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Text.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {
constexpr double kTextWidth = 280;

// Empty text measures 0 x 0; other text is word-wrapped to 280 points wide under a 20000-point
// height limit, so the height is what the text needs.
Size textSize(const std::string& text, const Font& font) {
    if (text.empty()) return Size(0, 0);
    return measureText(text, font, Size(kTextWidth, 20000), text::LineBreak::WordWrap);
}

// An alert with only the title and a single 确定 button.
void plainAlert(const std::string& title) { AlertView::create(title, "", {}, std::string("确定"))->show(); }

// Both row labels word-wrap with no line limit on a clear background and turn white when
// highlighted.
std::shared_ptr<Label> cellLabel(const Font& font) {
    auto label = std::make_shared<Label>();
    label->setFont(font);
    label->setHighlightedTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Left);
    label->setBackgroundColor(Color::clear());
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    return label;
}
}  // namespace

// --- the coupon row

DiscountTableCell::DiscountTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    title_ = cellLabel(Font::boldSystemFont(16));
    title_->setTextColor(Color::red());
    content_ = cellLabel(Font::systemFont(14));
    contentView().addSubview(title_);
    contentView().addSubview(content_);
}

Size DiscountTableCell::getTitleTextSize() const { return textSize(title_->text(), title_->font()); }

Size DiscountTableCell::getContentTextSize() const { return textSize(content_->text(), content_->font()); }

// Frames come from the measured sizes, 20 points in from the content view's left: the title at y
// 5, the content at title height + 15. A 20-high title puts the content at y 35. While editing the
// frames are left alone.
void DiscountTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    if (isEditing()) return;
    const double left = contentView().bounds().origin.x + 20;
    const Size t = getTitleTextSize();
    const Size c = getContentTextSize();
    title_->setFrame(Rect(left, 5, t.width, t.height));
    content_->setFrame(Rect(left, t.height + 15, c.width, c.height));
}

// --- the screen

DiscountDetailViewController::DiscountDetailViewController() {
    setTitle(kTitle);
    auto image = Image::named("btn-back.png");
    // Without btn-back.png the button falls back to 48 x 30 points.
    const Size size = image ? image->size() : Size(48, 30);
    auto button = std::make_shared<Button>(Rect(0, 0.8, size.width, size.height), ButtonType::Custom);
    button->setBackgroundImage(image);
    // The label is inset 2 points from the left and ends 3 short of the bottom; it takes no
    // touches, so they reach the button.
    auto label = std::make_shared<Label>(Rect(2, 0, size.width - 2, size.height - 3));
    label->setText("返 回");
    label->setTextColor(Color::white());
    label->setFont(Font::boldSystemFont(14));
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    label->setUserInteractionEnabled(false);
    button->addSubview(label);
    button->addAction(
        [this] { back(); }, ControlEvent::TouchUpInside);
    navigationItem().setLeftBarButtonItem(BarButtonItem::withCustomView(button));
}

// Cancels any send in flight and detaches the phone prompt, so neither reports to this screen
// afterwards.
DiscountDetailViewController::~DiscountDetailViewController() {
    if (parser_) parser_->cancel();
    if (prompt_) prompt_->setDelegate({});
}

void DiscountDetailViewController::back() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

// Reads usesms, usecard and pepsi as "" when absent. Both "1", SMS only, card only, or all three
// "0" (printing) each get their own text. Any other mix, e.g. absent flags or pepsi "1" with both
// others "0", gives empty text.
std::string DiscountDetailViewController::usageText(const Discount& d) {
    const std::string sms = d.usesms.value_or(""), card = d.usecard.value_or(""), pepsi = d.pepsi.value_or("");
    if (sms == "1" && card == "1") return "将本优惠券发送到手机或凭VEXA卡使用";
    if (sms == "1" && card == "0") return "将本优惠券发送到手机后才可使用";
    if (sms == "0" && card == "1") return "本优惠券凭VEXA卡消费使用";
    if (sms == "0" && card == "0" && pepsi == "0")
        return "本优惠券需打印成优惠券才可使用，请上VEXA美食网打印此券.步骤说明:登陆VEXA美食网->找到该餐厅->点选优惠券打印";
    return {};
}

void DiscountDetailViewController::loadView() {
    // A screen opened without a coupon gets an empty one, so the later uses of discount_ always
    // have an object.
    if (!discount_) discount_ = std::make_shared<Discount>();
    const Rect frame = Screen::mainScreen().applicationFrame();
    auto root = View::make(frame);
    root->setBackgroundColor(Color::withPattern(Image::named("bg.png")));
    setView(root);

    // The table is 88 points shorter than the application frame.
    tableView_ = std::make_shared<TableView>(Rect(0, 0, frame.width(), frame.height() - 88), TableViewStyle::Grouped);
    tableView_->setBackgroundView(View::make(Rect()));
    tableView_->setBackgroundColor(Color::clear());

    auto footer = View::make(Rect(0, 0, frame.width(), 40));
    footer->setBackgroundColor(Color::clear());
    footerLabel_ = std::make_shared<Label>(Rect(0, 0, frame.width(), 40));
    footerLabel_->setBackgroundColor(Color::clear());
    footerLabel_->setTextAlignment(TextAlignment::Center);
    footerLabel_->setFont(Font::systemFont(14));
    const std::string usage = usageText(*discount_);
    footerLabel_->setText(usage);
    // Printing coupons carry long instructions, so the label becomes 80 high, inset 20 points,
    // left-aligned, wrapping and white; the 40-high footer view keeps its size.
    const bool printing = discount_->usesms.value_or("") == "0" && discount_->usecard.value_or("") == "0" &&
                          discount_->pepsi.value_or("") == "0";
    if (printing) {
        footerLabel_->setFrame(Rect(20, 0, frame.width() - 40, 80));
        footerLabel_->setTextColor(Color::white());
        footerLabel_->setTextAlignment(TextAlignment::Left);
        footerLabel_->setLineBreakMode(LineBreakMode::WordWrap);
        footerLabel_->setNumberOfLines(0);
    }
    footer->addSubview(footerLabel_);
    tableView_->setTableFooterView(footer);
    root->addSubview(tableView_);
}

void DiscountDetailViewController::viewDidLoad() {
    // sharedAs gives this screen as a shared pointer, cast to each role the table takes.
    auto self = sharedAs<DiscountDetailViewController>();
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

// Drops the table and footer label; loadView builds new ones when the view loads again.
void DiscountDetailViewController::viewDidUnload() {
    tableView_.reset();
    footerLabel_.reset();
}

void DiscountDetailViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto app = AppState::shared();
    // When the app state flags reflashCity, the screen pops the stack back to its root; with no
    // app state nothing happens.
    if (app && app->reflashCity) {
        if (auto* nav = navigationController()) nav->popToRootViewController(animated);
    }
}

int DiscountDetailViewController::numberOfSectionsInTableView(TableView*) {
    // The send row's section exists only when usesms is "1".
    return discount_ && discount_->usesms.value_or("") == "1" ? 2 : 1;
}

int DiscountDetailViewController::tableViewNumberOfRowsInSection(TableView*, int) { return 1; }

TableViewCellPtr DiscountDetailViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Each section has one row, and any section other than 0 is the send row.
    return ip.section == 0 ? cellForDiscount(tv) : cellForDownload(tv);
}

double DiscountDetailViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // The coupon row is as high as its measured text; the send row is 40 points.
    return ip.section == 0 ? heightForDiscount() : 40;
}

void DiscountDetailViewController::tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) {
    if (ip.section == 1) inputTelNumber();
}

TableViewCellPtr DiscountDetailViewController::cellForDiscount(TableView* tv) {
    // A reused cell of another type fails the cast, and a new one is made.
    auto cell = std::dynamic_pointer_cast<DiscountTableCell>(tv->dequeueReusableCellWithIdentifier("discount"));
    if (!cell) cell = std::make_shared<DiscountTableCell>(TableViewCellStyle::Default, "discount");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setAccessoryType(TableViewCellAccessoryType::None);
    cell->title()->setText(discount_->title.value_or(""));
    cell->content()->setText(discount_->content.value_or(""));
    // Laid out at once, so the frames follow the new texts.
    cell->layoutSubviews();
    return cell;
}

TableViewCellPtr DiscountDetailViewController::cellForDownload(TableView* tv) {
    auto cell = tv->dequeueReusableCellWithIdentifier("download");
    // The label is built only for a new cell; a reused one keeps its own, since this row never
    // changes.
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "download");
        auto label = std::make_shared<Label>(Rect(10, 0, 300, 44));
        label->setTag(100);
        label->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        label->setText("发送到手机");
        label->setFont(Font::boldSystemFont(18));
        label->setTextAlignment(TextAlignment::Center);
        label->setBackgroundColor(Color::clear());
        cell->contentView().addSubview(label);
    }
    return cell;
}

// Sums the measured title (16-point) and content (14-point) heights plus 20; heights 20 and 51
// give 91. With no coupon it is 20.
double DiscountDetailViewController::heightForDiscount() const {
    if (!discount_) return 20;
    return textSize(discount_->title.value_or(""), Font::systemFont(16)).height +
           textSize(discount_->content.value_or(""), Font::systemFont(14)).height + 20;
}

void DiscountDetailViewController::inputTelNumber() {
    // Detaches any earlier prompt before asking again, so only the newest one reports here.
    if (prompt_) prompt_->setDelegate({});
    prompt_ = TelephoneAlertView::askForMobileNumber(
        std::static_pointer_cast<AlertViewDelegate>(sharedAs<DiscountDetailViewController>()));
}

void DiscountDetailViewController::alertViewClickedButtonAtIndex(AlertView* alert, int index) {
    // Only button 1 on the current prompt goes on; other buttons and stale alerts are ignored.
    if (!prompt_ || alert != prompt_.get() || index != 1) return;
    // The number stays out of the log.
    const std::optional<std::string> number = prompt_->takeMobileNumber();
    // Without a number nothing is sent.
    if (!number) return;
    // The coupon id is "" when absent or when there is no coupon.
    const std::string id = discount_ ? discount_->discountID.value_or("") : std::string();
    Log::info("sending coupon " + id);
    getDiscount(*number, id);
}

void DiscountDetailViewController::getDiscount(const std::string& phone, const std::string& discountId) {
    // Cancels a send still in flight before replacing the parser.
    if (parser_) parser_->cancel();
    parser_ = GetDiscountXMLParser::create();
    parser_->setDelegate(std::static_pointer_cast<LibXMLParserDelegate>(sharedAs<DiscountDetailViewController>()));
    parser_->getDiscount(phone, discountId);
}

void DiscountDetailViewController::parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) {
    plainAlert("发送失败");
}

void DiscountDetailViewController::parserDidParseResult(LibXMLParser*, const std::optional<std::string>& result) {
    // Only the result "0000" counts as sent; anything else, including no result, shows the failure
    // alert.
    plainAlert(result.value_or("") == "0000" ? "发送成功！请稍后查收优惠短信" : "发送失败");
}
