/*
 * Builds the two collages that a PuzzleControllerView hosts and renders the free one to a picture.
 * The free collage puts one bordered, gesture-driven piece per photo on a white canvas, places
 * them by one of three fixed templates for the photo count, and adds a bottom bar whose background
 * strip appears once a worker has read the material catalogue. Picking from that strip changes the
 * canvas picture, either from the app bundle or from an earlier download, or asks the opening
 * screen for a photo of the user's own. The splice collage stacks the photos in a scrolling column
 * of equal width. imageViewArr_ is replaced by each build, and the pinch value lastPinch is shared
 * by every piece of every instance.
 */
#include "Classes/CameraNew/PuzzleControllerView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/OutsidePictures.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Snapshot.h"

namespace {

// Name of the pending background ask in pictures_: a bundled or "none" choice cancels it by this
// name so a late download cannot overwrite the newer choice.
constexpr const char* kBackgroundSlot = "background";

// One piece of a template: centre, angle (radians), width (points).
struct Slot {
    // x and y are the piece's centre in canvas points.
    double x, y, angle;
    int width;
};
using Template = std::vector<Slot>;

// Templates 0..2 for 2..8 photos.
const std::array<std::array<Template, 3>, 7>& templateTable() {
    // Indexed [photo count - 2][template]; each template holds one slot per photo, so the
    // two-photo row has two slots per template and the eight-photo row has eight.
    static const std::array<std::array<Template, 3>, 7> table = {{
        {{{{120, 80, 0.1, 100}, {120, 230, -0.1, 120}},
          {{150, 80, -0.1, 120}, {100, 230, 0.1, 100}},
          {{80, 160, 0.1, 200}, {150, 80, 0.1, 80}}}},
        {{{{120, 80, 0, 150}, {80, 240, -0.1, 120}, {180, 240, 0.1, 80}},
          {{180, 80, -0.1, 120}, {100, 230, 0.1, 100}, {80, 120, 0.2, 70}},
          {{80, 180, 0.1, 150}, {180, 120, 0, 80}, {110, 80, 0.1, 120}}}},
        {{{{70, 90, 0.1, 100}, {70, 230, 0.1, 100}, {180, 90, -0.1, 100}, {180, 230, -0.1, 100}},
          {{120, 80, 0, 90}, {80, 160, 0, 120}, {180, 160, 0, 80}, {120, 250, 0, 110}},
          {{120, 100, 0, 150}, {40, 270, -0.2, 70}, {120, 270, 0.2, 70}, {200, 270, 0.1, 70}}}},
        {{{{180, 160, 0.1, 150}, {70, 70, -0.1, 70}, {120, 80, -0.1, 70}, {70, 250, 0.1, 90}, {180, 250, 0.2, 90}},
          {{70, 100, 0.1, 100}, {70, 200, -0.1, 100}, {180, 80, 0.1, 80}, {180, 160, 0.1, 80}, {180, 240, -0.2, 80}},
          {{70, 80, 0.1, 80}, {70, 160, -0.2, 80}, {70, 240, 0, 80}, {180, 100, 0.1, 100}, {180, 220, 0.1, 100}}}},
        {{{{120, 180, 0.1, 150}, {70, 70, -0.1, 70}, {180, 70, -0.1, 70}, {70, 250, 0.1, 80}, {120, 250, 0.2, 80},
           {180, 250, 0.1, 80}},
          {{70, 100, 0.1, 120}, {70, 200, -0.1, 120}, {180, 70, 0.1, 70}, {180, 140, 0.1, 70}, {180, 210, -0.2, 70},
           {180, 280, -0.2, 70}},
          {{50, 50, 0, 70}, {50, 120, 0, 70}, {50, 190, 0, 70}, {50, 260, 0, 70}, {160, 100, 0, 120},
           {160, 220, 0, 120}}}},
        {{{{120, 180, 0.1, 150}, {60, 70, -0.1, 70}, {120, 70, -0.1, 70}, {180, 70, 0.1, 70}, {60, 250, 0.2, 80},
           {120, 250, 0.1, 80}, {180, 250, -0.1, 80}},
          {{60, 80, 0.1, 100}, {170, 80, -0.1, 100}, {40, 160, 0.1, 50}, {100, 160, 0, 50}, {180, 160, -0.2, 60},
           {70, 250, -0.2, 100}, {180, 250, -0.2, 100}},
          {{50, 50, 0.1, 70}, {50, 120, -0.1, 70}, {50, 190, 0.2, 70}, {50, 260, 0.1, 70}, {160, 80, -0.1, 100},
           {160, 160, 0.2, 100}, {160, 240, 0.3, 100}}}},
        {{{{80, 80, 0, 110}, {60, 180, 0, 60}, {120, 180, 0, 70}, {170, 180, 0, 50}, {180, 60, 0, 70},
           {180, 100, 0, 70}, {180, 250, 0, 80}, {120, 250, 0, 65}},
          {{60, 50, 0.1, 80}, {60, 120, -0.1, 80}, {60, 180, 0.1, 80}, {60, 230, 0, 80}, {180, 50, -0.2, 80},
           {180, 120, -0.2, 80}, {180, 180, -0.2, 80}, {180, 230, 0.1, 80}},
          {{120, 160, 0.1, 160}, {50, 50, -0.1, 70}, {120, 50, 0.2, 70}, {190, 50, 0.1, 70}, {50, 250, -0.1, 70},
           {80, 250, 0.2, 70}, {140, 250, 0.3, 70}, {180, 250, 0.1, 70}}}},
    }};
    return table;
}

std::string formatted(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// One pinch baseline for the whole program: every piece's pinch factor is measured against it, and
// it returns to 1 only when a pinch ends.
double lastPinch = 1;  // main thread only

std::string materialUrl(const char* path) {
    // The settings origin for the material scheme and host, followed by the given path.
    return kit::Settings::shared().origin(kit::Settings::kMaterialScheme, kit::Settings::kMaterialHost) + path;
}

// The piece's height for its width, keeping the photo's shape.
double pieceHeight(double width, const kit::ImagePtr& photo) {
    const kit::Size s = photo ? photo->size() : kit::Size();
    // For example, width 100 and a 400 x 300 photo give 75; a null photo or one of zero width
    // gives a square piece.
    return s.width > 0 ? width * s.height / s.width : width;
}

}  // namespace

// Construction goes through this factory because the download host needs a weak pointer to the
// view, and that only exists once a shared_ptr owns it; a view built any other way keeps
// downloadHost_ null and its download forwards do nothing.
std::shared_ptr<PuzzleControllerView> PuzzleControllerView::create() {
    auto view = std::shared_ptr<PuzzleControllerView>(new PuzzleControllerView());
    DownloadHost::Options options;
    // The pack's panel goes on the key window; the view neither keeps it nor hears it leave.
    options.recordsPanel = false;
    view->downloadHost_ = DownloadHost::create(std::weak_ptr<PuzzleControllerView>(view), std::move(options));
    return view;
}

PuzzleControllerView::PuzzleControllerView()
    : imageViewArr_(std::make_shared<Mosaic::TileArray>()), pictures_(std::make_unique<kit::PictureAsks>()) {}

// Drops the strip so a build still in progress stops adding cells to a view that is going away.
PuzzleControllerView::~PuzzleControllerView() { dropStrip(); }

// A strip let go adds no more cells, even while its build still runs.
void PuzzleControllerView::dropStrip() {
    if (!strip_) return;
    // Teardown runs before the strip leaves its superview.
    if (auto strip = std::dynamic_pointer_cast<scroll_view_base>(strip_)) strip->teardown();
    strip_->removeFromSuperview();
    strip_.reset();
}

// Returns three parallel lists per template: centres, angles as "%f" text and widths as integer
// text. Counts below 2 or above 8 give empty lists, which callers take as "no layout".
PuzzleControllerView::FreeTemplates PuzzleControllerView::freePuzzleRect(size_t photos) {
    FreeTemplates out;
    if (photos < 2 || photos > 8) return out;
    for (const Template& t : templateTable()[photos - 2]) {
        std::vector<kit::Point> centres;
        std::vector<std::string> angles, widths;
        for (const Slot& s : t) {
            centres.push_back({s.x, s.y});
            angles.push_back(formatted("%f", s.angle));
            widths.push_back(std::to_string(s.width));
        }
        out.centres.push_back(std::move(centres));
        out.angles.push_back(std::move(angles));
        out.widths.push_back(std::move(widths));
    }
    return out;
}

// --- free collage

void PuzzleControllerView::puzzleOfFree(const std::vector<kit::ImagePtr>& photos, const kit::ViewPtr& bgView,
                                        const std::shared_ptr<kit::ViewController>& sender) {
    // With no background view nothing is built and screen_ keeps its earlier value.
    if (!bgView) return;
    // Only a weak link to the opener: if the sender is no PuzzleBackgroundPicker this is empty,
    // and the "self" strip key then falls through to the other key checks.
    screen_ = std::dynamic_pointer_cast<PuzzleBackgroundPicker>(sender);
    templateIndex_ = 0;
    photos_ = photos;
    const bool tall = kit::Screen::mainScreen().isFourInch();
    // The canvas sits 40 points in from the left and lower on a four-inch screen (54 against 10).
    puzzle_ = kit::View::make<kit::ImageView>(kit::Rect(40, tall ? 54 : 10, kCanvasWidth, kCanvasHeight));
    puzzle_->setBackgroundColor(kit::Color::white());
    puzzle_->setUserInteractionEnabled(true);
    puzzle_->setMultipleTouchEnabled(true);
    puzzle_->setClipsToBounds(true);
    // A fresh array for each build, so a later render covers only this build's pieces.
    imageViewArr_ = std::make_shared<Mosaic::TileArray>();

    const FreeTemplates templates = freePuzzleRect(photos.size());
    // With no template the canvas stays empty, but the bar, the strip and the arrows are still
    // built.
    if (templates.centres.empty()) {
        kit::Log::warning("collage: a free collage needs 2 to 8 photos, not " + std::to_string(photos.size()));
    } else {
        for (size_t i = 0; i < photos.size(); ++i) {
            auto piece = kit::View::make<kit::ImageView>(photos[i]);
            piece->layer().borderColor = kit::Color::white();
            piece->layer().borderWidth = 2;
            piece->layer().cornerRadius = 3;
            piece->layer().masksToBounds = true;
            piece->setUserInteractionEnabled(true);
            piece->setMultipleTouchEnabled(true);
            puzzle_->addSubview(piece);
            attachRecognizers(piece);
            imageViewArr_->push_back(piece);
        }
        applyTemplate(0);
    }

    const double h = bgView->bounds().height();
    // The bar is 55 points high at the bottom of the background view; the darker band fills its
    // lower 30 points.
    bottomBar_ = kit::View::make<kit::ImageView>(kit::Rect(0, h - 55, 320, 55));
    bottomBar_->setUserInteractionEnabled(true);
    bottomBar_->setBackgroundColor(bgView->backgroundColor());
    auto band = kit::View::make<kit::View>(kit::Rect(0, 25, 320, 30));
    band->setBackgroundColor(kit::Color::fromWords(131, 6, 7, 0.9));
    bottomBar_->addSubview(band);
    bgView->addSubview(bottomBar_);

    // Starts the catalogue read before the arrows and canvas are added; the strip attaches to the
    // bar whenever the worker finishes.
    fetchCatalogue();

    const double arrowY = tall ? 167 : 123;
    // The buttons hold only weak references, so they do not keep this view alive after the screen
    // replaces it.
    auto weak = weakAs<PuzzleControllerView>();
    // Captures by reference are safe only because the lambda runs within this function.
    auto arrow = [&](double x, const char* image, const char* pressed, void (PuzzleControllerView::*step)()) {
        auto b = kit::View::make<kit::Button>(kit::Rect(x, arrowY, 30, 100));
        b->setImage(kit::Image::named(image));
        b->setImage(kit::Image::named(pressed), kit::ControlStates::Highlighted);
        // The 30-point top and bottom insets show the arrow in the middle 40 points of a
        // 100-point-high touch area.
        b->setImageEdgeInsets({30, 0, 30, 0});
        b->setAccessibilityLabel(image);
        b->addAction([weak, step] {
            if (auto self = weak.lock()) ((*self).*step)();
        }, kit::ControlEvent::TouchUpInside);
        bgView->addSubview(b);
    };
    arrow(5, "puzzle_free_left.png", "puzzle_free_left_over.png", &PuzzleControllerView::changeleftRect);
    arrow(285, "puzzle_free_right.png", "puzzle_free_right_over.png", &PuzzleControllerView::changerightRect);

    // Added after the arrows, so where the canvas overlaps them it draws on top.
    bgView->addSubview(puzzle_);
    if (sender) sender->view()->addSubview(bgView);
}

// Each piece gets pan, rotation, pinch, tap and double tap, each reaching this view through a weak
// pointer and reporting to it as gesture delegate.
void PuzzleControllerView::attachRecognizers(const std::shared_ptr<kit::ImageView>& piece) {
    auto weak = weakAs<PuzzleControllerView>();
    auto delegate = weakAs<kit::GestureRecognizerDelegate>();
    auto pan = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handelPan(static_cast<kit::PanGestureRecognizer&>(r));
    });
    auto rotation = std::make_shared<kit::RotationGestureRecognizer>([weak](kit::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->rotatePiece(static_cast<kit::RotationGestureRecognizer&>(r));
    });
    auto pinch = std::make_shared<kit::PinchGestureRecognizer>([weak](kit::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->scale(static_cast<kit::PinchGestureRecognizer&>(r));
    });
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleTapFrom(r);
    });
    auto doubleTap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& r) {
        if (auto self = weak.lock()) self->handleDoubleTap(r);
    });
    doubleTap->numberOfTapsRequired = 2;
    // The single tap waits for the double tap to fail, so a double tap is not first taken as a
    // single tap.
    tap->requireGestureRecognizerToFail(doubleTap);
    for (const std::shared_ptr<kit::GestureRecognizer>& g :
         std::initializer_list<std::shared_ptr<kit::GestureRecognizer>>{pan, rotation, pinch, tap, doubleTap}) {
        g->setDelegate(delegate);
        piece->addGestureRecognizer(g);
    }
}

