/*
 * Builds the material strips' rows of thumbnail cells and keeps them in step with selection and
 * download state. A build orders the pack manager's keys by place, places built-in cells at once
 * and hands the rest to a worker, then to the picture door, and finishBuild appends them on the
 * main loop; the build_ counter turns any reply from an older build into a no-op. Every cell
 * stores its selection-mark rect in _effect_frame_dic, and place order links each key to its
 * neighbours. Download-state calls hop to the main thread and reach every cell, each cell acting
 * only for its own key, and a touched cell calls back into its strip to select or download.
 */
#include "Classes/beauty_view/scroll_view_base.h"

#include <algorithm>
#include <cstdio>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace {

// The flags whose items need no mask: downloaded, built-in and kept; listed, loading or any other
// flag counts as not ready.
bool isReadyFlag(const std::string& flag) {
    return flag == strip_flag::kDownloaded || flag == strip_flag::kBuiltIn || flag == strip_flag::kKept;
}

// A white, centred, clear-backed label, used for cell names, the download cell's title and the
// count badge.
std::shared_ptr<kit::Label> cellLabel(const kit::Rect& frame, const std::string& text, const kit::Font& font) {
    auto label = kit::View::make<kit::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(kit::Color::white());
    label->setBackgroundColor(kit::Color::clear());
    label->setTextAlignment(kit::TextAlignment::Center);
    return label;
}

// One key per place, in place order; the first key the map yields for a place wins.
std::vector<std::string> keysInPlaceOrder(const scroll_view_base::PlaceMap& pos) {
    // Places outside 0 to size+2 are dropped. Example: {"a":0,"b":2,"c":2,"d":9} has size 4, so
    // last is 6; "d" falls out, and since the map yields keys in sorted order and emplace keeps
    // the first, place 2 goes to "b", giving ["a","b"].
    const int last = static_cast<int>(pos.size()) + 2;
    std::map<int, std::string> byPlace;
    for (const auto& [k, place] : pos) {
        if (place >= 0 && place <= last) byPlace.emplace(place, k);
    }
    std::vector<std::string> keys;
    for (auto& [place, k] : byPlace) keys.push_back(std::move(k));
    return keys;
}

std::string textOf(const scroll_view_base::TextMap& m, const std::string& k) {
    auto f = m.find(k);
    return f == m.end() ? std::string() : f->second;
}

// Sixteen bytes hold any int's decimal text with its terminator, so the count is never cut.
std::string countText(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return text;
}

// Slot names of a build's picture asks, indexed by the cell's position in the record, so
// cancelBuildAsks can name them again without storing them.
std::string buildSlot(size_t i) { return "build " + std::to_string(i); }

}  // namespace

// --- scroll_unit

scroll_unit::scroll_unit(const kit::Rect& frame) : kit::ImageView(frame) {}

// Returns nullptr for an empty key or flag, and addCell then places nothing and leaves _pos
// unmoved. Key and flag are set before init_view_with_name because addMask reads the flag.
std::shared_ptr<scroll_unit> scroll_unit::create(const kit::Rect& frame, const std::string& name,
                                                 const std::string& key, const std::string& flag,
                                                 kit::ImagePtr thumb) {
    if (key.empty() || flag.empty()) return nullptr;
    auto cell = kit::View::make<scroll_unit>(frame);
    cell->_img_key = key;
    cell->_img_flag = flag;
    cell->init_view_with_name(name, thumb);
    return cell;
}

// Same refusal of an empty key or flag; the name is not shown on this kind of cell.
std::shared_ptr<scroll_unit> scroll_unit::createSpecial(const kit::Rect& frame, const std::string& name,
                                                        const std::string& key, const std::string& flag,
                                                        kit::ImagePtr thumb) {
    (void)name;
    if (key.empty() || flag.empty()) return nullptr;
    auto cell = kit::View::make<scroll_unit>(frame);
    cell->_img_key = key;
    cell->_img_flag = flag;
    cell->init_special_view_with_name(thumb);
    return cell;
}

