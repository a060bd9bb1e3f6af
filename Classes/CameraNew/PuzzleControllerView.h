#pragma once
// The free and splice collages the collage screen offers beside its shake layouts. A fresh
// instance serves each mode switch: it builds the views into the background view it is given,
// keeps them for the screen to render, and plays the download host for the collage
// backgrounds (queued downloads, the pack's panel on the key window).
//
// Free collage: tilted, white-edged pieces on a 240 x 320 canvas that the user moves, turns,
// scales and restacks; three templates per photo count; a background from the strip.
// Splice collage: the photos stacked 310 points wide in a vertical scroll view.
// Main thread, except the queued downloads (on the host's worker), the catalogue fetch and a
// downloaded background's decode (on pool workers, their replies back on the main thread to a
// view that may be gone).
#include <memory>
#include <string>
#include <vector>

#include "Classes/CameraNew/Mosaic.h"
#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ViewController.h"

class DownloadHost;
class decorate_main_manager;
namespace kit {
class ImageView;
class PictureAsks;
class ScrollView;
}  // namespace kit

// The collage screen as the free collage sees it: it lets the user pick an own background.
class PuzzleBackgroundPicker {
public:
    virtual ~PuzzleBackgroundPicker() = default;
    virtual void getImageBack() = 0;
};

class PuzzleControllerView : public kit::ViewController,
                             public scroll_base_view_change_delegate,
                             public decorate_scroll_view_effect,
                             public add_down_load_delegate,
                             public kit::GestureRecognizerDelegate {
public:
    static constexpr double kCanvasWidth = 240, kCanvasHeight = 320;
    static constexpr double kRenderWidth = 480;
    static constexpr double kSpliceWidth = 310, kSpliceGap = 5;
    static constexpr int kTemplates = 3;
    static constexpr const char* kSelfKey = "puzzlebgimage_self.jpg";
    static constexpr const char* kNoneKey = "beauty_noframe.png";
    static constexpr const char* kStripKey = "beauty_SourcePicture.jpg";
    static constexpr const char* kCataloguePath = "/ios_food_puzzle/puzzle_update.php";
    static constexpr const char* kFilesPath = "/ios_food_puzzle/";
    static constexpr const char* kTableClass = "beauty_puzzle_background_db";

    // The templates of one photo count in the form the pieces are built from: per template,
    // the pieces' centres, angles (texts of "%f") and widths (texts of "%d").
    struct FreeTemplates {
        std::vector<std::vector<kit::Point>> centres;
        std::vector<std::vector<std::string>> angles;
        std::vector<std::vector<std::string>> widths;
    };

    static std::shared_ptr<PuzzleControllerView> create();
    ~PuzzleControllerView() override;

    // Builds into bgView and puts bgView on the sender's view. A list outside 2..8 photos
    // builds no pieces (logged).
    void puzzleOfFree(const std::vector<kit::ImagePtr>& photos, const kit::ViewPtr& bgView,
                      const std::shared_ptr<kit::ViewController>& sender);
    void puzzleOfSplice(const std::vector<kit::ImagePtr>& photos, const kit::ViewPtr& bgView,
                        const std::shared_ptr<kit::ViewController>& sender);

    // freePuzzleRect: — empty lists outside 2..8 photos.
    static FreeTemplates freePuzzleRect(size_t photos);
    void changeleftRect();
    void changerightRect();
    int templateIndex() const { return templateIndex_; }

    // The free collage 480 points wide at scale 1; nil without a canvas. Pieces and canvas are
    // where they were afterwards.
    kit::ImagePtr makeImagePuzzle();

    // Piece gestures.
    void handelPan(kit::PanGestureRecognizer& r);
    void rotatePiece(kit::RotationGestureRecognizer& r);
    void scale(kit::PinchGestureRecognizer& r);
    void handleTapFrom(kit::GestureRecognizer& r);
    void handleDoubleTap(kit::GestureRecognizer& r);
    // The last pinch scale, shared by every free collage of the process.
    static double lastPinchScale();
    static void setLastPinchScale(double s);

    // The background strip's choice.
    void decorate_scroll_view_effect_change(const std::string& key) override;

    // Download host.
    void down_load_all_info(const std::shared_ptr<down_load_base>& downloader) override;
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) override;
    const std::shared_ptr<DownloadHost>& downloadHost() const { return downloadHost_; }

    // Offered though no screen sends them.
    static kit::ImagePtr getPuzzleBgImage(int n);
    void changePuzzleImage(kit::View* control);
    void imageTouchBegan(const kit::Touches& touches, const kit::Event& event);
    void imageTouchMove(const kit::Touches& touches, const kit::Event& event);
    void imageTouchEnd(const kit::Touches& touches, const kit::Event& event);

    const std::shared_ptr<kit::ImageView>& puzzle() const { return puzzle_; }
    void setPuzzle(std::shared_ptr<kit::ImageView> p) { puzzle_ = std::move(p); }
    const std::shared_ptr<kit::ScrollView>& spliceScroll() const { return spliceScroll_; }
    void setSpliceScroll(std::shared_ptr<kit::ScrollView> s) { spliceScroll_ = std::move(s); }
    const std::shared_ptr<Mosaic::TileArray>& imageViewArr() const { return imageViewArr_; }
    void setImageViewArr(std::shared_ptr<Mosaic::TileArray> a) { imageViewArr_ = std::move(a); }
    // The pack manager (made by the first free collage), the bottom bar and the strip.
    const std::shared_ptr<decorate_main_manager>& decorateManager() const { return _decorate_main; }
    const std::shared_ptr<kit::ImageView>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<kit::View>& backgroundStrip() const { return strip_; }
    // The mark views of changePuzzleImage:, by tag.
    kit::View* backgroundMark(int tag) const;

private:
    PuzzleControllerView();
    void applyTemplate(int index);
    void attachRecognizers(const std::shared_ptr<kit::ImageView>& piece);
    void fetchCatalogue();
    // The collage backgrounds' keys in their strip places (a worker reads the database).
    void placeStrip();
    void dropStrip();
    static void bringToFront(kit::GestureRecognizer& r);

    std::shared_ptr<kit::ImageView> puzzle_;
    std::shared_ptr<kit::ScrollView> spliceScroll_;
    std::shared_ptr<Mosaic::TileArray> imageViewArr_;
    std::shared_ptr<decorate_main_manager> _decorate_main;
    std::shared_ptr<DownloadHost> downloadHost_;
    std::vector<kit::ImagePtr> photos_;
    std::weak_ptr<PuzzleBackgroundPicker> screen_;
    int templateIndex_ = 0;
    std::shared_ptr<kit::ImageView> bottomBar_;
    std::shared_ptr<kit::View> strip_;
    std::vector<std::pair<int, std::shared_ptr<kit::View>>> marks_;
    int chosenBackground_ = -1;
    // The downloaded background chosen last: a later choice replaces or cancels its slot.
    std::unique_ptr<kit::PictureAsks> pictures_;
    // The tile a plain column drag moves, and where it started.
    std::weak_ptr<kit::View> draggedTile_;
    kit::Rect draggedFrom_;
};
