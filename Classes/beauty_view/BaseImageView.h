#pragma once
// One item of an effect strip: a thumbnail the user touches to choose a colour look, a
// special effect, a frame or a decoration for the photo being edited. The item owns nothing
// of the editing: its owner hands it the photo view, the frame overlay, their container, the
// effect slots, the shared picture dictionaries and the sibling marks, all held weakly. A
// touch writes the item's key into its slot and processes the photo again on a worker; the
// worker only computes pictures and every view change happens back on the main thread.
//
// Passes on one photo view may overlap (a new touch does not stop the running pass): the
// last pass started on a photo view is the one whose result it shows; an older pass that
// ends later only takes its progress overlay down. A pass whose shared fields have gone, or
// whose item is abandoned (`memoryLeak`), changes no view.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"

// Item marks by item key (the owner's buttons).
using ItemMarks = std::map<std::string, std::shared_ptr<kit::View>>;

// Pictures shared by the items of a strip and written by their workers.
class SharedPictures {
public:
    kit::ImagePtr get(const std::string& key) const;
    void set(const std::string& key, kit::ImagePtr picture);
    void erase(const std::string& key);
    bool contains(const std::string& key) const { return get(key) != nullptr; }

private:
    mutable std::mutex mutex_;  // guards pictures_ (the main thread and the workers)
    std::map<std::string, kit::ImagePtr> pictures_;
};

class BaseImageView : public kit::ImageView {
public:
    static constexpr const char* kNone = "beauty_SourcePicture.jpg";
    // Effect slots: 0 colour, 1 special, 2 frame, 3 decoration.
    using Slots = std::vector<std::string>;
    using Photos = std::vector<kit::ImagePtr>;

    // initWithImage: takes touches, not abandoned.
    explicit BaseImageView(kit::ImagePtr image);
    ~BaseImageView() override;

    // The owner's fields, stored without ownership.
    void setImageView(std::weak_ptr<kit::ImageView> v) { uiimageView = std::move(v); }
    void setFrameImageView(std::weak_ptr<kit::ImageView> v) { frameImageView = std::move(v); }
    void setAllView(std::weak_ptr<kit::View> v) { allView = std::move(v); }
    void setCameraImageArray(std::weak_ptr<const Photos> photos) { cameraArray = std::move(photos); }
    void setStringId(std::string key) { imgStringId = std::move(key); }
    virtual void setPushId(std::weak_ptr<const std::map<std::string, std::string>> ids) { pushId = std::move(ids); }
    void setButton(std::weak_ptr<kit::View> mark) { button = std::move(mark); }
    void setImageDic(std::weak_ptr<SharedPictures> d) { imageDic = std::move(d); }
    void setColorImageDic(std::weak_ptr<SharedPictures> d) { colorImageDic = std::move(d); }
    void setEffectArray(std::weak_ptr<Slots> slots) { effectArray = std::move(slots); }
    void setButtonArray(std::weak_ptr<ItemMarks> special, std::weak_ptr<ItemMarks> colour,
                        std::weak_ptr<ItemMarks> frame);
    // The unedited photo from the shared "origin" (the argument is not used).
    void setImage1(const kit::ImagePtr& ignored);

    const std::string& stringId() const { return imgStringId; }
    const kit::ImagePtr& originPhoto() const { return img; }
    // The overlay of the latest pass while it runs.
    const std::shared_ptr<kit::View>& alterView() const { return alterView_; }
    void setMemoryLeak(bool abandoned) { *memoryLeak = abandoned; }
    bool isAbandoned() const { return memoryLeak->load(); }
    // Passes this item started, for the owner's bookkeeping.
    int passesStarted() const { return passesStarted_; }

    // Rounded corners of 5 points, clipped, no border.
    void addBorder();
    // The base pass: only with exactly four slots.
    virtual void dealImage();
    // Synchronous: the combined operation on the picture at its own size.
    static kit::ImagePtr dealImageWithSpecial(const std::string& special, const std::string& colour,
                                              const std::string& frame, const kit::ImagePtr& picture);

    // Told on the worker, with the item's key, at the start of every pass's work (tests hold
    // passes with it).
    static void setPassGate(std::function<void(const std::string& itemKey)> gate);

protected:
    enum class Worker { Single, Frame, Multi, Colour };
    struct Keys {
        std::string special, colour, frame;
    };

    // The slots, or none (logged) when the owner's list has gone or is too short.
    std::shared_ptr<Slots> slots(size_t needed) const;
    // Item touch of the colour, special and frame items: slot, sibling marks, then pass().
    void touchItem(size_t slot, const std::weak_ptr<ItemMarks>& siblings, const char* who);
    virtual void pass() = 0;
    // True when the photo view shows several photos in a container (its first subview).
    bool isMultiPhoto() const;
    // Starts a worker on the picture (the multi-photo worker: on the container); false when
    // none could be started (the overlay is down again then).
    bool startWorker(Worker worker, const Keys& keys, const kit::ImagePtr& picture, bool withOverlay);
    // The shared "origin" photo; none when the dictionary has gone.
    kit::ImagePtr origin() const;
    // The photo view shows the picture at once (no pass).
    void showNow(const kit::ImagePtr& picture);

    std::weak_ptr<ItemMarks> buttonArray;
    std::weak_ptr<ItemMarks> colorArray;
    std::weak_ptr<ItemMarks> frameArray;
    std::weak_ptr<const std::map<std::string, std::string>> pushId;
    std::weak_ptr<kit::ImageView> uiimageView;
    kit::ImagePtr img;
    std::weak_ptr<const Photos> cameraArray;
    std::string imgStringId;
    std::weak_ptr<Slots> effectArray;
    std::weak_ptr<kit::View> button;
    std::weak_ptr<kit::ImageView> frameImageView;
    std::weak_ptr<kit::View> allView;
    std::weak_ptr<SharedPictures> imageDic;
    std::weak_ptr<SharedPictures> colorImageDic;
    // The abandon flag, shared with the item's running workers.
    std::shared_ptr<std::atomic<bool>> memoryLeak = std::make_shared<std::atomic<bool>>(false);

private:
    struct Pass;
    struct Outcome;
    static Outcome compute(const Pass& pass);
    void finish(const Pass& pass, Outcome outcome, std::shared_ptr<kit::View> overlay);
    void applyFrameLayout(kit::Size framePixels);
    void applyMultiPhoto(const Pass& pass, Outcome& outcome);

    std::shared_ptr<kit::View> alterView_;
    int passesStarted_ = 0;
};