// Layout is in fractions of the cell's bounds: the name label sits from three quarters of the
// height down, a fifth tall, with the rounded thumbnail above it; the mask goes on last so it
// covers the thumbnail.
void scroll_unit::init_view_with_name(const std::string& name, const kit::ImagePtr& thumb) {
    const double w = bounds().width(), h = bounds().height();
    setUserInteractionEnabled(true);
    label_ = cellLabel({0, 0.75 * h, w, h / 5}, name, kit::Font::named("TrebuchetMS-Bold", 10));
    addSubview(label_);
    thumb_ = kit::View::make<kit::ImageView>(kit::Rect{0.21428572 * w, 0.14285715 * h, 0.5714286 * w, 0.5714286 * h});
    thumb_->setImage(thumb);
    thumb_->layer().cornerRadius = 3;
    thumb_->layer().masksToBounds = true;
    thumb_->layer().borderWidth = 0;
    addSubview(thumb_);
    addMask(thumb_->frame());
}

// The background fills the cell and the thumbnail sits inset 2.5 points on each side over it, with
// the mask over the thumbnail added last.
void scroll_unit::init_special_view_with_name(const kit::ImagePtr& thumb) {
    const double w = bounds().width(), h = bounds().height();
    setUserInteractionEnabled(true);
    auto background = kit::View::make<kit::ImageView>(kit::Rect{0, 0, w, h});
    background->setImage(kit::Image::named(kSpecialBackground));
    addSubview(background);
    thumb_ = kit::View::make<kit::ImageView>(kit::Rect{2.5, 2.5, w - 5, h - 5});
    thumb_->setImage(thumb);
    addSubview(thumb_);
    addMask(thumb_->frame());
}

// Does nothing before an init has made the thumbnail view.
void scroll_unit::setThumbnail(const kit::ImagePtr& picture) {
    if (thumb_) thumb_->setImage(picture);
}

// A ready flag gets no mask at all, so the later state calls find _mask_img_view null and only
// change the flag. A listed item gets the listed mask; any other not-ready flag, such as loading,
// gets the wait mask.
void scroll_unit::addMask(const kit::Rect& over) {
    if (isReadyFlag(_img_flag)) return;
    _mask_img_view = kit::View::make<kit::ImageView>(over);
    _mask_img_view->setImage(kit::Image::named(_img_flag == strip_flag::kListed ? kListedMask : kWaitMask));
    addSubview(_mask_img_view);
}

// The flag becomes loading, which neither branch of touchesBegan handles, so further touches on
// the cell do nothing until success or failure changes it.
void scroll_unit::set_sub_view_down_loading(const std::string& key) {
    if (key != _img_key) return;
    if (_mask_img_view) {
        _mask_img_view->setImage(kit::Image::named(kLoadingMask));
        _mask_img_view->setUserInteractionEnabled(true);
    }
    _img_flag = strip_flag::kLoading;
}

// Hiding the mask and taking the downloaded flag makes the next touch select the item.
void scroll_unit::set_sub_view_remove_by_key(const std::string& key) {
    if (key != _img_key) return;
    if (_mask_img_view) _mask_img_view->setHidden(true);
    _img_flag = strip_flag::kDownloaded;
}

// Back to listed, so the next touch asks for the download again.
void scroll_unit::set_sub_view_fail_by_key(const std::string& key) {
    if (key != _img_key) return;
    if (_mask_img_view) {
        _mask_img_view->setImage(kit::Image::named(kListedMask));
        _mask_img_view->setUserInteractionEnabled(false);
    }
    _img_flag = strip_flag::kListed;
}

// Only darkens the mask (no picture, black at 0.7 alpha); the flag is left as it was, so the
// cell's touch behaviour does not change. Does nothing for a cell without a mask.
void scroll_unit::set_sub_view_normal_download_fail(const std::string& key) {
    if (key != _img_key || !_mask_img_view) return;
    _mask_img_view->setImage(nullptr);
    _mask_img_view->setBackgroundColor(kit::Color::black());
    _mask_img_view->setAlpha(0.7);
}

// A listed item goes to loading and asks its strip to download; a downloaded or built-in item is
// selected; a kept, loading or other flag does nothing. With no strip alive there is no action.
void scroll_unit::touchesBegan(const kit::Touches&, const kit::Event&) {
    auto strip = delegate_.lock();
    if (!strip) return;
    // The strip's answer may replace what holds this cell: stay alive until it returns.
    auto keep = shared_from_this();
    const std::string key = _img_key;
    if (_img_flag == strip_flag::kListed) {
        set_sub_view_down_loading(key);
        strip->down_load_by_key(key);
    } else if (_img_flag == strip_flag::kDownloaded || _img_flag == strip_flag::kBuiltIn) {
        strip->change_effect_by_key(key);
    }
}

// --- scroll_view_base: construction

