/*
 * Shows downloadable material items and already downloaded ones in two paged grids, lets the user
 * select items, and hands the selection to its manager through the subclass's down_load or
 * delete_downloaded. A long job from the worker pool (down_load_by_array) fetches each offered
 * icon, and a larger variant, into the material folder and posts the readable files to the main
 * run loop. There askIcon and askIconFile decode them through pictures_, and placeReadyIcons
 * places the cells in offer order. The worker and the main thread share _is_over_flag, which stops
 * the loop, and _download_over_flag, which gates the check_ handlers. While items download, the
 * panel lends each downloader the progress bar under its label and turns the cell's check mark
 * into a cover when the downloader reports back.
 */
#include "Classes/down_load_code/down_load_base_view.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/down_load_code/UIProgressBar.h"
#include "Classes/widgets/LXPageControl.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/Text.h"
#include "kit/net/OutsidePictures.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

using kit::Rect;

namespace {

// Uses the text itself as the lookup key in the main bundle's localized strings, so every title
// and message below passes its literal through here.
std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

// True when the main screen's width-to-height ratio is within 0.01 of the constant; a zero height
// gives false instead of a division. This choice gives pages of 4 rows (12 cells) instead of 3
// rows (9 cells).
bool fourInch() {
    const Rect b = kit::Screen::mainScreen().bounds();
    return b.height() > 0 && std::fabs(b.width() / b.height() - 0.5633803) <= 0.01;
}

// A null title leaves a picture-only button, as with the back button; a given title is localized
// and drawn white at 14 points.
std::shared_ptr<kit::Button> textButton(const Rect& frame, const char* title, const char* background,
                                        const char* highlighted) {
    auto b = kit::Button::withType(kit::ButtonType::Custom, frame);
    if (background) b->setBackgroundImage(kit::Image::named(background));
    if (highlighted) b->setBackgroundImage(kit::Image::named(highlighted), kit::ControlStates::Highlighted);
    if (title) {
        b->setTitle(words(title));
        b->setTitleColor(kit::Color::white());
        b->setFont(kit::Font::systemFont(14));
    }
    return b;
}

// The caption under a cell; buildLabels and buildManageGrid both use it, so offer and kept names
// look the same.
std::shared_ptr<kit::Label> nameLabel(const Rect& frame) {
    auto l = kit::View::make<kit::Label>(frame);
    l->setBackgroundColor(kit::Color::clear());
    l->setTextColor(kit::Color::gray(0.4));
    l->setTextAlignment(kit::TextAlignment::Center);
    l->setFont(kit::Font::named("ArialHebrew-Bold", 12));
    return l;
}

// Paging grid whose scroll delegate is the panel, so scrollViewDidEndDecelerating can refresh the
// page dots after each swipe.
std::shared_ptr<kit::ScrollView> grid(const Rect& frame, const std::shared_ptr<down_load_base_view>& panel) {
    auto g = kit::View::make<kit::ScrollView>(frame);
    g->setUserInteractionEnabled(true);
    g->setDirectionalLockEnabled(true);
    g->setBounces(true);
    g->setPagingEnabled(true);
    g->setShowsHorizontalScrollIndicator(false);
    g->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(panel));
    return g;
}

// Enlarges a rect by the same amount on every side: a 120×120 button at (35, 25) grown by 3
// becomes 126×126 at (32, 22), the frame picture around a cell.
Rect grown(const Rect& r, double by) { return Rect(r.x() - by, r.y() - by, r.width() + 2 * by, r.height() + 2 * by); }

// Appends only when absent, so a repeated select-all adds no key twice.
void addUnique(std::vector<std::string>& list, const std::string& key) {
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

}  // namespace

// Scales a rect given in the layout units used throughout this file to the main screen through the
// factory.
Rect down_load_base_view::design(const Rect& r) { return create_active_factory::autoresize_to_main_bound(r, 0, 0); }

// A downloaded file the door may decode for a cell: its bytes, and whether its header makes it
// narrower or lower than an icon may be (a reduced picture measures less than it declares, and
// the rule is about what it declares).
struct down_load_base_view::IconFile {
    // Used as the picture source's name when the bytes are decoded.
    std::string path;
    // Shared, so moving or copying the entry between the posted closures and the queue does not
    // copy the file's bytes.
    std::shared_ptr<const std::string> bytes;
    // Set from the header alone by iconFile, before any decoding.
    bool tooSmall = false;
};

// Per-offer decoding state, held until its cell can take its place in offer order. tried indexes
// the file being decoded, answered is set once decoding is over, and picture stays null when no
// file gave a usable icon.
struct down_load_base_view::IconQueue {
    struct Entry {
        size_t offer = 0;
        std::vector<IconFile> files;
        size_t tried = 0;
        bool answered = false;
        kit::ImagePtr picture;
    };
    // Filled in the order the worker posts, which is increasing offer index; placeReadyIcons
    // removes entries from the front only.
    std::deque<Entry> waiting;
    // The number of cells placed so far, which is also the cell number the next picture gets.
    int placed = 0;
    // Set once the worker's listing has reached the main thread, or at once when the worker could
    // not start.
    bool listed = false;
    // The worker broke off early, so an empty grid gets no empty text.
    bool stopped = false;

