#pragma once
// The effect pipeline: effect keys to the pixel library's looks, frames from the material
// folder and the bundle, the progress overlay, view captures, turns and small codes.
// Class-wide operations only. Its state (the lomo flag table and the overlay frame counter)
// lives for the process and is guarded by one class-wide lock; the library calls run
// outside it. Dispatch, frames, turns and codes run on any thread; overlays and view
// captures touch views and run on the main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "Classes/CameraNew/model/MaterialPictures.h"

namespace kit {
class View;
class ImageView;
}  // namespace kit

class dealImagePart {
public:
    dealImagePart() = delete;

    // The "none" effect key: fills every argument a step does not use.
    static constexpr const char* kNoEffect = "beauty_SourcePicture.jpg";
    static constexpr const char* kBlackFrame = "beauty_frameOfBlack960.jpg";
    static constexpr const char* kWhiteFrame = "beauty_frameOfWhite.jpg";
    // Inside Documents; the downloaders fill it, the pipeline only reads it.
    static constexpr const char* kMaterialFolder = "vexa_camera_support_dir";
    static constexpr const char* kProgressBackground = "LOADING_viewbg.png";
    static constexpr const char* kProgressText = "处理中...";
    static constexpr int kProgressBoxTag = 101;
    // Attribute of the do-not-back-up mark (extended attributes of users live under "user.").
    static constexpr const char* kBackupAttribute = "user.com.apple.MobileBackup";

    // Random numbers for the lomo draw and the picture codes: uniform in 0 .. upper - 1.
    // An empty source goes back to the default engine (seeded once per process).
    using RandomSource = std::function<int(int upper)>;
    static void setRandomSource(RandomSource source);