scroll_view_base::scroll_view_base(const kit::Rect& frame)
    : kit::ScrollView(frame), pictures_(std::make_unique<kit::PictureAsks>()) {
    // A cell acts when a finger lands on it: a drag along the strip must not download or pick.
    setDelaysContentTouches(true);
}

// Defined here, where kit::PictureAsks is complete, since the header only declares it and the
// unique_ptr needs the full type to delete it.
scroll_view_base::~scroll_view_base() = default;

// No download cell: _pos starts at 0, so the source cell is first, and the current key is the
// source key until a touch or change call.
void scroll_view_base::initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                     const std::string& key) {
    _current_effect_key = return_source_str();
    _pos = 0;
    init_scroll_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
}

// add_upload places the download cell at 0 and moves _pos one pitch on, so the source cell follows
// it. _count is set after the build call, whose cells are placed with _init_over false and so
// never lower the count.
void scroll_view_base::initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                                     const std::string& key) {
    _current_effect_key = return_source_str();
    _pos = 0;
    add_upload(count);
    init_scroll_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
    _count = count;
    setCountText();
    // The check below reads the name of the first key in map order.
    if (name.empty()) return;
    // A pack whose items carry no names shows no "下载更多".
    if (name.begin()->second == "  ") {
        if (downloadMoreLabel_) downloadMoreLabel_->removeFromSuperview();
    } else if (_down_load_btn) {
        askButtonPicture(_down_load_btn, kMorePictureNamed);
    }
}

// Leaves _current_effect_key as it was; no source cell is made.
void scroll_view_base::init_no_source_frame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                                            const std::string& key) {
    _pos = 0;
    add_upload(count);
    init_scroll_no_source_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
    _count = count;
    setCountText();
}

// Starting one pitch left of zero puts the source cell at x -53.5; addCell hides any cell whose
// _pos is below -40, and its mark rect at x -40.5 is pushed to -200 by the build, so the source
// stays selectable by key but is never seen.
void scroll_view_base::initWithNoSourceFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                             const std::string& key) {
    _current_effect_key = return_source_str();
    _pos = -kPitch;
    init_scroll_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
}

// --- builds

kit::Rect scroll_view_base::selectionRect(const kit::Rect& cell) {
    // Insets the mark inside the cell: 13 from the left, 8 from the top, 26 off each side's
    // length. A 70-point cell at (2.5, 10) gives a mark at (15.5, 18) sized 44 by 44.
    return {cell.x() + 13, cell.y() + 8, cell.width() - 26, cell.height() - 26};
}

void scroll_view_base::init_scroll_view_by_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                               const std::string& key) {
    // Resetting _is_dealloc lets a rebuild after teardown place cells again; cancelling drops the
    // previous build's outstanding picture asks.
    BuildRecord record;
    _is_loading = false;
    _init_over = false;
    _is_dealloc = false;
    cancelBuildAsks();

    const std::string source = return_source_str();
    // The source cell is built-in and placed at once; with an empty source key create refuses it
    // and the mark falls back to an empty rect.
    addCell(return_source_name(), source, strip_flag::kBuiltIn, nullptr);
    auto it = _effect_frame_dic.find(source);
    kit::Rect mark = it == _effect_frame_dic.end() ? kit::Rect{} : it->second;
    // Keeps the mark of a hidden source cell off screen.
    if (mark.x() < -40) mark = {-200, mark.y(), mark.width(), mark.height()};
    placeMark(mark);
    _back_key = source;

    // One cell per place, in place order.
    for (const std::string& k : keysInPlaceOrder(pos)) {
        // A missing file closes the gap: no cell, no link.
        if (!dealImagePart::_is_file_exist(k)) continue;
        // Cells that need the worker (any non-built-in flag, and the collage self-picture even
        // when built-in) go into the record and are placed only after all built-in cells, so on
        // screen they follow the built-ins while the neighbour links still follow place order.
        const std::string f = textOf(flag, k);
        if (f != strip_flag::kBuiltIn || k == "puzzlebgimage_self.jpg") {
            record.names.push_back(textOf(name, k));
            record.keys.push_back(k);
            record.flags.push_back(f);
        } else {
            addCell(textOf(name, k), k, f, nullptr);
        }
        // Links chain from the source: for source S and keys a, b the left map gets {a:S, b:a} and
        // the right map {S:a, a:b}. A key whose file is missing never enters the chain.
        change_left_effect_dic[k] = _back_key;
        change_right_effect_dic[_back_key] = k;
        _back_key = k;
    }
    // The worker runs even with an empty record, because only the build's end sets _init_over and
    // scrolls to the mark.
    selectOrDefer(key, record);
    startWorker(std::move(record));
}

