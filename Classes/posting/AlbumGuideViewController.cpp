/*
 * Builds one of three overlays, picked by guideType_, and passes the user's answer to a delegate
 * that is held weakly. For kSending, loadView makes the sending panel itself; for the other types
 * it makes a half-dimmed root the size of the screen. viewDidLoad then adds either the verdict
 * card with its four-row table (kFace) or the dish-and-price panel (kDish). Button, tap and panel
 * callbacks capture the controller weakly and do nothing once it is gone. The report methods keep
 * a strong reference while they call the delegate, because the delegate may take the overlay away.
 */
#include "Classes/posting/AlbumGuideViewController.h"

#include "Classes/posting/SendResultMessageViewController.h"
#include "Classes/widgets/RoundCornerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

#include <algorithm>

namespace {
const kit::Color kBrown = kit::Color::fromWords(143, 48, 0);
// The taste card is dark: its words are drawn in cream.
const kit::Color kOnCard = kit::Color::fromWords(246, 245, 224);
// This is the largest the face image gets; a row lower than this shrinks the face to the row
// height.
constexpr double kFaceSide = 30;

// A verdict row: the face at a fixed size, so the words beside it keep room to show whole
// (wrapped onto a second line or shrunk should a verdict ever be longer).
class FaceCell : public kit::TableViewCell {
public:
    // Two word-wrapped lines, with the font allowed to shrink to 10 points, give a long verdict
    // room before it is cut.
    FaceCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, "RelateRestaurantCell") {
        textLabel().setNumberOfLines(2);
        textLabel().setLineBreakMode(kit::LineBreakMode::WordWrap);
        textLabel().setAdjustsFontSizeToFitWidth(true);
        textLabel().setMinimumFontSize(10);
    }
    void layoutSubviews() override {
        kit::TableViewCell::layoutSubviews();
        const kit::Rect c = contentView().bounds();
        // Example: in a content view 40 high, the 30-point face sits at y 5, and the label starts
        // at x 36 and takes the remaining width, clamped so it is never negative.
        const double side = std::min(kFaceSide, c.height());
        imageView().setFrame(kit::Rect(0, (c.height() - side) / 2, side, side));
        const double x = side + 6;
        textLabel().setFrame(kit::Rect(x, 0, std::max(0.0, c.width() - x), c.height()));
    }
};

// Makes a custom button with a bold 18-point title whose normal and highlighted backgrounds are
// stretched with caps 14 and 0. If a named image is missing, that state simply gets no background.
std::shared_ptr<kit::Button> stretchedButton(const kit::Rect& frame, const std::string& title, const char* normal,
                                             const char* over) {
    auto b = kit::Button::withType(kit::ButtonType::Custom, frame);
    b->setTitle(title);
    b->setFont(kit::Font::boldSystemFont(18));
    for (auto [name, state] : {std::pair{normal, kit::ControlStates::Normal}, std::pair{over, kit::ControlStates::Highlighted}})
        if (auto image = kit::Image::named(name)) b->setBackgroundImage(kit::stretchableImage(image, 14, 0), state);
    return b;
}
}  // namespace

// The constructor is private, so this is the way to get a controller. The delegate is held weakly,
// and the view is not built until loadView runs.
std::shared_ptr<AlbumGuideViewController> AlbumGuideViewController::initWithGuideType(
    int type, std::weak_ptr<AlbumGuideDelegate> delegate) {
    std::shared_ptr<AlbumGuideViewController> vc(new AlbumGuideViewController());
    vc->guideType_ = type;
    vc->delegate_ = std::move(delegate);
    return vc;
}

void AlbumGuideViewController::loadView() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // For the sending panel, the whole view is the built panel and its cancel goes through
    // blogCancelSending. Every other type gets the dimmed root, which viewDidLoad then fills.
    if (guideType_ == kSending) {
        setView(posting_panel::build("正在发送中...", "取 消", 2.5, [weak] {
            if (auto self = weak.lock()) static_cast<AlbumGuideViewController&>(*self).blogCancelSending();
        }));
        return;
    }
    auto v = std::make_shared<kit::View>(kit::Screen::mainScreen().bounds());
    v->setAutoresizesSubviews(true);
    v->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.5));
    setView(v);
}