    // Linear search by offer index. Null once the entry has been placed and popped, so a late
    // decode callback finds nothing and returns.
    Entry* find(size_t offer) {
        for (auto& e : waiting)
            if (e.offer == offer) return &e;
        return nullptr;
    }
};

namespace {

// Nothing for a file that is not there or whose header is no picture's.
std::optional<down_load_base_view::IconFile> iconFile(const std::string& path) {
    // Reads the whole file but parses only its header; no decoding happens here.
    auto bytes = kit::files::read(path);
    if (!bytes) return std::nullopt;
    const auto header = kit::readPictureHeader(*bytes);
    if (!header) return std::nullopt;
    const auto least = uint32_t(down_load_base_view::kMinIconPixels);
    down_load_base_view::IconFile file;
    file.path = path;
    // Either declared side below kMinIconPixels marks the file; askIconFile still decodes it but
    // then keeps no picture.
    file.tooSmall = header->width < least || header->height < least;
    // The bytes move into the shared string, so the read buffer is not copied.
    file.bytes = std::make_shared<const std::string>(std::move(*bytes));
    return file;
}

// An icon comes no larger than the cell's button it shows in.
kit::PictureWish iconWish(kit::Size button) { return ShownPicture::wish(button, kit::kOutsideIconPixels); }

// Request names for offered icons, e.g. "offer 3"; kept icons use "kept " plus the key, so the two
// kinds of request never share a name.
std::string iconSlot(size_t offer) { return "offer " + std::to_string(offer); }

}  // namespace

// Creates the icon queue and the picture requests here; the views, lists and worker wait for
// build.
down_load_base_view::down_load_base_view(const Rect& frame)
    : kit::View(frame), icons_(std::make_unique<IconQueue>()), pictures_(std::make_unique<kit::PictureAsks>()) {}

down_load_base_view::~down_load_base_view() = default;

// Twice the scaled height of a 680-unit rect; slot divides it by the row count to get the row
// pitch.
double down_load_base_view::gridHeight() const {
    return 2 * create_active_factory::autoresize_to_main_bound(Rect(0, 0, 0, 680), 0, 2).height();
}

// Three columns times the row count chosen by fourInch.
int down_load_base_view::cellsPerPage() const { return fourInch() ? 12 : 9; }

// Cell n goes to column n % 3, page n / perPage and the row within that page. With 3 rows, n = 10
// gives c = 1, p = 1, r = 3 - 3 = 0, so x = 190 + 570 = 760: second column, top row, second page,
// with pages 570 units apart.
down_load_base_view::Slot down_load_base_view::slot(int n) const {
    const int rows = fourInch() ? 4 : 3;
    const int perPage = rows * 3;
    const int c = n % 3, p = n / perPage, r = n / 3 - p * rows;
    const double R = gridHeight() / rows;
    const double x = 190.0 * c + 570.0 * p;
    Slot s;
    s.button = design(Rect(x + 35, R * r + 25, 120, 120));
    const Rect check = design(Rect(x + 15, R * r + 5, 138, 138));
    // The 138-unit mark is centred on the scaled button rather than placed at its own scaled
    // origin, so it surrounds the button evenly.
    s.check = Rect(s.button.midX() - check.width() / 2, s.button.midY() - check.height() / 2, check.width(),
                   check.height());
    s.label = design(Rect(x + 35, R * r + 160, 120, 30));
    s.manageLabel = design(Rect(x + 35, R * r + 165, 120, 30));
    return s;
}

// Offers and kept items are dereferenced and must be given; name and big-icon lists that are null
// or empty count as absent. The lists and base URL are set before buildDownloadGrid because the
// worker it starts reads them.
void down_load_base_view::build(const Lists& lists) {
    _down_load_array = *lists.offers;
    _manager_array = *lists.manage;
    auto given = [](const std::vector<std::string>* l) -> std::optional<std::vector<std::string>> {
        if (!l || l->empty()) return std::nullopt;
        return *l;
    };
    _download_name_array = given(lists.offerNames);
    _download_manager_array = given(lists.manageNames);
    _down_load_120_array = given(lists.bigIcons);
    _download_base_url = lists.baseUrl;
    _did_pressed_show = lists.noStrip;
    buildFrame();
    buildLabels();
    buildDownloadGrid();
    buildManageGrid();
    std::weak_ptr<down_load_base_view> weak = std::static_pointer_cast<down_load_base_view>(self());
    // The page dots are first drawn a second later; the weak pointer lets a panel removed before
    // then go without a refresh.
    kit::RunLoop::main().postDelayed(std::chrono::seconds(1), [weak] {
        if (auto panel = weak.lock()) panel->updatePageControlWithScrollView(panel->_down_load_scrollview.get());
    });
    init_change();
}