void scroll_view_base::init_scroll_no_source_view_by_pos(const PlaceMap& pos, const TextMap& name,
                                                         const TextMap& flag, const std::string& key) {
    // No source cell and no neighbour links; the mark starts as an empty rect until selectOrDefer
    // moves it.
    BuildRecord record;
    _is_loading = false;
    _init_over = false;
    cancelBuildAsks();
    placeMark(kit::Rect{});

    for (const std::string& k : keysInPlaceOrder(pos)) {
        if (!dealImagePart::_is_file_exist(k)) continue;
        // Cells beyond the visible width wait for the worker, whatever their flag.
        if (_pos > bounds().width()) {
            record.names.push_back(textOf(name, k));
            record.keys.push_back(k);
            record.flags.push_back(textOf(flag, k));
        } else {
            addCell(textOf(name, k), k, textOf(flag, k), nullptr);
        }
    }
    selectOrDefer(key, record);
    startWorker(std::move(record));
}

// The selection mark, a fresh one, behind the cells.
void scroll_view_base::placeMark(const kit::Rect& frame) {
    // The old mark is removed so a rebuild never leaves two; sending it to the back lets the cells
    // draw over it.
    if (_effect_bg) _effect_bg->removeFromSuperview();
    _effect_bg = kit::View::make<kit::ImageView>(frame);
    _effect_bg->setImage(kit::Image::named(kMarkPicture));
    addSubview(_effect_bg);
    sendSubviewToBack(_effect_bg.get());
}

// The mark moves to the key's cell when it is built already, else once the worker built it.
void scroll_view_base::selectOrDefer(const std::string& key, BuildRecord& record) {
    // An empty key leaves the mark where placeMark put it.
    if (key.empty()) return;
    auto sel = _effect_frame_dic.find(key);
    if (sel != _effect_frame_dic.end()) {
        _effect_bg->setFrame(sel->second);
    } else {
        record.key = key;
    }
}

void scroll_view_base::startWorker(BuildRecord record) {
    _is_loading = true;
    // Bumping build_ turns the reply of any earlier build still in flight into a no-op.
    const uint64_t build = ++build_;
    cancelBuildAsks();
    // A worker looks for the cells' pictures and reads the bundle's; the door reads the
    // downloaded ones. The cells are placed on the main loop once the last picture is in.
    auto strip = std::static_pointer_cast<scroll_view_base>(shared_from_this());
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        strip,
        [keys = record.keys] {
            std::vector<material_pictures::Found> found;
            found.reserve(keys.size());
            for (const auto& k : keys) found.push_back(material_pictures::bundleBeforeFiles(material_pictures::ofKey(k)));
            return found;
        },
        [build, record](scroll_view_base& s, std::vector<material_pictures::Found> found) {
            s.askBuildPictures(build, record, std::move(found));
        });
    // If the task cannot be posted the cells are still placed, with empty thumbnails, since
    // finishBuild turns off the per-cell picture asks.
    if (!posted) finishBuild(build, record, {});
}

void scroll_view_base::askBuildPictures(uint64_t build, const BuildRecord& record,
                                        std::vector<material_pictures::Found> found) {
    if (build != build_) return;  // rebuilt or torn down meanwhile
    // A slot per cell left to the build, so a rebuild or the strip's end drops what is left.
    struct Build {
        BuildRecord record;
        std::vector<kit::ImagePtr> thumbs;
        size_t left = 1;  // one more until every ask is out
    };
    auto state = std::make_shared<Build>();
    state->record = record;
    // n guards a worker result shorter than the record; thumbs is sized to all keys, so any slot
    // without an answer stays null.
    const size_t n = std::min(record.keys.size(), found.size());
    state->thumbs.resize(record.keys.size());
    std::weak_ptr<scroll_view_base> weak = std::static_pointer_cast<scroll_view_base>(shared_from_this());
    // Each answer counts left down; only the last one finishes the build, and only while the strip
    // still lives.
    auto answered = [weak, build, state] {
        if (--state->left > 0) return;
        if (auto s = weak.lock()) s->finishBuild(build, state->record, state->thumbs);
    };
    // Recorded so cancelBuildAsks, from a rebuild or teardown, can cancel slots 0 to n-1.
    buildAsks_ = n;
    for (size_t i = 0; i < n; ++i) {
        // A Found with an empty rest is used as its picture at once; one with a rest is handed to
        // the door.
        if (found[i].rest.empty()) {
            state->thumbs[i] = std::move(found[i].picture);
            continue;
        }
        // Each outstanding ask adds one to left. With three keys of which only the second needs
        // the door, left goes from 1 to 2, and whichever of that ask's answer and the closing call
        // comes second brings it to 0 and calls finishBuild.
        ++state->left;
        material_pictures::ask(
            *pictures_, std::move(found[i].rest),
            [state, i, answered](const kit::ImagePtr& picture) {
                state->thumbs[i] = picture;
                answered();
            },
            buildSlot(i));
    }
    // Drops the initial one; if no ask was out, this finishes the build right away.
    answered();
}

