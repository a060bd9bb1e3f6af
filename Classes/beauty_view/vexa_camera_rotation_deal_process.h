#pragma once
// The layer stack's layout rules: a container whose children 0, 1 and 2 are the photo,
// frame and decoration layers. Sizing for a photo's aspect, placement on a screen,
// restoring from saved layer positions and finding and fitting the frame picture of a
// frame key. Class-wide operations only; the views belong to the screen that built them.
// Main thread (they touch views); the _later forms make the frame picture on a worker.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/decorate_xy_tran.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {
class View;
class ImageView;
}  // namespace kit

class BeautyMainViewController;

class vexa_camera_rotation_deal_process {
public:
    vexa_camera_rotation_deal_process() = delete;

    enum class Aspect { None, A3_4, A1_1, A9_16, A16_9, A4_3 };
    // |w / h - target| < 0.1 in single precision, testing 3:4, 1:1, 9:16, 16:9, 4:3 in that
    // order; None for a zero height or no match.
    static Aspect aspectOf(double width, double height);

    // The fit rule: base width, tall height and the variant's 9:16 size. A zero width or
    // height comes back unchanged.
    static kit::Size fitSize(kit::Size photo, double base, double tall, kit::Size nineSixteen);
    // The screens' variant on a screen of the width (9:16 is 240 x 426.66666).
    static kit::Size screenFit(kit::Size photo, double screenWidth);

    // Placement of a stack in the screen's view: centred on a 4-inch screen; else a 3:4
    // stack at least 320 wide at the origin (narrower ones centred), a 9:16 stack centred
    // horizontally at the top, anything else centred.
    static void placeStack(kit::View& stack, const kit::View& screenView, bool fourInch);

    // The saved layer positions under "top", "image", "frame" and "decorate" applied to a
    // stack; false (nothing changed) when any of the four is missing. The frame layer shows
    // tmp/current_frameImage.png (nothing when the file is missing).
    using Positions = std::map<std::string, decorate_xy_tran_ptr>;
    static bool restoreStack(const Positions& positions, kit::View& container, kit::ImageView& photo,
                             kit::ImageView& frame, kit::View& decorate);
    // The decoration views become children of the layer at their records' transforms and
    // centres; handles (tag 8888) hidden, other children's borders cleared.
    static void recoverDecorations(const std::vector<decorate_xy_tran_ptr>& records,
                                   const std::vector<std::shared_ptr<kit::View>>& views, kit::View& layer);

    // The frame picture of a key for the photo: the several-aspect frame drawn for the photo,
    // "b" + key, or the material folder's 11 / 34 / 43 + key; nil when none.
    static kit::ImagePtr framePicture(const std::string& key, const kit::ImagePtr& photo, bool* severalAspects);
    // The single-aspect frame of a key: "b" + key, or the material folder's 11 / 34 / 43 + key.
    static kit::ImagePtr materialFrame(const std::string& key);

    // The frame picture comes from the picture door: the stack is laid out once it is there
    // (rotattion_change_allView_later, color_change_allView_later without conditions). The
    // container must be held by a shared pointer.
    static void rotattion_change_allView(const std::string& key, kit::View& container, double rate);
    static bool color_change_allView(const std::string& key, kit::View& container, double rate);
    static bool cameraModel_change_allView(const std::string& key, kit::View& container, double rate);
    // As rotattion_change_allView and color_change_allView, with the frame picture from the
    // picture door (a several-aspect frame that is drawn, and a bundle picture, are made on a
    // worker): the stack is laid out on the main loop when it is ready, for the last frame asked
    // for the container, while the container lives and wanted() holds, then after() runs (at
    // once for a container without its layers). color_change_allView_later
    // says at once whether the frame has several aspects.
    static void rotattion_change_allView_later(const std::string& key, const std::shared_ptr<kit::View>& container,
                                               double rate, std::function<bool()> wanted,
                                               std::function<void()> after = {});
    static bool color_change_allView_later(const std::string& key, const std::shared_ptr<kit::View>& container,
                                           double rate, std::function<bool()> wanted);
    static void fit_uiimageView(kit::Size size, kit::View& container, double rate);
    static void fit_uiimageView1(kit::Size size, kit::View& view, double rate);
    // "3_4", "4_3", "9_16", "16_9", "1_1"; nothing for no image, one under 5 wide or no match.
    static std::optional<std::string> get_heka_img_rate(const kit::ImagePtr& image);
    // Whether the hub's greeting-card words hold the image's aspect key + "content" + word.
    static bool _is_heka_flag(const std::string& word, const BeautyMainViewController* hub,
                              const kit::ImagePtr& image);

    static constexpr int kFrameLayerTag = 13433;
    static constexpr int kDecorationHandleTag = 8888;
    static constexpr const char* kCurrentFrameFile = "current_frameImage.png";
    // tmp/<name>.
    static std::string tmpFile(const std::string& name);

private:
    static kit::ImageView* layer(kit::View& container, size_t index);
    static void noFrame(kit::View& container);
    // The stack fitted to a frame picture already made (none: the photo recentred).
    static void applyFrame(const kit::ImagePtr& picture, bool several, kit::View& container, double rate);
    // applyFrame, or no frame at all when there is no picture.
    static void applyColorFrame(const kit::ImagePtr& picture, bool several, kit::View& container, double rate);
    static void whenFrameReady(const std::shared_ptr<kit::View>& container, const std::string& key,
                               std::function<bool()> wanted, std::function<void(kit::View&, kit::ImagePtr, bool)> done);
};