// Draws the bars and the five buttons. The download and delete buttons share one frame and one
// picture, and only one shows at a time, switched by manage_event and search_had_download_event.
void down_load_base_view::buildFrame() {
    const double W = bounds().width(), H = bounds().height();
    setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    setOpaque(true);
    setUserInteractionEnabled(true);
    sucaiBar = kit::View::make<kit::ImageView>(Rect(0, 0, 320, 44));
    sucaiBar->setImage(kit::Image::named("top_bar.png"));
    sucaiBar->setUserInteractionEnabled(true);
    auto title = kit::View::make<kit::Label>(Rect(100, -3, 120, 50));
    title->setTag(kTitleTag);
    title->setBackgroundColor(kit::Color::clear());
    title->setTextColor(kit::Color::white());
    title->setFont(kit::Font::boldSystemFont(18));
    title->setTextAlignment(kit::TextAlignment::Center);
    title->setText(words(kDefaultTitle));
    sucaiBar->addSubview(title);
    addSubview(sucaiBar);
    auto bottomImage = kit::Image::named("bottem_bar.png");
    const kit::Size b = bottomImage ? bottomImage->size() : kit::Size{640, 100};
    // The bottom bar is drawn at half its picture's size against the bottom edge; without the
    // picture the 640×100 fallback gives a 320×50 bar at H − 50.
    auto bottom = kit::View::make<kit::ImageView>(Rect(0, H - b.height / 2, b.width / 2, b.height / 2));
    bottom->setImage(bottomImage);
    addSubview(bottom);

    std::weak_ptr<down_load_base_view> weak = std::static_pointer_cast<down_load_base_view>(self());
    // Each tap calls the member through a weak pointer, so the buttons do not keep the panel alive
    // and a tap after it is gone does nothing.
    auto bind = [&](const std::shared_ptr<kit::Button>& b, void (down_load_base_view::*action)()) {
        b->addAction([weak, action] {
            if (auto p = weak.lock()) ((*p).*action)();
        }, kit::ControlEvent::TouchUpInside);
    };
    select_all_button = textButton(Rect(65, H - 42, 65, 30), "全选", "select_all_frame.png", nullptr);
    downloadButton = textButton(Rect(186, H - 42, 65, 30), "下载", "download_frame.png", "download_frame_over.png");
    xx_button = textButton(Rect(0, 0, 50, 44), nullptr, "come_back.png", "come_back_over.png");
    delete_button = textButton(Rect(186, H - 42, 65, 30), "删除", "download_frame.png", "download_frame_over.png");
    delete_button->setHidden(true);
    manage_frame_button = textButton(Rect(W - 90, 7, 80, 30), "管理已下载", "otherImage.png", "otherImage_over.png");
    bind(select_all_button, &down_load_base_view::selectAllItem);
    bind(downloadButton, &down_load_base_view::pressed_down_load);
    bind(xx_button, &down_load_base_view::pressed_delete);
    bind(delete_button, &down_load_base_view::delete_event);
    bind(manage_frame_button, &down_load_base_view::manage_event);
    for (const auto& b : {select_all_button, downloadButton, xx_button, delete_button, manage_frame_button}) addSubview(b);
}

// One hidden label per distinct offer key, each holding a hidden progress bar as its first
// subview; return_progress_view_by_key and finish find the bar as subviews().front(). Duplicate
// keys reuse the first label.
void down_load_base_view::buildLabels() {
    for (const auto& key : _down_load_array) {
        if (_down_load_label_dic.count(key)) continue;
        auto label = nameLabel(Rect(0, 0, 120, 30));
        label->setHidden(true);
        auto bar = kit::View::make<UIProgressBar>(Rect(0, 3, 120, 24));
        bar->setProgressColor(kit::Color::fromWords(219, 79, 71));
        bar->setHidden(true);
        label->addSubview(bar);
        _down_load_label_dic[key] = label;
    }
}

// Puts a waiting wheel in the first cell's place and starts the icon worker. The job holds a
// strong pointer, so the panel lives until the loop ends.
void down_load_base_view::buildDownloadGrid() {
    auto self = std::static_pointer_cast<down_load_base_view>(this->self());
    _down_load_scrollview = grid(design(Rect(20, 120, 570, gridHeight())), self);
    auto waiting = kit::View::make(design(Rect(35, 25, 120, 120)));
    auto wheel = kit::View::make<kit::ActivityIndicatorView>(Rect(20, 20, 20, 20), kit::ActivityIndicatorStyle::Gray);
    wheel->startAnimating();
    waiting->addSubview(wheel);
    _load_move_image_view = waiting;
    _down_load_scrollview->addSubview(waiting);
    addSubview(_down_load_scrollview);
    _download_over_flag = false;
    const bool started = kit::WorkerPool::shared().postLongJob([self] { self->down_load_by_array(); });
    // When the pool refuses the job, the flags read as a finished worker with its listing in, so
    // the check_ handlers are not held back.
    if (!started) {
        _download_over_flag = true;
        icons_->listed = true;
    }
}

// True only when the worker has ended, its listing has reached the main thread and no offer is
// still being decoded.
bool down_load_base_view::iconWorkerDone() const {
    return _download_over_flag.load() && icons_->listed && icons_->waiting.empty();
}