void scroll_view_base::cancelBuildAsks() {
    for (size_t i = 0; i < buildAsks_; ++i) pictures_->cancel(buildSlot(i));
    buildAsks_ = 0;
}

void scroll_view_base::finishBuild(uint64_t build, const BuildRecord& record, const std::vector<kit::ImagePtr>& thumbs) {
    if (build != build_) return;  // a rebuild replaced this build
    // Held alive because adding cells and posting the notification may lead observers to drop the
    // strip.
    auto keep = shared_from_this();
    if (_is_dealloc) {
        _is_loading = false;
        heldSuccess_.clear();
        return;
    }
    askThumbs_ = false;  // a picture the door did not give stays empty
    for (size_t i = 0; i < record.keys.size(); ++i) {
        addCell(record.names[i], record.keys[i], record.flags[i], i < thumbs.size() ? thumbs[i] : nullptr);
        // The deferred selection is applied the moment its cell is in.
        if (!record.key.empty() && record.key == record.keys[i]) {
            auto sel = _effect_frame_dic.find(record.key);
            if (sel != _effect_frame_dic.end() && _effect_bg) _effect_bg->setFrame(sel->second);
        }
        if (_is_dealloc) break;  // an observer let go of the strip meanwhile
    }
    askThumbs_ = true;
    // The notification goes out once per finished build, then contentOffset_scroll ends the build
    // by clearing _is_loading and setting _init_over.
    kit::NotificationCenter::defaultCenter().post(kRefreshNotification);
    contentOffset_scroll();
    // Download-success passes that came during the build reach every cell now.
    auto held = std::move(heldSuccess_);
    heldSuccess_.clear();
    // These passes run with _is_loading now false, so they reach the cells instead of being held
    // again.
    for (const auto& key : held) down_load_success(key);
}

void scroll_view_base::addCell(const std::string& name, const std::string& key, const std::string& flag,
                               kit::ImagePtr thumb) {
    const double h = bounds().height();
    // The cell is square; its x is _pos plus 2.5 and its top a sixth of the strip's height down,
    // plus one.
    const double side = 0.70080864 * h;
    auto cell = scroll_unit::create({_pos + 2.5, h / 6 + 1, side, side}, name, key, flag, std::move(thumb));
    if (!cell) return;
    cell->setDelegate(std::static_pointer_cast<scroll_view_base>(shared_from_this()));
    // A cell without a picture asks the door for it, except while finishBuild places the build's
    // own cells.
    if (!thumb && askThumbs_) fillThumbnail(cell);
    // A key placed twice keeps the rect of its latest cell.
    _effect_frame_dic[key] = selectionRect(cell->frame());
    if (_pos < -40) cell->setHidden(true);
    increment_pos();
    // Content width runs 20 past the next free position; the height stays 0.
    setContentSize({_pos + 20, 0});
    addSubview(cell);
    // A cell added after the build has ended, as scroll_add_view_by_name does, lowers the badge
    // count by one: 5 becomes 4.
    if (_init_over) {
        --_count;
        setCountText();
    }
}

void scroll_view_base::fillThumbnail(const std::shared_ptr<scroll_unit>& cell) {
    // Held weakly so an answer for a cell already removed is dropped.
    std::weak_ptr<scroll_unit> weak = cell;
    // One slot per cell: a cell made again at the same address asks anew.
    const std::string slot = "cell " + std::to_string(reinterpret_cast<uintptr_t>(cell.get()));
    material_pictures::ask(
        *pictures_, material_pictures::ofKey(cell->key()),
        [weak](const kit::ImagePtr& picture) {
            if (auto c = weak.lock()) c->setThumbnail(picture);
        },
        slot);
}