// For each piece: clear the transform so the frame is the plain box, size it to the template width
// with the photo's shape, centre it, then rotate it. Example: width "100", a 400 x 300 photo and
// slot (120, 80, 0.1) give a 100 x 75 piece centred at (120, 80) and turned by 0.1 radians. An
// index outside the templates changes nothing.
void PuzzleControllerView::applyTemplate(int index) {
    const FreeTemplates templates = freePuzzleRect(imageViewArr_->size());
    // The templates follow the number of pieces, not the number of photos.
    if (templates.centres.empty() || index < 0 || index >= int(templates.centres.size())) return;
    const size_t t = size_t(index);
    for (size_t i = 0; i < imageViewArr_->size() && i < photos_.size(); ++i) {
        auto& piece = (*imageViewArr_)[i];
        const double w = std::stod(templates.widths[t][i]);
        piece->setTransform(kit::AffineTransform::identity());
        piece->setFrame({0, 0, w, pieceHeight(w, photos_[i])});
        piece->setCenter(templates.centres[t][i]);
        piece->setTransform(kit::AffineTransform::rotation(std::stod(templates.angles[t][i])));
    }
}

void PuzzleControllerView::changerightRect() {
    // Steps forward and wraps from the last template to the first.
    templateIndex_ = templateIndex_ >= kTemplates - 1 ? 0 : templateIndex_ + 1;
    applyTemplate(templateIndex_);
}