// Runs on the worker. For each offer it fetches the icon when missing, then the larger file, then
// posts the readable files with the offer index i (not a cell number). _is_over_flag is checked
// before each network step, and any break is passed on as stopped.
void down_load_base_view::down_load_by_array() {
    const std::string folder = dealImagePart::materialFolder();
    auto http = HttpOperator::create();
    bool stopped = false;
    for (size_t i = 0; i < _down_load_array.size(); ++i) {
        if (_is_over_flag) {
            stopped = true;
            break;
        }
        const std::string& key = _down_load_array[i];
        auto iconPath = kit::files::safeJoin(folder, key);
        // An offer whose key gives no path in the folder is skipped without a cell.
        if (!iconPath) continue;
        if (!kit::files::exists(*iconPath)) {
            const std::string url = _download_base_url + kit::url::escapeValue(key);
            kit::Log::info("pathName : " + url);
            const std::string body = http->notCheckNetStateDownLoad(url);
            // Only a picture is kept (its header tells): anything else is the same as no reply.
            if (!kit::isOutsidePicture(body)) continue;
            kit::files::makeDirectories(folder);
            kit::files::writeAtomic(*iconPath, body);
        }
        if (_is_over_flag) {
            stopped = true;
            break;
        }
        // The larger file lives beside the icon under the icon's name plus "120", fetched from the
        // big-icon entry with the same index as the offer when that entry has at least six
        // characters.
        const std::string bigPath = *iconPath + "120";
        if (!kit::files::exists(bigPath) && _down_load_120_array && i < _down_load_120_array->size()) {
            const std::string& entry = (*_down_load_120_array)[i];
            if (entry.size() >= 6) {
                const std::string body = http->notCheckNetStateDownLoad(_download_base_url + kit::url::escapeValue(entry));
                // A failed or non-picture reply for the larger file leaves the offer to its plain
                // icon instead of skipping it.
                if (kit::isOutsidePicture(body)) kit::files::writeAtomic(bigPath, body);
            }
        }
        if (_is_over_flag) {
            stopped = true;
            break;
        }
        // The larger file first; the icon when that one does not decode. The door decodes them.
        std::vector<IconFile> files;
        if (kit::files::exists(bigPath))
            if (auto f = iconFile(bigPath)) files.push_back(std::move(*f));
        if (auto f = iconFile(*iconPath)) files.push_back(std::move(*f));
        if (files.empty()) continue;
        auto self = std::static_pointer_cast<down_load_base_view>(this->self());
        kit::RunLoop::main().post([self, i, files = std::move(files)]() mutable { self->askIcon(i, std::move(files)); });
    }
    auto self = std::static_pointer_cast<down_load_base_view>(this->self());
    // Posted after every askIcon of this run, so on the main thread it follows the offers the loop
    // listed.
    kit::RunLoop::main().post([self, stopped] { self->iconsListed(stopped); });
    // Set after the posts, so the check_ handlers may act once the loop and its posts are done.
    _download_over_flag = true;
}

// Queues the offer behind the earlier ones and starts decoding its first file.
void down_load_base_view::askIcon(size_t offerIndex, std::vector<IconFile> files) {
    icons_->waiting.push_back({offerIndex, std::move(files), 0, false, nullptr});
    askIconFile(offerIndex);
}

// Decodes files[tried] at the size of slot 0's button, which every cell button shares. When every
// file has failed, the entry is answered with no picture so the queue behind it can move on.
void down_load_base_view::askIconFile(size_t offerIndex) {
    IconQueue::Entry* entry = icons_->find(offerIndex);
    if (!entry) return;
    if (entry->tried >= entry->files.size()) {
        entry->answered = true;
        placeReadyIcons();
        return;
    }
    const IconFile& file = entry->files[entry->tried];
    pictures_->ask(
        kit::PictureSource::fromBytes(file.bytes, file.path), iconWish(slot(0).button.size),
        [this, offerIndex](const kit::ImagePtr& picture) {
            // The entry is looked up again instead of being held by pointer, because the deque may
            // have been popped and shifted since the request went out.
            IconQueue::Entry* e = icons_->find(offerIndex);
            if (!e) return;
            if (!picture) {
                ++e->tried;  // the next file, if any
                askIconFile(offerIndex);
                return;
            }
            // A picture whose header was too small still ends the entry, with no picture and
            // without trying the remaining files.
            if (!e->files[e->tried].tooSmall) e->picture = picture;
            e->answered = true;
            placeReadyIcons();
        },
        iconSlot(offerIndex));
}

// Cells go in offer order, numbered by the pictures placed before them.
void down_load_base_view::placeReadyIcons() {
    // Drains the front while it is answered, so a slow decode for offer 2 holds back a ready offer
    // 3. Entries without a picture take no number: with offers 0, 1 and 2 and offer 1 failing,
    // cells 0 and 1 show offers 0 and 2.
    auto& q = *icons_;
    while (!q.waiting.empty() && q.waiting.front().answered) {
        IconQueue::Entry entry = std::move(q.waiting.front());
        q.waiting.pop_front();
        if (entry.picture) placeCell(q.placed++, entry.offer, entry.picture);
    }
    // Only after the full listing, with nothing left to decode and no early stop, does the wheel
    // hide, and an empty grid gets its text.
    if (!q.listed || !q.waiting.empty() || q.stopped) return;
    _load_move_image_view->setHidden(true);
    if (q.placed == 0) showEmptyText(*_down_load_scrollview, kNoneLeft);
}

// Records the end of the worker's listing; its offers were already queued by earlier posts, so
// this pass can finish the grid.
void down_load_base_view::iconsListed(bool stopped) {
    icons_->listed = true;
    icons_->stopped = stopped;
    placeReadyIcons();
}