void scroll_view_base::askButtonPicture(const std::shared_ptr<kit::Button>& button, const std::string& key) {
    // The slot is named by key, so each key's button picture is asked under one name.
    std::weak_ptr<kit::Button> weak = button;
    material_pictures::ask(
        *pictures_, material_pictures::ofKey(key),
        [weak](const kit::ImagePtr& picture) {
            if (auto b = weak.lock()) b->setImage(picture);
        },
        "button " + key);
}

void scroll_view_base::scroll_add_view_by_name(const std::string& name, const std::string& key,
                                               const std::string& flag) {
    // From a download worker: re-run on the main thread, and dropped if the strip is gone by then.
    if (!kit::RunLoop::isMainThread()) {
        auto self = std::static_pointer_cast<scroll_view_base>(shared_from_this());
        kit::performOnMainThread(kit::weakly(self, [name, key, flag](scroll_view_base& s) {
            s.scroll_add_view_by_name(name, key, flag);
        }));
        return;
    }
    if (_is_dealloc) return;
    addCell(name, key, flag, nullptr);
}

void scroll_view_base::increment_pos() {
    // The download cell and item cells each advance one pitch, 56 points by default, and each
    // counts as a unit.
    _pos += inteval;
    ++_unit_count;
}

void scroll_view_base::contentOffset_scroll() {
    // Scrolls only when the mark lies more than three pitches (168 points at the default) in. With
    // the mark at x 400, a strip ending at _pos 600 passes 568, so the offset becomes 400 - 112 =
    // 288; one ending at 500 gets 400 - 280 = 120; a _pos of exactly 568 scrolls nowhere.
    const double s = _effect_bg ? _effect_bg->frame().x() : 0;
    const double b = inteval;
    if (s - 3 * b > 0) {
        if (_pos < s + 3 * b && s - 5 * b > 0) {
            setContentOffset({s - 5 * b, 0}, true);
        } else if (_pos > s + 3 * b) {
            setContentOffset({s - 2 * b, 0}, true);
        }
    }
    // Setting _init_over here is what lets later appends and minus_down_load_count_label lower the
    // count.
    _is_loading = false;
    _init_over = true;
}

void scroll_view_base::add_upload(int count) {
    const double w = bounds().width(), h = bounds().height();
    // The button sits at x 10 whatever _pos is; the increment at the end reserves its pitch, so
    // the next cell starts at 56 when _pos was 0.
    _down_load_btn = kit::View::make<kit::Button>(kit::Rect{10, h / 6 + 11, 0.40431267 * h, 0.40431267 * h});
    askButtonPicture(_down_load_btn, kMorePicture);
    std::weak_ptr<scroll_view_base> weak = std::static_pointer_cast<scroll_view_base>(shared_from_this());
    std::weak_ptr<kit::Button> sender = _down_load_btn;
    _down_load_btn->addAction(
        [weak, sender] {
            auto self = weak.lock();
            auto button = sender.lock();
            if (self) self->down_load(button.get());
        },
        kit::ControlEvent::TouchUpInside);
    downloadMoreLabel_ = cellLabel({-20, 69, h, h / 7 + 2}, kMoreTitle, kit::Font::named("TrebuchetMS-Bold", 10));
    // The badge rides on the button and the count label on the badge, so removing the button takes
    // both with it.
    badge_ = kit::View::make<kit::ImageView>(kit::Rect{0.075 * w, -10, 36, 23});
    badge_->setImage(kit::Image::named(kBadgePicture));
    _down_load_count_label = cellLabel({0, -0.0125 * h, 36, 23}, countText(count), kit::Font::systemFont(13));
    badge_->addSubview(_down_load_count_label);
    _down_load_btn->addSubview(badge_);
    addSubview(_down_load_btn);
    addSubview(downloadMoreLabel_);
    increment_pos();
}

void scroll_view_base::setCountText() {
    if (_down_load_count_label) _down_load_count_label->setText(countText(_count));
}

void scroll_view_base::clear_ub_view() {
    pictures_->cancelAll();  // the cells go
    buildAsks_ = 0;
    // The subview list is copied first because each removal changes it. The pointers are then
    // reset so later calls find null instead of detached views.
    for (auto subs = subviews(); const auto& v : subs) v->removeFromSuperview();
    _effect_bg.reset();
    _down_load_btn.reset();
    downloadMoreLabel_.reset();
    badge_.reset();
    _down_load_count_label.reset();
}

// --- rebuilds