void PuzzleControllerView::changeleftRect() {
    // Steps back and wraps from the first template to the last.
    templateIndex_ = templateIndex_ <= 0 ? kTemplates - 1 : templateIndex_ - 1;
    applyTemplate(templateIndex_);
}

// --- catalogue and strip

void PuzzleControllerView::fetchCatalogue() {
    // The manager is made once for each view and reused by later fetches.
    if (!_decorate_main) {
        _decorate_main = decorate_main_manager::create(materialUrl(kCataloguePath),
                                                       weakAs<add_down_load_delegate>(), kTableClass,
                                                       materialUrl(kFilesPath));
    }
    // The catalogue is read on a worker; the strip is built when that ends, catalogue or not.
    auto manager = _decorate_main;
    const bool posted = kit::WorkerPool::shared().postTaskAndReply(
        sharedAs<PuzzleControllerView>(), [manager] { manager->down_load_by_xml(); },
        [](PuzzleControllerView& self) { self.placeStrip(); });
    // If the pool does not take the task, the strip is built at once from whatever the manager
    // already holds.
    if (!posted) placeStrip();
}

void PuzzleControllerView::placeStrip() {
    // Before a free build there is no bar, so no strip is placed.
    if (!bottomBar_ || !_decorate_main) return;
    // Drops any earlier strip first, so repeated fetches leave exactly one.
    dropStrip();
    strip_ = _decorate_main->init_decorate_scroll(weakAs<scroll_base_view_change_delegate>(), kStripKey, "");
    if (!strip_) return;
    // The negative y lifts the 100-point strip 23 points above the top edge of the bar.
    strip_->setFrame({0, -23, 320, 100});
    if (auto scroll = std::dynamic_pointer_cast<kit::ScrollView>(strip_)) scroll->setShowsHorizontalScrollIndicator(false);
    bottomBar_->addSubview(strip_);
}