void down_load_base_view::placeCell(int n, size_t offerIndex, const kit::ImagePtr& picture) {
    // n is the cell number and offerIndex the position in the offer list; _down_load_reflect
    // records the pair for taps and select-all.
    const std::string key = _down_load_array[offerIndex];
    const Slot s = slot(n);
    auto& label = _down_load_label_dic[key];
    if (!label) label = nameLabel(s.label);
    label->setFrame(s.label);
    label->setHidden(false);
    auto button = kit::Button::withType(kit::ButtonType::Custom, s.button);
    button->setTag(n);
    button->setImage(picture);
    _down_load_reflect[n] = offerIndex;
    // An offer already handed a progress bar (marked by return_progress_view_by_key) gets a cell
    // that does not respond to taps.
    if (!_mask_img_view_dic.count(key)) {
        std::weak_ptr<down_load_base_view> weak = std::static_pointer_cast<down_load_base_view>(self());
        button->addAction([weak, n] {
            if (auto p = weak.lock()) p->pressed_down_load_array(n);
        }, kit::ControlEvent::TouchUpInside);
    }
    auto check = kit::View::make<kit::ImageView>(s.check);
    check->setImage(kit::Image::named("beautyEffectOver.png"));
    check->setHidden(true);
    _download_effect_array[key] = check;
    auto frame = kit::View::make<kit::ImageView>(grown(s.button, 3));
    frame->setImage(kit::Image::named("beautyEffect.png"));
    const bool named = _download_name_array && offerIndex < _download_name_array->size();
    label->setText(named ? (*_download_name_array)[offerIndex] : "");
    // The add order sets the stacking: check mark lowest, then frame, button and label on top;
    // finish later brings the mark to the front as a cover.
    _down_load_scrollview->addSubview(check);
    _down_load_scrollview->addSubview(frame);
    _down_load_scrollview->addSubview(button);
    _down_load_scrollview->addSubview(label);
    _load_move_image_view->setFrame(slot(n + 1).button);
    // The content spans whole pages: with 9 cells a page, n = 9 gives ceil(10 / 9) = 2 pages, each
    // bounds width × 570 / 640 wide.
    const double pages = std::ceil(double(n + 1) / cellsPerPage());
    _down_load_scrollview->setContentSize({bounds().width() * 570.0 / 640.0 * pages, 0});
}

// The label is placed by its design rect, then moved vertically so its centre sits at 0.89 of half
// the grid's height.
void down_load_base_view::showEmptyText(kit::ScrollView& grid, const char* text) {
    auto label = kit::View::make<kit::Label>(design(Rect(0, 252, 640, 40)));
    label->setBackgroundColor(kit::Color::clear());
    label->setTextColor(kit::Color::lightGray());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(words(text));
    grid.addSubview(label);
    label->setCenter({label->center().x, 0.89 * grid.bounds().height() / 2});
}

// Builds the hidden kept-items grid. Cell i uses slot i directly, and its check mark is pushed at
// index i of _delete_effect_array, so marks line up with _manager_array for pressed_delete_array
// and select-all.
void down_load_base_view::buildManageGrid() {
    auto self = std::static_pointer_cast<down_load_base_view>(this->self());
    _manager_scrollview = grid(design(Rect(30, 120, 570, gridHeight())), self);
    _manager_scrollview->setHidden(true);
    std::weak_ptr<down_load_base_view> weak = self;
    for (size_t i = 0; i < _manager_array.size(); ++i) {
        const std::string& key = _manager_array[i];
        auto path = kit::files::safeJoin(dealImagePart::materialFolder(), key);
        const Slot s = slot(int(i));
        auto label = nameLabel(s.manageLabel);
        label->setText(_download_manager_array && i < _download_manager_array->size() ? (*_download_manager_array)[i] : "");
        auto button = kit::Button::withType(kit::ButtonType::Custom, s.button);
        button->setTag(int(i));
        // A kept file is decoded in the background; with no file the bundle picture named by the
        // key is shown at once.
        if (path && kit::files::exists(*path)) showDownloadedIcon(button, *path, key);
        else button->setImage(kit::Image::named(key));
        const int tag = int(i);
        button->addAction([weak, tag] {
            if (auto p = weak.lock()) p->pressed_delete_array(tag);
        }, kit::ControlEvent::TouchUpInside);
        auto check = kit::View::make<kit::ImageView>(s.check);
        check->setImage(kit::Image::named("beautyEffectOver.png"));
        check->setHidden(true);
        _delete_effect_array.push_back(check);
        auto frame = kit::View::make<kit::ImageView>(grown(s.button, 3));
        frame->setImage(kit::Image::named("beautyEffect.png"));
        _manager_scrollview->addSubview(check);
        _manager_scrollview->addSubview(frame);
        _manager_scrollview->addSubview(label);
        _manager_scrollview->addSubview(button);
        const double pages = std::ceil(double(i + 1) / cellsPerPage());
        _manager_scrollview->setContentSize({bounds().width() * 570.0 / 640.0 * pages, 0});
    }
    if (_manager_array.empty()) showEmptyText(*_manager_scrollview, kNoneDownloaded);
    addSubview(_manager_scrollview);
}

