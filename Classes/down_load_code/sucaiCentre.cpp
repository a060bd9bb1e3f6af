/*
 * A screen with a three-section table (decorations, frames, collage backgrounds), each section
 * with a count badge. On load it hooks two notifications and a download host. On a worker it then
 * builds one manager per pack kind, starts their catalogue reads, and on the main thread fills the
 * badges. Header and row taps open the matching manager's download panel. The host-protocol calls
 * are passed to host_. Closing a panel recomputes the counts, so the badges follow what was
 * downloaded.
 */
#include "Classes/down_load_code/sucaiCentre.h"

#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

using kit::Rect;

namespace {

// The platform's rectangle edges.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;

// catalogue and folder are paths; materialUrl appends them to the material origin. tableClass is
// passed only to decorate_main_manager::create.
struct Pack {
    const char* tableClass;  // none: the frames
    const char* catalogue;
    const char* folder;
};

// By kind: collage backgrounds, frames, smoke, cartoon, words, poster.
constexpr Pack kPacks[6] = {
    {"beauty_puzzle_background_db", "/ios_food_puzzle/puzzle_update.php", "/ios_food_puzzle/"},
    {nullptr, "/ios_food_frame/frame_update.php", "/ios_food_frame/"},
    {"beauty_decorate_smoke", "/ios_food_decorate_smoke/decorate_smoke_update.php", "/ios_food_decorate_smoke/"},
    {"beauty_decorate_loverly", "/ios_food_decorate_cartoon/decorate_cartoon_update.php",
     "/ios_food_decorate_cartoon/"},
    {"beauty_decorate_words", "/ios_food_decorate_words/decorate_words_update.php", "/ios_food_decorate_words/"},
    {"beauty_decorate_post", "/ios_food_decorate_poster/decorate_poster_update.php", "/ios_food_decorate_poster/"},
};

// Indexed by table section: 0 decorations, 1 frames, 2 collage backgrounds. This matches the
// counts order {number2, number1, number3} used for the badges.
struct Section {
    const char* title;
    const char* icon;
};
constexpr Section kSections[3] = {{"装饰", "decorate_thumb.jpg"}, {"边框", "frame_thumb.jpg"},
                                  {"自由拼图背景", "puzzle_thumb.jpg"}};
// Decoration row titles. Row i here is the row that tableViewDidSelectRowAtIndexPath opens as
// smoke, cartoon, words and poster.
constexpr const char* kRowTitles[4] = {"烟雾", "卡通", "文字", "海报"};

std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

// For example, the origin followed by "/ios_food_frame/" is the frame manager's base URL.
std::string materialUrl(const char* path) {
    return kit::Settings::shared().origin(kit::Settings::kMaterialScheme, kit::Settings::kMaterialHost) + path;
}

// Separator thickness: half a point when the main screen's current mode is 640 wide, otherwise one
// point.
double lineHeight() { return kit::Screen::mainScreen().currentModeSize().width == 640 ? 0.5 : 1; }

std::shared_ptr<kit::ImageView> picture(const Rect& frame, const char* name) {
    auto v = kit::View::make<kit::ImageView>(frame);
    v->setImage(kit::Image::named(name));
    return v;
}

}  // namespace

sucaiCentre::sucaiCentre() { setTitle(kTitle); }

sucaiCentre::~sucaiCentre() = default;