// Keys are checked in order: own photo (only while the opener is alive), none, then a file key.
void PuzzleControllerView::decorate_scroll_view_effect_change(const std::string& key) {
    if (!puzzle_) return;
    if (key == kSelfKey) {
        if (auto screen = screen_.lock()) {
            screen->getImageBack();
            return;
        }
    }
    if (key == kNoneKey) {
        pictures_->cancel(kBackgroundSlot);
        puzzle_->setImage(nullptr);
        return;
    }
    const size_t dot = key.find('.');
    // The key needs a dot with at least four characters before it; the bundled name drops those
    // four. Example: "leaf0001.png" gives "leaf.png", and the downloaded file is
    // "big_leaf0001.png".
    if (dot == std::string::npos || dot < 4) {
        kit::Log::warning("collage: a background key of no known form is refused: " + key);
        return;
    }
    const std::string name = key.substr(0, dot - 4) + key.substr(dot);
    const std::string big = "big_" + key;
    // Both derived names must pass isSafeName before either is used to look up a file.
    if (!kit::files::isSafeName(name) || !kit::files::isSafeName(big)) {
        kit::Log::warning("collage: a background key that is no plain file name is refused: " + key);
        return;
    }
    kit::ImagePtr picture;
    // A bundled picture wins and cancels any download still pending.
    if (kit::Bundle::main().pathForResource(name, "")) picture = kit::Image::named(name);
    if (picture) {
        pictures_->cancel(kBackgroundSlot);
        puzzle_->setImage(picture);
        return;
    }
    // With neither a bundled nor a downloaded file, the canvas keeps its current picture.
    if (!dealImagePart::_is_file_exist(big)) {
        kit::Log::info("collage: no background picture for " + key);
        return;
    }
    // A downloaded background comes from the door; the canvas keeps its picture until then.
    // A later choice, or a picture the canvas got meanwhile (the user's own photo), stays.
    const kit::ImagePtr shown = puzzle_->image();
    material_pictures::ask(
        *pictures_, material_pictures::ofKey(big),
        [this, shown, key](const kit::ImagePtr& decoded) {
            if (!puzzle_ || puzzle_->image() != shown) return;
            if (!decoded) {
                kit::Log::info("collage: no background picture for " + key);
                return;
            }
            puzzle_->setImage(decoded);
        },
        kBackgroundSlot);
}

