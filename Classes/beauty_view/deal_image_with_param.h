#pragma once
// One processing job: the editor's adjustment values and effect keys applied to a photo
// (or to the photos of a collage view) on a worker of kit's pool, with the progress
// overlay up meanwhile; the result goes to the delegate on the thread that started the
// job (the main thread), then the overlay comes down.
//
// The job keeps itself alive from start() until its end step; the editor keeps no
// reference to it. It holds its delegate and its editor weakly. The worker reads only what
// the job copied on the main thread: its own effect slots and photos, and the editor's
// colour stack, special stack and opacity list as they were at start().
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "kit/graphics/Image.h"

namespace kit {
class View;
class ImageView;
}  // namespace kit

// The editor's lists a job reads when it starts (handed out live by the editor).
class deal_image_editor_state {
public:
    virtual ~deal_image_editor_state() = default;
    virtual const std::vector<std::string>& return_colorEffectArry() const = 0;
    virtual const std::vector<std::string>& return_specialEffectArry() const = 0;
    // Entry i is the opacity of colour-stack entry i; the single colour takes the last.
    virtual const std::vector<float>& get_special_alpha() const = 0;
};

class deal_image_with_param : public std::enable_shared_from_this<deal_image_with_param> {
public:
    // Deal types.
    static constexpr int kSingle = 1;
    static constexpr int kCollageViews = 2;
    static constexpr int kSplice = 3;
    static constexpr int kSuperimposed = 4;

    // A photo job (types 1, 3, 4). Brightness, contrast, sharpen and saturation arrive as
    // whole numbers; a nil slot list leaves the slots empty (each missing slot reads as none).
    static std::shared_ptr<deal_image_with_param> init_with_img(
        kit::ImagePtr img, int light, int compare, int sharpen, int bh, float touming_vaule, float whitebalance,
        const std::vector<std::string>* effectArry, std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate,
        int type);
    // A collage job (type 2): one photo per subview of the view, in order (copied).
    static std::shared_ptr<deal_image_with_param> init_with_view(
        std::shared_ptr<kit::View> view, int light, int compare, int sharpen, int bh, float whitebalance,
        const std::vector<std::string>* effectArry, std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate,
        int type, const std::vector<kit::ImagePtr>* img_arry);

    void setiphoneView(std::weak_ptr<deal_image_editor_state> editor) { iphoneView_ = std::move(editor); }

    // Main thread. Copies the editor's lists, shows the overlay and hands the work of the
    // deal type to a worker. A deal type outside 1-4 starts nothing (false); so does a
    // second start.
    bool start();
    // The end step (main thread): dismisses the overlay, forgets the delegate and lets go
    // of the photos, the view and the lists.
    void deal_img_over();

    // Of the lists copied at start.
    bool jude_is_deal_color_superimposed() const { return colorStack_.size() > 1; }
    bool jude_is_deal_special_superimposed() const { return specialStack_.size() > 1; }

    // The steps (any thread): tone, colour (slot 0 at the last opacity, or the whole colour
    // stack with its opacities) and special (slot 1, or the whole special stack).
    kit::ImagePtr toneStep(const kit::ImagePtr& photo) const;
    kit::ImagePtr deal_img_color_normal(const kit::ImagePtr& photo) const;
    kit::ImagePtr deal_img_color_suerimposed(const kit::ImagePtr& photo) const;
    kit::ImagePtr deal_img_special_normal(const kit::ImagePtr& photo) const;
    kit::ImagePtr deal_img_special_suerimposed(const kit::ImagePtr& photo) const;

    std::shared_ptr<vexa_camera_deal_img_delegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<vexa_camera_deal_img_delegate> d) { delegate_ = std::move(d); }
    // The overlay while the job runs; empty before start and after the end step.
    const std::shared_ptr<kit::View>& alertView() const { return _alert_view; }
    int type() const { return _type; }

private:
    deal_image_with_param() = default;
    // A job with the settings both kinds share; the kind's own fields are left to it.
    static std::shared_ptr<deal_image_with_param> with_settings(
        int light, int compare, int sharpen, int bh, float whitebalance, const std::vector<std::string>* effectArry,
        std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate, int type);

    // Worker halves of the deal types; each result is handed to the main thread.
    kit::ImagePtr deal_img_food() const;
    kit::ImagePtr deal_img_pinjie() const;
    kit::ImagePtr deal_img_suerimposed() const;
    std::vector<kit::ImagePtr> deal_view_photos() const;
    // Main thread: the processed photos into the image views, the view rendered at 640.
    kit::ImagePtr deal_view_render(const std::vector<kit::ImagePtr>& photos);
    kit::ImagePtr deal_view_special(const kit::ImagePtr& rendered) const;

    void runOnWorker();
    void deliver(const kit::ImagePtr& result);
    std::string slot(size_t index) const;

    std::weak_ptr<vexa_camera_deal_img_delegate> delegate_;
    std::vector<std::string> _effectArry;
    std::vector<kit::ImagePtr> _img_array;
    float _light = 0;
    float _bh = 0;
    float _sharpen = 0;
    float _whitebalance = 0;
    float _compare = 0;
    float _touming_value = 1;
    kit::ImagePtr _img;
    std::shared_ptr<kit::View> _view;
    std::shared_ptr<kit::View> _alert_view;
    int _type = 0;
    std::weak_ptr<deal_image_editor_state> iphoneView_;

    // Copied on the main thread at start; the worker reads only these.
    std::vector<std::string> colorStack_;
    std::vector<std::string> specialStack_;
    std::vector<float> opacities_;
    // Type 2: the subviews at start, null where a subview is no image view; empty when the
    // counts differ (nothing is processed then).
    std::vector<std::shared_ptr<kit::ImageView>> tiles_;
    bool countsMatch_ = false;
    bool started_ = false;
};