// Both links are weak, so a decode that ends after the button or wheel has gone changes nothing;
// the wheel ignores touches so taps reach the button.
void down_load_base_view::showDownloadedIcon(const std::shared_ptr<kit::Button>& button, const std::string& path,
                                             const std::string& key) {
    // A wheel stands in the cell until the door has decoded the file; taps go to the cell.
    const Rect b = button->bounds();
    auto wheel = kit::View::make<kit::ActivityIndicatorView>(Rect(b.width() / 2 - 10, b.height() / 2 - 10, 20, 20),
                                                             kit::ActivityIndicatorStyle::Gray);
    wheel->setUserInteractionEnabled(false);
    wheel->startAnimating();
    button->addSubview(wheel);
    std::weak_ptr<kit::Button> weakButton = button;
    std::weak_ptr<kit::ActivityIndicatorView> weakWheel = wheel;
    pictures_->ask(
        kit::PictureSource::fromFile(path), iconWish(b.size),
        [weakButton, weakWheel, key](const kit::ImagePtr& picture) {
            if (auto w = weakWheel.lock()) {
                w->stopAnimating();
                w->removeFromSuperview();
            }
            // A file that does not decode gives way to the bundle's picture of that name, if any.
            if (auto b = weakButton.lock()) b->setImage(picture ? picture : kit::Image::named(key));
        },
        "kept " + key);
}

// Keeps the title for search_had_download_event and shows it now only while the offer grid is
// visible, so the manage title stays in manage mode.
void down_load_base_view::setTitleText(const std::string& text) {
    titleText_ = text;
    if (!_down_load_scrollview->isHidden())
        if (auto* title = dynamic_cast<kit::Label*>(sucaiBar->viewWithTag(kTitleTag))) title->setText(words(text.c_str()));
}

bool down_load_base_view::inManageMode() const { return !_manager_scrollview->isHidden(); }

// The offer keys of the placed cells, one per entry of _down_load_reflect.
std::vector<std::string> down_load_base_view::placedKeys() const {
    std::vector<std::string> keys;
    for (const auto& [n, index] : _down_load_reflect) keys.push_back(_down_load_array[index]);
    return keys;
}

// Null when the key has no label.
std::shared_ptr<kit::Label> down_load_base_view::labelForKey(const std::string& key) const {
    auto it = _down_load_label_dic.find(key);
    return it == _down_load_label_dic.end() ? nullptr : it->second;
}

// Null when the key has no placed cell.
std::shared_ptr<kit::ImageView> down_load_base_view::checkMarkForKey(const std::string& key) const {
    auto it = _download_effect_array.find(key);
    return it == _download_effect_array.end() ? nullptr : it->second;
}

// Switches to the kept grid: delete takes the download button's place, and the page dots are
// rebuilt for the kept grid's content.
void down_load_base_view::manage_event() {
    manage_frame_button->setHidden(true);
    downloadButton->setHidden(true);
    delete_button->setHidden(false);
    _manager_scrollview->setHidden(false);
    _down_load_scrollview->setHidden(true);
    if (auto* title = dynamic_cast<kit::Label*>(sucaiBar->viewWithTag(kTitleTag))) title->setText(words(kManageTitle));
    updatePageControlWithScrollView(_manager_scrollview.get());
}

// Switches back to the offer grid; with no title set, the default title is used.
void down_load_base_view::search_had_download_event() {
    manage_frame_button->setHidden(false);
    downloadButton->setHidden(false);
    delete_button->setHidden(true);
    _manager_scrollview->setHidden(true);
    _down_load_scrollview->setHidden(false);
    if (auto* title = dynamic_cast<kit::Label*>(sucaiBar->viewWithTag(kTitleTag)))
        title->setText(words(titleText_.empty() ? kDefaultTitle : titleText_.c_str()));
    updatePageControlWithScrollView(_down_load_scrollview.get());
}

// Pages are content width over grid width, truncated: content 2.0 × width gives 2. One page or
// fewer hides any existing control; otherwise a new control replaces the old, higher up when the
// status bar is shown.
void down_load_base_view::updatePageControlWithScrollView(kit::ScrollView* g) {
    if (!g) return;
    const double width = g->bounds().width();
    const int pages = width > 0 ? int(g->contentSize().width / width) : 0;
    if (pages <= 1) {
        if (_pageControl) _pageControl->setHidden(true);
        return;
    }
    if (_pageControl) _pageControl->removeFromSuperview();
    const bool statusHidden = kit::Application::shared().isStatusBarHidden();
    _pageControl = kit::View::make<LXPageControl>(
        create_active_factory::autoresize_to_main_bound(Rect(0, statusHidden ? 2 * 405 : 2 * 385, 640, 36), 1, 0));
    _pageControl->setBackgroundColor(kit::Color::clear());
    _pageControl->setImagePageStateNormal(kit::Image::named("pageDotb.png"));
    _pageControl->setImagePageStateHightlighted(kit::Image::named("pageDot.png"));
    addSubview(_pageControl);
    _pageControl->setNumberOfPages(pages);
    // fabs keeps a negative offset from a bounce at the left edge from giving a negative page.
    _pageControl->setCurrentPage(int(std::fabs(g->contentOffset().x) / width));
    _pageControl->updateDots2();
}