// --- gestures

void PuzzleControllerView::bringToFront(kit::GestureRecognizer& r) {
    kit::View* piece = r.view();
    if (!piece) return;
    // The piece moves to the top of its parent, so the last piece touched draws over the others.
    if (auto parent = piece->superview()) parent->bringSubviewToFront(piece);
}

void PuzzleControllerView::handelPan(kit::PanGestureRecognizer& r) {
    // The piece's centre jumps to the finger's position on the canvas instead of moving by the
    // finger's change.
    if (r.state() == kit::GestureState::Changed && puzzle_ && r.view())
        r.view()->setCenter(r.locationInView(puzzle_.get()));
    bringToFront(r);
}

void PuzzleControllerView::rotatePiece(kit::RotationGestureRecognizer& r) {
    if ((r.state() == kit::GestureState::Began || r.state() == kit::GestureState::Changed) && r.view()) {
        r.view()->setTransform(r.view()->transform().rotated(r.rotation));
        // Resetting to 0 makes each callback report only the turn made since the last one, which
        // is applied on top of the transform.
        r.rotation = 0;
    }
    bringToFront(r);
}

void PuzzleControllerView::scale(kit::PinchGestureRecognizer& r) {
    if (r.state() == kit::GestureState::Ended) {
        lastPinch = 1;
        bringToFront(r);
        return;
    }
    // Example: with a baseline of 1, a scale of 1.2 gives a factor of 1.2; a next scale of 1.5
    // gives 1 - (1.2 - 1.5) = 1.3. The factor comes from the difference between scales, not from
    // their ratio.
    const double factor = 1 - (lastPinch - r.scale);
    if (r.view()) r.view()->setTransform(r.view()->transform().scaled(factor, factor));
    lastPinch = r.scale;
    bringToFront(r);
}