void scroll_view_base::clear_and_reinit_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                                            const std::string& key) {
    // Order matters: _pos goes to 0 and the maps are emptied before any new cell, so no old rect
    // or neighbour link survives, and add_upload comes after clear_ub_view so the new download
    // cell is the only one.
    _pos = 0;
    set_effect_key(return_source_str());
    _effect_frame_dic.clear();
    change_left_effect_dic.clear();
    change_right_effect_dic.clear();
    clear_ub_view();
    _unit_count = 0;
    add_upload(count);
    // An empty source key, as the base class returns, picks the no-source build.
    if (!return_source_str().empty()) {
        init_scroll_view_by_pos(pos, name, flag, key);
    } else {
        init_scroll_no_source_view_by_pos(pos, name, flag, key);
    }
    setContentOffset({0, 0});
    // Written after the build, which places its cells with _init_over false, so the rebuild's own
    // cells never lower the new count.
    _count = count;
    setCountText();
}

void scroll_view_base::clear_and_reinit_pos(const PlaceMap& pos, const TextMap& name, const TextMap& flag,
                                            const std::string& key) {
    // Same reset without a download cell, and always the source build; with an empty source key
    // there is no source cell.
    _pos = 0;
    set_effect_key(return_source_str());
    _effect_frame_dic.clear();
    change_left_effect_dic.clear();
    change_right_effect_dic.clear();
    clear_ub_view();
    _unit_count = 0;
    init_scroll_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
}

// --- selection

void scroll_view_base::change_effect_by_key(const std::string& key) {
    if (key.empty()) return;
    // Kept alive because the delegate's answer to the change may release the strip.
    auto keep = shared_from_this();
    auto it = _effect_frame_dic.find(key);
    // An unknown key moves the mark to an empty rect, yet still becomes the current key and is
    // reported.
    if (_effect_bg) _effect_bg->setFrame(it == _effect_frame_dic.end() ? kit::Rect{} : it->second);
    _current_effect_key = key;
    effect_had_change();
}

// Moves the mark only: the current key stays and no delegate is told.
void scroll_view_base::change_effect_bg_by_key(const std::string& key) {
    if (!_effect_bg) return;
    auto it = _effect_frame_dic.find(key);
    _effect_bg->setFrame(it == _effect_frame_dic.end() ? kit::Rect{} : it->second);
    sendSubviewToBack(_effect_bg.get());
}

// The same object gets the scroll-view callbacks and, through stripDelegate_, the change call.
void scroll_view_base::setStripDelegate(std::weak_ptr<scroll_base_view_change_delegate> d) {
    stripDelegate_ = d;
    setDelegate(std::move(d));
}

// --- cells, badge, download states

void scroll_view_base::minus_down_load_count_label() {
    if (!kit::RunLoop::isMainThread()) {
        auto self = std::static_pointer_cast<scroll_view_base>(shared_from_this());
        kit::performOnMainThread(kit::weakly(self, [](scroll_view_base& s) { s.minus_down_load_count_label(); }));
        return;
    }
    // Before the build has ended the count is left alone; the init that started the build sets it
    // afterwards.
    if (!_init_over) return;
    --_count;
    setCountText();
}

void scroll_view_base::down_load_by_key(const std::string& key) { down_load_img_by_key(key); }

// Only direct subviews of cell type; the download button, its label and the mark are skipped.
std::vector<std::shared_ptr<scroll_unit>> scroll_view_base::cells() const {
    std::vector<std::shared_ptr<scroll_unit>> out;
    for (const auto& v : subviews()) {
        if (auto cell = std::dynamic_pointer_cast<scroll_unit>(v)) out.push_back(cell);
    }
    return out;
}

// The first cell in subview order with the key, or nullptr.
std::shared_ptr<scroll_unit> scroll_view_base::cellForKey(const std::string& key) const {
    for (const auto& cell : cells()) {
        if (cell->key() == key) return cell;
    }
    return nullptr;
}

bool scroll_view_base::onMain(void (scroll_view_base::*fn)(const std::string&), const std::string& key) {
    // Returns false on the main thread so the caller goes on; true means the call is queued and
    // the caller must return.
    if (kit::RunLoop::isMainThread()) return false;
    auto self = std::static_pointer_cast<scroll_view_base>(shared_from_this());
    kit::performOnMainThread(kit::weakly(self, [fn, key](scroll_view_base& s) { (s.*fn)(key); }));
    return true;
}

void scroll_view_base::downloading_by_key(const std::string& key) {
    if (onMain(&scroll_view_base::downloading_by_key, key)) return;
    // The download button stays disabled until a success, fail or normal-fail call enables it
    // again.
    if (_down_load_btn) _down_load_btn->setEnabled(false);
    for (const auto& cell : cells()) cell->set_sub_view_down_loading(key);
}