void down_load_base_view::scrollViewDidEndDecelerating(kit::ScrollView* scrollView) {
    updatePageControlWithScrollView(scrollView);
}

// tag is the cell number; a tap on a cell selects its offer's key and shows the mark, and a second
// tap undoes both. An unknown cell number is ignored.
void down_load_base_view::pressed_down_load_array(int tag) {
    auto it = _down_load_reflect.find(tag);
    if (it == _down_load_reflect.end()) return;
    const std::string key = _down_load_array[it->second];
    auto check = checkMarkForKey(key);
    auto at = std::find(_want_down_load_array.begin(), _want_down_load_array.end(), key);
    if (at != _want_down_load_array.end()) {
        _want_down_load_array.erase(at);
        if (check) check->setHidden(true);
    } else {
        _want_down_load_array.push_back(key);
        if (check) check->setHidden(false);
    }
}

void down_load_base_view::pressed_delete_array(int tag) {
    // Tags outside the kept list are ignored; selected is true when the key was not chosen before
    // and is now.
    if (tag < 0 || size_t(tag) >= _manager_array.size()) return;
    const std::string key = _manager_array[size_t(tag)];
    auto at = std::find(_want_delete_array.begin(), _want_delete_array.end(), key);
    const bool selected = at == _want_delete_array.end();
    if (selected) _want_delete_array.push_back(key);
    else _want_delete_array.erase(at);
    if (size_t(tag) < _delete_effect_array.size()) _delete_effect_array[size_t(tag)]->setHidden(!selected);
}

// Adds and never removes. In the offer grid it walks cell numbers from 0 up to the first missing
// one, which reaches every placed cell because placeReadyIcons numbers cells without gaps.
void down_load_base_view::selectAllItem() {
    kit::Log::info("全选 ");
    if (inManageMode()) {
        for (size_t i = 0; i < _manager_array.size(); ++i) {
            addUnique(_want_delete_array, _manager_array[i]);
            if (i < _delete_effect_array.size()) _delete_effect_array[i]->setHidden(false);
        }
        return;
    }
    for (int n = 0;; ++n) {
        auto it = _down_load_reflect.find(n);
        if (it == _down_load_reflect.end()) break;
        const std::string& key = _down_load_array[it->second];
        addUnique(_want_down_load_array, key);
        if (auto check = checkMarkForKey(key)) check->setHidden(false);
    }
}

// Notifies the manager and then drops the link, so a second call does nothing.
void down_load_base_view::tellManagerLeaving() {
    if (auto d = delegate_.lock()) d->down_load_base_will_remove_from_superview();
    delegate_.reset();
}

void down_load_base_view::leaveScreen() { removeFromSuperview(); }

// Dismisses the progression alert when one is set.
void down_load_base_view::dismissOverlay() {
    if (_down_load_alter_view) dealImagePart::dismissProgressionAlter(_down_load_alter_view);
}

// Ignored until the icon worker has finished. keep holds the panel through leaveScreen; finish
// erases keys from _want_down_load_array, so down_load gets a copy rather than the live list.
void down_load_base_view::chect_state_change_down_load() {
    if (!_download_over_flag) return;
    auto keep = self();
    dismissOverlay();
    const std::vector<std::string> selection = _want_down_load_array;
    down_load(selection);
    leaveScreen();
}

// Same gate and order as above, with the delete selection.
void down_load_base_view::check_delete_event() {
    if (!_download_over_flag) return;
    auto keep = self();
    dismissOverlay();
    const std::vector<std::string> selection = _want_delete_array;
    delete_downloaded(selection);
    leaveScreen();
}

// Same gate; closes without handing anything over.
void down_load_base_view::chect_state_change_delete() {
    if (!_download_over_flag) return;
    auto keep = self();
    dismissOverlay();
    leaveScreen();
}

// Tells both the manager and the host, then clears both links.
void down_load_base_view::letGoOfDelegates() {
    if (auto d = delegate_.lock()) d->down_load_base_will_remove_from_superview();
    if (auto host = remove_delegate_.lock()) host->down_load_base_view_removeFromSuperView();
    delegate_.reset();
    remove_delegate_.reset();
}

// The manager gets the selection first, while the links are still set. With noStrip the panel
// stays to show progress and the worker goes on; otherwise the worker is told to stop and the host
// and manager are told before the panel leaves.
void down_load_base_view::pressed_down_load() {
    auto keep = self();
    _is_over_flag = !_did_pressed_show;
    const std::vector<std::string> selection = _want_down_load_array;
    down_load(selection);
    if (_did_pressed_show) return;
    if (auto host = remove_delegate_.lock()) host->down_load_base_view_removeFromSuperView();
    remove_delegate_.reset();
    tellManagerLeaving();
    leaveScreen();
}