void PuzzleControllerView::handleTapFrom(kit::GestureRecognizer& r) { bringToFront(r); }

void PuzzleControllerView::handleDoubleTap(kit::GestureRecognizer& r) {
    // Each double tap enlarges the piece by half again, with no upper bound.
    if (r.view()) r.view()->setTransform(r.view()->transform().scaled(1.5, 1.5));
    bringToFront(r);
}

// Read and set the file-wide pinch baseline.
double PuzzleControllerView::lastPinchScale() { return lastPinch; }
void PuzzleControllerView::setLastPinchScale(double s) { lastPinch = s; }

// --- render

kit::ImagePtr PuzzleControllerView::makeImagePuzzle() {
    // A missing canvas or one of zero width gives no picture.
    if (!puzzle_ || puzzle_->bounds().width() <= 0) return nullptr;
    // The enlargement factor for the render: a canvas half as wide as kRenderWidth gives k = 2,
    // scaling the canvas and every piece's box and position by 2.
    const double k = kRenderWidth / puzzle_->bounds().width();
    const kit::Rect canvasFrame = puzzle_->frame();
    puzzle_->setFrame({0, 0, k * canvasFrame.width(), k * canvasFrame.height()});
    std::vector<kit::AffineTransform> turns;
    std::vector<kit::Rect> frames;
    for (auto& piece : *imageViewArr_) {
        turns.push_back(piece->transform());
        // The transform is taken off before reading and scaling the frame, so the frame is the
        // unrotated box; the turn goes back on afterwards.
        piece->setTransform(kit::AffineTransform::identity());
        const kit::Rect f = piece->frame();
        frames.push_back(f);
        piece->setFrame({f.x() * k, f.y() * k, f.width() * k, f.height() * k});
        piece->setTransform(turns.back());
    }
    // Snapshot of the enlarged canvas at scale 1.0, so the picture's width is kRenderWidth points.
    kit::ImagePtr picture = kit::snapshot(puzzle_.get(), 1.0);
    // Back exactly as they were (the frames are restored, not divided back).
    for (size_t i = 0; i < imageViewArr_->size(); ++i) {
        auto& piece = (*imageViewArr_)[i];
        piece->setTransform(kit::AffineTransform::identity());
        piece->setFrame(frames[i]);
        piece->setTransform(turns[i]);
    }
    puzzle_->setFrame(canvasFrame);
    return picture;
}

// --- splice column

void PuzzleControllerView::puzzleOfSplice(const std::vector<kit::ImagePtr>& photos, const kit::ViewPtr& bgView,
                                          const std::shared_ptr<kit::ViewController>& sender) {
    if (!bgView) return;
    // The column scrolls vertically and fills the whole background view.
    spliceScroll_ = kit::View::make<kit::ScrollView>(bgView->bounds());
    spliceScroll_->setBackgroundColor(kit::Color::white());
    spliceScroll_->setPagingEnabled(false);
    spliceScroll_->setShowsHorizontalScrollIndicator(false);
    spliceScroll_->setShowsVerticalScrollIndicator(false);
    imageViewArr_ = std::make_shared<Mosaic::TileArray>();
    double y = 0;
    for (const auto& photo : photos) {
        // Null photos and photos of zero width are skipped and get no tile.
        if (!photo || photo->size().width <= 0) continue;
        // Each photo is scaled to the column width: a 600 x 900 photo is m = kSpliceWidth / 600
        // and h = 1.5 x kSpliceWidth, and the next tile starts a gap below it.
        const double m = kSpliceWidth / photo->size().width;
        const double h = m * photo->size().height;
        auto tile = kit::View::make<Mosaic>(kit::Rect(kSpliceGap, y + kSpliceGap, kSpliceWidth, h));
        tile->setImage(photo);
        tile->setSuperView(spliceScroll_);
        tile->setUserInteractionEnabled(false);
        spliceScroll_->addSubview(tile);
        imageViewArr_->push_back(tile);
        y += h + kSpliceGap;
    }
    // Every tile gets the same shared list of all tiles.
    for (auto& tile : *imageViewArr_) std::static_pointer_cast<Mosaic>(tile)->setImageArray(imageViewArr_);
    // Content height is every tile height plus one gap above each tile and one more gap at the
    // bottom.
    spliceScroll_->setContentSize({320, y + kSpliceGap});
    bgView->addSubview(spliceScroll_);
    if (sender) sender->view()->addSubview(bgView);
}