void sucaiCentre::viewDidLoad() {
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    auto self = sharedAs<sucaiCentre>();
    std::weak_ptr<sucaiCentre> weak = self;
    // The weak capture keeps the observers from holding the centre alive. Both a count change and
    // a closed panel run the same walk, which closes the panel through the host and recounts.
    auto walk = [weak](const kit::Notification&) {
        if (auto c = weak.lock()) c->down_load_base_view_removeFromSuperView();
    };
    countChanged_ = kit::NotificationCenter::defaultCenter().addObserver(kCountChanged, walk);
    panelClosed_ = kit::NotificationCenter::defaultCenter().addObserver(frame_main_manager::kPanelClosed, walk);
    DownloadHost::Options options;
    // The centre observes the closing itself: its walk also recounts.
    options.observesPanelClosing = false;
    host_ = DownloadHost::create(std::static_pointer_cast<void>(self), std::move(options));
    // Starts with the decoration section collapsed and no badge labels registered.
    _is_open_decorate = false;
    decorate_row = 0;
    _num_array.clear();

    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto c = weak.lock()) c->goBack();
    }));
    // The table spans the view's width and the screen's height minus 44.
    table_ = kit::View::make<kit::TableView>(
        Rect(0, 0, view()->bounds().width(), kit::Screen::mainScreen().bounds().height() - 44), kit::TableViewStyle::Plain);
    table_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    table_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(table_);
    kit::ViewController::viewDidLoad();

    // Creates the database on the first run and runs its upgrade pass.
    { DealImageDatabase opener; }
    // The strong self keeps the centre alive through the whole manager setup, even if the screen
    // is dismissed meanwhile.
    kit::WorkerPool::shared().postLongJob([self]() mutable {
        self->prepareDatebase();
        // A screen's last reference goes on the main thread.
        kit::RunLoop::main().post([centre = std::move(self)] {});
    });
}

// Runs on a worker. kPacks is indexed by the kind value, so the Kind values from Puzzle to Poster
// must keep kPacks' order.
void sucaiCentre::prepareDatebase() {
    auto self = sharedAs<sucaiCentre>();
    const std::weak_ptr<add_down_load_delegate> host = std::static_pointer_cast<add_down_load_delegate>(self);
    for (int kind = Puzzle; kind <= Poster; ++kind) {
        const Pack& p = kPacks[kind];
        if (kind == Frame) {
            // The manager is built outside managersMutex_; only storing it takes the lock, so
            // accessors are not blocked by construction.
            auto manager = frame_main_manager::create(materialUrl(p.catalogue), host, materialUrl(p.folder));
            std::lock_guard lock(managersMutex_);
            _frame_main = std::move(manager);
        } else {
            auto manager =
                decorate_main_manager::create(materialUrl(p.catalogue), host, p.tableClass, materialUrl(p.folder));
            std::lock_guard lock(managersMutex_);
            // decorate_ is indexed by kind as well. Its Frame slot is never filled, and
            // decorateManager returns null for Frame.
            decorate_[size_t(kind)] = std::move(manager);
        }
    }
    // Catalogue reads start in this order: the four decoration packs, then frames, then collage
    // backgrounds.
    for (int kind : {Smoke, Lovely, Words, Poster}) decorateManager(Kind(kind))->down_load_by_xml();
    frameManager()->down_load_by_xml();
    decorateManager(Puzzle)->down_load_by_xml();
    // prepared_ and the badge counts are set on the main thread once every down_load_by_xml call
    // above has returned.
    down_load_on_main([self] {
        {
            std::lock_guard lock(self->managersMutex_);
            self->prepared_ = true;
        }
        self->setNumberValue();
    });
}

std::shared_ptr<frame_main_manager> sucaiCentre::frameManager() const {
    std::lock_guard lock(managersMutex_);
    return _frame_main;
}

// The pointer is copied under the lock, so the caller can use it after the lock is released.
std::shared_ptr<decorate_main_manager> sucaiCentre::decorateManager(Kind kind) const {
    std::lock_guard lock(managersMutex_);
    return kind == Frame ? nullptr : decorate_[size_t(kind)];
}

bool sucaiCentre::prepared() const {
    std::lock_guard lock(managersMutex_);
    return prepared_;
}

// A missing manager counts as 0. For example, frames 5, smoke 2, cartoon 1, words and poster 0,
// and collage backgrounds 4 give number1 = 5, number2 = 3 and number3 = 4.
void sucaiCentre::setNumberValue() {
    auto frames = frameManager();
    number1 = frames ? frames->return_download_able_count() : 0;
    number2 = 0;
    for (int kind : {Smoke, Lovely, Words, Poster})
        if (auto m = decorateManager(Kind(kind))) number2 += m->return_download_able_count();
    auto puzzle = decorateManager(Puzzle);
    number3 = puzzle ? puzzle->return_download_able_count() : 0;
    // Reordered into section order: with the numbers above, the badges of sections 0, 1 and 2 read
    // 3, 5 and 4.
    const int counts[3] = {number2, number1, number3};
    // Only labels still alive are updated. _num_array holds weak labels keyed by section,
    // registered when headers are built.
    for (auto& [section, weakLabel] : _num_array)
        if (auto label = weakLabel.lock()) label->setText(std::to_string(counts[section]));
}