void scroll_view_base::down_load_success(const std::string& key) {
    if (onMain(&scroll_view_base::down_load_success, key)) return;
    // The button is enabled again even when the cells are left untouched below.
    if (_down_load_btn) _down_load_btn->setEnabled(true);
    if (_is_dealloc) return;
    if (_is_loading) {
        heldSuccess_.push_back(key);  // the build's last cells are not in yet
        return;
    }
    for (const auto& cell : cells()) cell->set_sub_view_remove_by_key(key);
}

void scroll_view_base::down_load_fail(const std::string& key) {
    if (onMain(&scroll_view_base::down_load_fail, key)) return;
    if (_down_load_btn) _down_load_btn->setEnabled(true);
    for (const auto& cell : cells()) cell->set_sub_view_fail_by_key(key);
}

void scroll_view_base::down_load_normal_fail(const std::string& key) {
    if (onMain(&scroll_view_base::down_load_normal_fail, key)) return;
    if (_down_load_btn) _down_load_btn->setEnabled(true);
    for (const auto& cell : cells()) cell->set_sub_view_normal_download_fail(key);
}

void scroll_view_base::teardown() {
    _is_dealloc = true;
    // The build's pictures still on their way are dropped, and with them the build.
    cancelBuildAsks();
    // The bump makes the running build's askBuildPictures and finishBuild return at once; both
    // delegates are cleared so no later change reaches the owner.
    ++build_;
    _is_loading = false;
    heldSuccess_.clear();
    stripDelegate_.reset();
    setDelegate({});
}

// --- the three kinds

std::shared_ptr<color_scroll_view> color_scroll_view::create(const kit::Rect& frame, const PlaceMap& pos,
                                                             const TextMap& name, const TextMap& flag,
                                                             const std::string& key) {
    // Uses the initWithFrame without a download cell, so the source cell comes first.
    auto strip = kit::View::make<color_scroll_view>(frame);
    strip->initWithFrame(pos, name, flag, key);
    return strip;
}

void color_scroll_view::effect_had_change() {
    // Only a delegate that has the colour interface is told.
    auto d = std::dynamic_pointer_cast<color_scroll_view_effect>(stripDelegate());
    if (d) d->color_scroll_view_effect_change(_current_effect_key);
}

void color_scroll_view::color_change_left() {
    if (!std::dynamic_pointer_cast<color_scroll_view_effect>(stripDelegate())) return;
    // Neighbour by place order; at either end there is no entry and nothing happens. Otherwise
    // change_effect_by_key moves the mark and tells the delegate: with current key a and left map
    // {a:S}, S is selected.
    auto it = change_left_effect_dic.find(_current_effect_key);
    if (it != change_left_effect_dic.end()) change_effect_by_key(it->second);
}

void color_scroll_view::color_change_right() {
    if (!std::dynamic_pointer_cast<color_scroll_view_effect>(stripDelegate())) return;
    auto it = change_right_effect_dic.find(_current_effect_key);
    if (it != change_right_effect_dic.end()) change_effect_by_key(it->second);
}

void frame_scroll_view::effect_had_change() {
    auto d = std::dynamic_pointer_cast<frame_scroll_view_effect>(stripDelegate());
    if (d) d->frame_scroll_view_effect_change(_current_effect_key);
}

// With no show delegate alive the touch does nothing.
void frame_scroll_view::down_load(kit::Button*) {
    if (auto d = show_delegate()) d->show_frame_down_load();
}

// Forwarded to the show delegate; with none alive, no download is asked for.
void frame_scroll_view::down_load_img_by_key(const std::string& key) {
    if (auto d = show_delegate()) d->download_frame_img_with_key(key);
}

void decorate_scroll_view::effect_had_change() {
    auto d = std::dynamic_pointer_cast<decorate_scroll_view_effect>(stripDelegate());
    if (d) d->decorate_scroll_view_effect_change(_current_effect_key);
}

// With no show delegate alive the touch does nothing.
void decorate_scroll_view::down_load(kit::Button*) {
    if (auto d = show_delegate()) d->show_decorate_down_load();
}

// Forwarded to the show delegate; with none alive, no download is asked for.
void decorate_scroll_view::down_load_img_by_key(const std::string& key) {
    if (auto d = show_delegate()) d->download_decorate_img_with_key(key);
}