// --- offered operations

kit::ImagePtr PuzzleControllerView::getPuzzleBgImage(int n) {
    // Solid backgrounds are 320 x 427 masks of the given colour.
    auto solid = [](int r, int g, int b) { return ImageUtil::CreateMask(320, 427, kit::Color::fromWords(r, g, b)); };
    switch (n) {
        case 0: return solid(204, 204, 204);
        case 1: return solid(234, 234, 234);
        case 2: return solid(186, 184, 169);
        case 3: return solid(170, 161, 156);
        case 4: return solid(181, 183, 196);
        case 11: return solid(255, 255, 255);
        case 12: return solid(0, 0, 0);
        // Any other number names a bundled "puzzlebgimage_<n>.jpg"; if none exists the result is
        // null.
        default: {
            char name[40];
            std::snprintf(name, sizeof name, "puzzlebgimage_%d.jpg", n);
            return kit::Bundle::main().pathForResource(name, "") ? kit::Image::named(name) : nullptr;
        }
    }
}

kit::View* PuzzleControllerView::backgroundMark(int tag) const {
    // A linear search of the marks made so far; a tag with no mark yet gives null.
    for (const auto& [t, mark] : marks_)
        if (t == tag) return mark.get();
    return nullptr;
}

// Hides the previous choice's mark, makes a mark for a tag the first time it is chosen and reuses
// it after that, shows it, then sets the canvas picture from the control's tag. Without a canvas
// only the marks change.
void PuzzleControllerView::changePuzzleImage(kit::View* control) {
    if (!control) return;
    if (kit::View* old = backgroundMark(chosenBackground_)) old->setHidden(true);
    const int tag = control->tag();
    kit::View* mark = backgroundMark(tag);
    if (!mark) {
        auto made = kit::View::make<kit::ImageView>(kit::Image::named("beautyEffectOver.png"));
        made->setFrame(control->bounds());
        control->addSubview(made);
        marks_.emplace_back(tag, made);
        mark = made.get();
    }
    mark->setHidden(false);
    if (puzzle_) puzzle_->setImage(getPuzzleBgImage(tag));
    chosenBackground_ = tag;
}

void PuzzleControllerView::imageTouchBegan(const kit::Touches& touches, const kit::Event&) {
    if (!spliceScroll_ || touches.empty()) return;
    auto tile = touches.front()->view.lock();
    if (!tile) return;
    // Scrolling stops during a drag, so the finger moves the tile and not the column.
    spliceScroll_->setScrollEnabled(false);
    draggedTile_ = tile;
    draggedFrom_ = tile->frame();
}

void PuzzleControllerView::imageTouchMove(const kit::Touches& touches, const kit::Event&) {
    auto tile = draggedTile_.lock();
    if (!spliceScroll_ || !tile || touches.empty()) return;
    // The tile moves by the finger's change between events, measured in scroll-view coordinates.
    const kit::Point now = touches.front()->locationInView(spliceScroll_.get());
    const kit::Point before = touches.front()->previousLocationInView(spliceScroll_.get());
    kit::Rect f = tile->frame();
    f.origin.x += now.x - before.x;
    f.origin.y += now.y - before.y;
    tile->setFrame(f);
}

void PuzzleControllerView::imageTouchEnd(const kit::Touches&, const kit::Event&) {
    // The tile always returns to its starting frame when the touch ends, and scrolling starts
    // again.
    if (auto tile = draggedTile_.lock()) tile->setFrame(draggedFrom_);
    draggedTile_.reset();
    if (spliceScroll_) spliceScroll_->setScrollEnabled(true);
}

// --- download host

void PuzzleControllerView::down_load_all_info(const std::shared_ptr<down_load_base>& downloader) {
    // Both download calls go to the host made in create; without one they are ignored.
    if (downloadHost_) downloadHost_->down_load_all_info(downloader);
}

void PuzzleControllerView::show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) {
    if (downloadHost_) downloadHost_->show_down_load_view(panel, {});
}