// --- table

int sucaiCentre::tableViewNumberOfRowsInSection(kit::TableView*, int section) { return section == 0 ? decorate_row : 0; }

// A new header is built on every call; sections outside 0..2 get none. Its badge label replaces
// the section's entry in _num_array, so setNumberValue reaches the visible one.
kit::ViewPtr sucaiCentre::tableViewViewForHeaderInSection(kit::TableView*, int section) {
    if (section < 0 || section > 2) return nullptr;
    auto header = kit::View::make(Rect(0, 0, 320, kHeaderHeight));
    header->setBackgroundColor(kit::Color::white());
    const Rect square(10, 10, 45, 45);
    header->addSubview(picture(square, "sucaiCentre_white_background.png"));
    // The 40 by 40 icon is centred in the 45 by 45 white square.
    header->addSubview(picture(Rect(square.midX() - 20, square.midY() - 20, 40, 40), kSections[section].icon));
    // The badge is centred on the square's top-right corner: x 55 - 18 = 37 plus half of 36 gives
    // 55 (10 + 45), and y 10 - 11.5 plus half of 23 gives 10.
    const Rect badge(55 - 18, 10 - 11.5, 36, 23);
    header->addSubview(picture(badge, "sucaiCentre_number_background.png"));
    auto count = kit::View::make<kit::Label>(badge);
    count->setTag(kCountTag);
    count->setBackgroundColor(kit::Color::clear());
    count->setTextAlignment(kit::TextAlignment::Center);
    count->setTextColor(kit::Color::white());
    count->setFont(kit::Font::named("Helvetica", 9));
    const int counts[3] = {number2, number1, number3};
    count->setText(std::to_string(counts[section]));
    header->addSubview(count);
    _num_array[section] = count;
    auto title = kit::View::make<kit::Label>(Rect(80, 24, 120, 18));
    title->setBackgroundColor(kit::Color::clear());
    title->setTextAlignment(kit::TextAlignment::Left);
    title->setFont(kit::Font::named("Helvetica-Neue", 15));
    title->setTextColor(kit::Color::fromWords(93, 93, 93));
    title->setText(words(kSections[section].title));
    header->addSubview(title);
    // A button covering the whole header sends the section number to head_btn_event.
    auto button = create_active_factory::create_button_with_frame(header->bounds(), kit::ImagePtr(), kit::ImagePtr());
    button->setTag(section);
    std::weak_ptr<sucaiCentre> weak = sharedAs<sucaiCentre>();
    button->addAction([weak, section] {
        if (auto c = weak.lock()) c->head_btn_event(section);
    }, kit::ControlEvent::TouchUpInside);
    // Sections 1 and 2 show a plain right arrow. Section 0 shows up while open and down while
    // closed.
    const char* arrow = section != 0                ? "sucaiCentre_right_img.png"
                        : _is_open_decorate ? "sucaiCentre_right_up.png"
                                            : "sucaiCentre_right_down.png";
    button->addSubview(picture(Rect(292, 28, 17, 17), arrow));
    header->addSubview(button);
    const double line = lineHeight();
    // One line thick, along the header's bottom edge.
    auto bottom = kit::View::make(Rect(0, kHeaderHeight - line, 320, line));
    bottom->setBackgroundColor(kit::Color::fromWords(231, 225, 202));
    header->addSubview(bottom);
    return header;
}