void AlbumGuideViewController::viewDidLoad() {
    // Any other type, kSending included, adds nothing here.
    if (guideType_ == kFace) setupFaceView();
    if (guideType_ == kDish) setupDishView();
}

void AlbumGuideViewController::setupFaceView() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // A clear layer over the whole area sits beneath the card. A tap that misses the card closes
    // the overlay without an answer, through guideRemove.
    auto cover = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480));
    cover->setBackgroundColor(kit::Color::clear());
    cover->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<AlbumGuideViewController&>(*self).guideRemove();
    }));
    view()->addSubview(cover);
    auto card = std::make_shared<kit::ImageView>(kit::Rect(151, 212, 160, 210));
    card->setImage(kit::Image::named("face-bgimage.png"));
    // Interaction is enabled so the table inside the card can take touches.
    card->setUserInteractionEnabled(true);
    view()->addSubview(card);
    auto question = std::make_shared<kit::Label>(kit::Rect(10, 14, 160 - 20, 18));
    question->setText("您觉得吃得如何？");
    question->setFont(kit::Font::systemFont(14));
    question->setTextColor(kOnCard);
    question->setBackgroundColor(kit::Color::clear());
    card->addSubview(question);
    auto table = std::make_shared<kit::TableView>(kit::Rect(15, 40, 130, 166), kit::TableViewStyle::Plain);
    // Four 40-point rows fill 160 points of the 166-point table, so scrolling is turned off.
    table->setScrollEnabled(false);
    table->setBackgroundColor(kit::Color::clear());
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<AlbumGuideViewController>();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    card->addSubview(table);
}

kit::TableViewCellPtr AlbumGuideViewController::tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    auto cell = std::make_shared<FaceCell>();
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clear());
    // The row is clamped to 0..3 so the four-entry arrays are never read out of range. For
    // example, row 5 would show the last verdict.
    const int row = std::clamp(ip.row, 0, 3);
    cell->imageView().setImage(kit::Image::named(kFaceImages[row]));
    cell->textLabel().setText(kFaceTexts[row]);
    cell->textLabel().setFont(kit::Font::systemFont(14));
    cell->textLabel().setTextColor(kOnCard);
    return cell;
}

void AlbumGuideViewController::tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // The delegate receives the raw row, unclamped, as the face type: 0 is the first verdict. The
    // strong reference keeps this controller alive through the call.
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->removeGuideLayerFaceType(this, ip.row);
}