// With nothing chosen, a delegate-less notice is shown; otherwise a confirmation answered through
// alertViewClickedButtonAtIndex.
void down_load_base_view::delete_event() {
    if (_want_delete_array.empty()) {
        kit::AlertView::create(words("提示"), words("没有选中要删除的"), {}, words("确定"))->show();
        return;
    }
    auto alert = kit::AlertView::create(words("提示"), words("是否要删除?"),
                                        std::static_pointer_cast<kit::AlertViewDelegate>(
                                            std::static_pointer_cast<down_load_base_view>(self())),
                                        words("是"), {words("否")});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void down_load_base_view::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    // Acts only on button index 0 of the tagged delete alert; other alerts and buttons are
    // ignored.
    if (!alert || alert->tag() != kDeleteAlertTag || index != 0) return;
    auto keep = self();
    // Stops the worker, hands over the selection, tells the manager, then drops the host link
    // without calling it and leaves.
    _is_over_flag = true;
    const std::vector<std::string> selection = _want_delete_array;
    delete_downloaded(selection);
    tellManagerLeaving();
    remove_delegate_.reset();
    leaveScreen();
}

// The back button: in manage mode it returns to the offer grid. Otherwise it acts once, since
// _did_xx turns later taps away, stops the worker, tells the manager and leaves.
void down_load_base_view::pressed_delete() {
    if (_did_xx) return;
    if (inManageMode()) {
        search_had_download_event();
        return;
    }
    auto keep = self();
    _is_over_flag = true;
    _did_xx = true;
    tellManagerLeaving();
    leaveScreen();
}

// Hands out the bar under the key's label and clears the offer's name from both the label and the
// name list. It also marks the key so a cell placed later for it takes no taps. Null when there is
// no label or bar.
std::shared_ptr<UIProgressBar> down_load_base_view::return_progress_view_by_key(const std::string& key) {
    auto label = labelForKey(key);
    if (!label || label->subviews().empty()) return nullptr;
    auto bar = std::dynamic_pointer_cast<UIProgressBar>(label->subviews().front());
    if (!bar) return nullptr;
    if (_download_name_array) {
        auto at = std::find(_down_load_array.begin(), _down_load_array.end(), key);
        if (at != _down_load_array.end() && size_t(at - _down_load_array.begin()) < _download_name_array->size())
            (*_download_name_array)[size_t(at - _down_load_array.begin())].clear();
    }
    label->setText("");
    _mask_img_view_dic[key] = "1";
    return bar;
}

// Main thread. Drops the key from the selection, shows the done or failed text (failed only when
// names were given) and hides the bar. The check mark becomes a half-transparent black cover that
// takes touches, in front of the cell.
void down_load_base_view::finish(const std::string& key, bool failed) {
    auto it = std::find(_want_down_load_array.begin(), _want_down_load_array.end(), key);
    if (it != _want_down_load_array.end()) _want_down_load_array.erase(it);
    auto label = labelForKey(key);
    if (label && (!failed || _download_name_array)) {
        label->setText(words(failed ? kFailed : kDone));
        if (!label->subviews().empty()) label->subviews().front()->setHidden(true);
    }
    if (auto cover = checkMarkForKey(key)) {
        cover->setHidden(false);
        cover->setImage(nullptr);
        cover->setBackgroundColor(kit::Color::rgba(0, 0, 0, 0.5));
        cover->setUserInteractionEnabled(true);
        _down_load_scrollview->bringSubviewToFront(cover.get());
    }
}

// Called by a downloader off the main thread; the strong pointer keeps the panel alive until
// finish runs on the main thread.
void down_load_base_view::down_load_change_state_end(const std::string& key) {
    auto self = std::static_pointer_cast<down_load_base_view>(this->self());
    down_load_on_main([self, key] { self->finish(key, false); });
}

void down_load_base_view::down_load_change_state_fail(const std::string& key) {
    auto self = std::static_pointer_cast<down_load_base_view>(this->self());
    down_load_on_main([self, key] { self->finish(key, true); });
}

// Passes the selection on only when the manager is a frame delegate; any other kind gets nothing.
void frame_down_load_view::down_load(const std::vector<std::string>& selection) {
    if (auto d = std::dynamic_pointer_cast<frame_down_load_delegate>(delegate())) d->down_load_frame(selection);
}

void frame_down_load_view::delete_downloaded(const std::vector<std::string>& selection) {
    if (auto d = std::dynamic_pointer_cast<frame_down_load_delegate>(delegate())) d->delete_down_load_frame(selection);
}

// Same for a decorate delegate.
void decorate_down_load_view::down_load(const std::vector<std::string>& selection) {
    if (auto d = std::dynamic_pointer_cast<decorate_down_load_delegate>(delegate())) d->down_load_decorate(selection);
}

void decorate_down_load_view::delete_downloaded(const std::vector<std::string>& selection) {
    if (auto d = std::dynamic_pointer_cast<decorate_down_load_delegate>(delegate())) d->delete_down_load_decorate(selection);
}

// Releases both links, posts the count change and leaves the screen, with keep holding the panel
// through its own removal.
void frame_down_load_view::pressed_goto_cover() {
    auto keep = self();
    letGoOfDelegates();
    kit::NotificationCenter::defaultCenter().post(kCountChanged);
    removeFromSuperview();
}

void decorate_down_load_view::pressed_goto_cover() {
    auto keep = self();
    letGoOfDelegates();
    kit::NotificationCenter::defaultCenter().post(kCountChanged);
    removeFromSuperview();
}

// Stops the icon worker and releases both links; the panel stays on screen.
void decorate_down_load_view::pressed_goto_photo() {
    stopIconWorker();
    letGoOfDelegates();
}