// A new cell is built on every call, with no reuse. Only rows 0..3 get a title, and only rows 0
// and 3 get the split images at the group's top and bottom.
kit::TableViewCellPtr sucaiCentre::tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "CellTableIdentifier");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    auto& content = cell->contentView();
    content.setBackgroundColor(kit::Color::fromWords(246, 244, 232));
    const double h = lineHeight();
    auto top = kit::View::make(Rect(0, 0, 320, h));
    top->setBackgroundColor(kit::Color::fromWords(223, 221, 200));
    content.addSubview(top);
    // A white line directly under the top line, each lineHeight thick.
    auto white = kit::View::make(Rect(0, h, 320, h));
    white->setBackgroundColor(kit::Color::white());
    content.addSubview(white);
    auto label = kit::View::make<kit::Label>(Rect(10, 0, 120, 40));
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::fromWords(93, 93, 93));
    label->setFont(kit::Font::systemFont(17));
    if (ip.row >= 0 && ip.row < 4) label->setText(words(kRowTitles[ip.row]));
    content.addSubview(label);
    if (ip.row == 0) content.addSubview(picture(Rect(-1, 0, 320, 9), "sucaiCentre_split_up.png"));
    if (ip.row == 3) content.addSubview(picture(Rect(0, 31, 320, 9), "sucaiCentre_split_down.png"));
    content.addSubview(picture(Rect(300, 16, 5, 8), "sucaiCentre_second_menu_right_btn.png"));
    return cell;
}

// Only section 0 has rows, and each of its four rows opens one decoration pack. The row is
// deselected with animation in every case.
void sucaiCentre::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    if (ip.section == 0) {
        if (ip.row == 0) addSmokeManagerView();
        else if (ip.row == 1) addLovelyManagerView();
        else if (ip.row == 2) addWordsManagerView();
        else if (ip.row == 3) addPosterManagerView();
    }
    tv->deselectRowAtIndexPath(ip, true);
}

// tag is the header's section number. Section 0 toggles between 4 rows and none and clears
// _num_array, since reloadData rebuilds the headers and registers their labels again.
void sucaiCentre::head_btn_event(int tag) {
    if (tag == 0) {
        _is_open_decorate = !_is_open_decorate;
        decorate_row = _is_open_decorate ? 4 : 0;
        _num_array.clear();
        table_->reloadData();
    } else if (tag == 1) {
        addFrameManagerView();
    } else if (tag == 2) {
        addPintuManagerView();
    }
}

// Before prepareDatebase has stored the managers, a tap does nothing.
void sucaiCentre::addFrameManagerView() {
    if (auto m = frameManager()) m->show_frame_down_load();
}

void sucaiCentre::openDecorations(Kind kind) {
    if (auto m = decorateManager(kind)) m->show_decorate_down_load();
}

void sucaiCentre::addPintuManagerView() { openDecorations(Puzzle); }
void sucaiCentre::addSmokeManagerView() { openDecorations(Smoke); }
void sucaiCentre::addLovelyManagerView() { openDecorations(Lovely); }
void sucaiCentre::addWordsManagerView() { openDecorations(Words); }
void sucaiCentre::addPosterManagerView() { openDecorations(Poster); }

// kCentreClosed is posted before the screen is dismissed, without animation.
void sucaiCentre::goBack() {
    kit::NotificationCenter::defaultCenter().post(kCentreClosed);
    dismissViewController(false);
}

// --- download host

void sucaiCentre::down_load_all_info(const std::shared_ptr<down_load_base>& downloader) {
    // Queuing and running the job is left to the DownloadHost.
    host_->down_load_all_info(downloader);
}

void sucaiCentre::show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) {
    // The centre is passed as the object the host tells when the panel must be removed.
    host_->show_down_load_view(panel, std::static_pointer_cast<down_load_base_view_removeFromView>(sharedAs<sucaiCentre>()));
}

void sucaiCentre::down_load_view_did_need_to_update() { host_->down_load_view_did_need_to_update(); }

// The host closes the panel, then the badges are recounted. Because observesPanelClosing is off,
// this is the path kPanelClosed takes through the walk.
void sucaiCentre::down_load_base_view_removeFromSuperView() {
    host_->down_load_base_view_removeFromSuperView();
    setNumberValue();
}