void AlbumGuideViewController::setupDishView() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto self = sharedAs<AlbumGuideViewController>();
    auto panel = std::make_shared<kit::View>(kit::Rect(10, 64, 300, 172));
    panel->setTag(kDishPanelTag);
    panel->setBackgroundColor(kit::Color::fromWords(246, 245, 224));
    panel->layer().cornerRadius = 5;
    panel->layer().borderWidth = 2;
    panel->layer().borderColor = kit::Color::rgba(0.6, 0.6, 0.6, 0.9);
    view()->addSubview(panel);
    auto prompt = std::make_shared<kit::Label>(kit::Rect(10, 18, 300, 26));
    prompt->setText("粉丝们真心请您输入菜名与价格: ");
    prompt->setFont(kit::Font::systemFont(16));
    prompt->setTextColor(kBrown);
    prompt->setBackgroundColor(kit::Color::clear());
    panel->addSubview(prompt);

    struct Field {
        kit::Rect box;
        int tag;
        const char* placeholder;
        double size;
        kit::KeyboardType keyboard;
        kit::ReturnKeyType ret;
    };
    // Both text fields are built from one table of settings. The dish name returns with Next and
    // the price with Done, and both have autocorrection and capitalisation off. Their tags are how
    // field() and textFieldShouldReturn find them later.
    for (const Field& f : {Field{{10, 57, 145, 35}, kDishFieldTag, "请输入菜名", 16, kit::KeyboardType::EmailAddress, kit::ReturnKeyType::Next},
                           Field{{195, 57, 92, 35}, kPriceFieldTag, "价格", 15, kit::KeyboardType::NumbersAndPunctuation,
                                 kit::ReturnKeyType::Done}}) {
        auto back = std::make_shared<RoundCornerView>(f.box);
        panel->addSubview(back);
        // The field is inset 5 points on each side within its rounded backing.
        auto field = std::make_shared<kit::TextField>(kit::Rect(5, 0, f.box.width() - 10, f.box.height()));
        field->setTag(f.tag);
        field->setPlaceholder(f.placeholder);
        field->setFont(kit::Font::systemFont(f.size));
        field->setTextColor(kit::Color::black());
        auto& traits = field->traits();
        traits.keyboardType = f.keyboard;
        traits.returnKeyType = f.ret;
        traits.autocorrectionType = kit::TextAutocorrectionType::No;
        traits.autocapitalizationType = kit::TextAutocapitalizationType::None;
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        back->addSubview(field);
    }
    // The currency sign fills the gap between the two backings, which runs from x 155 to x 195.
    auto yuan = std::make_shared<kit::Label>(kit::Rect(171, 57, 24, 35));
    yuan->setText("￥");
    yuan->setFont(kit::Font::systemFont(16));
    yuan->setTextColor(kBrown);
    yuan->setBackgroundColor(kit::Color::clear());
    panel->addSubview(yuan);

    auto cancel = stretchedButton({12, 115, 134, 36}, "取    消", "yellowBtn.png", "yellowBtn_over.png");
    cancel->setTitleColor(kBrown, kit::ControlStates::Normal);
    cancel->addAction([weak] { if (auto s = weak.lock()) static_cast<AlbumGuideViewController&>(*s).guideRemove(); },
                      kit::ControlEvent::TouchUpInside);
    panel->addSubview(cancel);
    auto ok = stretchedButton({154, 115, 134, 36}, "确    认", "redBtn.png", "redBtn_over.png");
    ok->addAction([weak] { if (auto s = weak.lock()) static_cast<AlbumGuideViewController&>(*s).dish(); },
                  kit::ControlEvent::TouchUpInside);
    panel->addSubview(ok);
    // The dish field takes focus as soon as the panel is built, so typing can start right away.
    if (auto* dishField = field(kDishFieldTag)) dishField->becomeFirstResponder();
}

kit::TextField* AlbumGuideViewController::field(int tag) const {
    // Before the view is loaded this returns null rather than calling view(). A tagged view that
    // is not a text field also gives null.
    return isViewLoaded() ? dynamic_cast<kit::TextField*>(const_cast<AlbumGuideViewController*>(this)->view()->viewWithTag(tag))
                          : nullptr;
}

bool AlbumGuideViewController::textFieldShouldReturn(kit::TextField* f) {
    f->resignFirstResponder();
    // Return on the dish field moves focus to the price field; Return on the price field only
    // gives up focus.
    if (f->tag() == kDishFieldTag)
        if (auto* price = field(kPriceFieldTag)) price->becomeFirstResponder();
    return true;
}

void AlbumGuideViewController::guideRemove() {
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->removeGuideLayer(this);
}

void AlbumGuideViewController::dish() {
    auto keep = selfController();
    auto* d1 = field(kDishFieldTag);
    auto* d2 = field(kPriceFieldTag);
    // A field that cannot be found is sent as an empty string, so the delegate always receives two
    // values.
    if (auto d = delegate_.lock()) d->removeGuideLayerDish(this, d1 ? d1->text() : "", d2 ? d2->text() : "");
}

void AlbumGuideViewController::blogCancelSending() {
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->blogCancelSending();
}