    // --- dispatch
    // The colour key's look (the special key is never consulted), mixed over the photo at
    // alpha unless the colour key is kNoEffect, then framed. Nil only for a nil photo.
    static kit::ImagePtr afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string& special,
                                                             const std::string& color, const std::string& frame,
                                                             float alpha);
    // The same without the mix, over the table without the two opacity-only rows.
    static kit::ImagePtr afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string& special,
                                                             const std::string& color, const std::string& frame);
    // The processed picture (des) at the opacity over the unprocessed one (src), at src's
    // size; drawn on a bitmap, so it runs on any thread. Nil when an argument is missing.
    static kit::ImagePtr get_image_by_alpha(const float* alpha, const kit::ImagePtr& des, const kit::ImagePtr& src);
    // The key's default opacity: 1.0 (the table holds no entries).
    static double return_color_toumin(const std::string& key);
    // Which table a key is looked up in.
    enum class Table { WithOpacity, WithoutOpacity };
    // True when the key names an operation of the table (the "gif" overlay rule included).
    static bool hasLook(const std::string& key, Table table);

    // --- the item-strip views' older variants; frame files come from the frame cache
    // (Caches/<process>/FrameCache), keys that are not plain file names find no file there.
    // The colour key's look from the older key table, unframed; the photo for no look.
    static kit::ImagePtr afterDealImageWithColor(const kit::ImagePtr& photo, const std::string& color);
    // The photo sharpened (46), the look, then framed at the size; "beauty_smart.jpg" gives
    // its own adjustment unframed. The special key is never consulted.
    static kit::ImagePtr afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string& special,
                                                             const std::string& color, const std::string& frame,
                                                             kit::Size size);
    // The photo framed by the frame the size's ratio picks.
    static kit::ImagePtr afterDealImageWithFrame(const kit::ImagePtr& photo, const std::string& frame, kit::Size size);
    // The frame picture for the size; nil for a size of no ratio. The photo is not consulted.
    static kit::ImagePtr getVEXAFrame(const std::string& key, const kit::ImagePtr& photo, kit::Size size);
    // The collage tile by tile with the look, then framed as a whole at twice its size.
    // Renders views: main thread only. Nil for no view.
    static kit::ImagePtr dealView(const std::shared_ptr<kit::View>& collage, const std::string& color,
                                  const std::string& special, const std::string& frame,
                                  const std::vector<kit::ImagePtr>& tiles);

    // --- class-wide state
    // Refills the lomo flag table with 1, 2, 3, 4.
    static void initIndex();
    // Sets the overlay frame counter to 0.
    static void initGifCount();
    // The index of the next frame of an animated overlay.
    static int overlayFrameCounter();

    // --- frames, aspect code, material lookup
    // 11, 34, 43, 916 or 169 for width / height within 0.1 of 1, 0.75, 4/3, 9/16, 16/9 (the
    // first that matches), 0 for none.
    static int aspectCode(double width, double height);
    // The aspect code of the picture its header describes; 0 for data that is no picture.
    static int get_rate_by_data(std::string_view data);
    // Documents/kMaterialFolder.
    static std::string materialFolder();
    // "png" / "jpg" in place of a trailing "jpg" / "png"; other names unchanged.
    static std::string pngForm(const std::string& name);
    static std::string jpgForm(const std::string& name);
    static std::string getBigImageName(const std::string& name) { return pngForm(name); }
    // The frame picture to show as a layer over the photo, or nil.
    static kit::ImagePtr getVEXAFrame(const std::string& key, const kit::ImagePtr& photo);
    // Where getVEXAFrame reads the frame for a photo of the size (screens ask the picture door
    // for it); nothing when the frame is drawn rather than read.
    static std::optional<material_pictures::Places> getVEXAFramePlaces(const std::string& key, kit::Size photo);
    static bool isMultipleFrame(const std::string& key);
    // In the material folder or the bundle, under the name or the other extension. A name
    // that is not a plain file name is absent everywhere.
    static bool _is_file_exist(const std::string& name);
    static kit::ImagePtr get_img_by_key(const std::string& name);
    // The photo inside the key's four-piece frame; the photo itself when a piece is missing.
    // Drawn on a bitmap: any thread.
    static kit::ImagePtr makeImageFromNine(const std::string& key, const kit::ImagePtr& photo);
    // The largest centred 3:4 portrait crop.
    static kit::ImagePtr fillImageTo34(const kit::ImagePtr& photo);
    // True when the picture's ratio matches no aspect code.
    static bool isPingJie(const kit::ImagePtr& picture);
    static void fitToMaxVertex(const kit::ImagePtr& picture, float* maxVertex) {
        (void)picture;
        (void)maxVertex;
    }
    // Each view's background becomes its picture as a pattern when both lists have the
    // same, non-zero length; otherwise nothing.
    static void changeViewSizeDivideNine(const std::vector<std::shared_ptr<kit::View>>& views,
                                         const std::vector<kit::ImagePtr>& pictures);

    // --- progress overlays (main thread); the caller owns an overlay until it dismisses it
    // "处理中..." on the key window; refills the lomo flag table.
    static std::shared_ptr<kit::View> showProgressView();
    // The caller's text; a smaller box for the empty text.
    static std::shared_ptr<kit::View> showProgressViewWithText(const std::string& text);
    // A label-less overlay added to the view.
    static std::shared_ptr<kit::View> showProgressViewFromView(kit::View* view);
    // Removes the overlay and clears the caller's variable; nothing when it is already clear.
    static void dismissProgressionAlter(std::shared_ptr<kit::View>& overlay);
    // The class keeps no current overlay.
    static std::shared_ptr<kit::View> getAlertView() { return nullptr; }

    // --- pictures and views
    // The view rendered at its frame size, scale 1 (main thread). Nil for an empty view.
    static kit::ImagePtr getImageFromView(kit::View* view);
    // Longer side 640 pixels; clears the view's background first (main thread).
    static kit::ImagePtr getImageFromView_640(kit::View* view);
    // The image-view subviews enlarged by 64/31 and flattened on black (main thread).
    static kit::ImagePtr getSourceView(kit::View* view);
    // A copy with its orientation applied, oriented up; nil (logged) for an orientation
    // out of range.
    static kit::ImagePtr rotateImage(const kit::ImagePtr& picture);
    // Types 1-8: flip top-bottom, 180°, mirror, copy, 90° counter-clockwise, anti-diagonal
    // reflection, 90° clockwise, diagonal reflection. Nil (logged) for any other type.
    static kit::ImagePtr rotateImage(const kit::ImagePtr& picture, int type);
    // A grey notched line from x 0 to the view's width through start and end, drawn into
    // the image view's picture (main thread).
    static void drawLine(const float* start, const float* end, kit::ImageView* view);

    // --- codes, texts, files
    // Two lower-case hex digits of the number's low byte.
    static std::string getFFfromStr(std::string_view number);
    static std::string getFFfromInt(int number);
    // The first run of ASCII digits, any length; "" when there is none.
    static std::string getNumberFromString(std::string_view text);
    // The current time (kit::Clock) in universal time as yyyyMMddHHmmss.
    static std::string getPrefixDateScript();
    // "MI", the fourteen digits and a random number 0..9999 (not padded).
    static std::string getGifRandomPrefixCode();
    // From the next-to-last "/" to the end; nothing with fewer than two "/".
    static std::optional<std::string> getFileNameFromOneCD(std::string_view path);
    // From the last "/" to the end; nothing without one.
    static std::optional<std::string> getFileNameFromTwoCD(std::string_view path);
    static std::optional<std::string> getSeperateNameFromFileNameByTwo(std::string_view text, char separator);
    template <typename T>
    static bool isEmptyArray(const std::vector<T>* list) {
        return !list || list->empty();
    }
    // Marks a file or folder (a path or a file:// URL) as excluded from the device backup.
    // False, logged, when the file system refuses.
    static bool do_not_backup_to_icloud(const std::string& url);
};
