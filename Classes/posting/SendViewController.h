#pragma once
// The post composer for a finished picture. For now a titled screen holding what the flow
// hands it; its back button pops it and asks the editor to show itself again.
#include <memory>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

// Asked to show the editor again when the user goes back from the composer.
class ShowBeautyDelegate {
public:
    virtual ~ShowBeautyDelegate() = default;
    virtual void showBeauty() {}
};

// Told when the composer closes the whole flow.
class SendViewDelegate {
public:
    virtual ~SendViewDelegate() = default;
    virtual void popViewController() {}
};

// The camera flow behind the composer.
class SendViewCameraDelegate {
public:
    virtual ~SendViewCameraDelegate() = default;
};

class SendViewController : public kit::ViewController {
public:
    // The editor and the crop step pass "分享", the picture, 0, true, true, "normal", the
    // picture, 0, 0.
    static std::shared_ptr<SendViewController> initWithDate(std::string title, kit::ImagePtr image, int sourceType,
                                                            bool retakePhoto, bool photoModified,
                                                            std::string beautyType, kit::ImagePtr tempImage,
                                                            int proportion, int orient);

    // None of the three delegates is owned.
    void setShowBeauDelegate(std::weak_ptr<ShowBeautyDelegate> d) { showBeauDelegate_ = std::move(d); }
    void setSendviewDelegate(std::weak_ptr<SendViewDelegate> d) { sendviewDelegate_ = std::move(d); }
    void setCvcDelegate(std::weak_ptr<SendViewCameraDelegate> d) { cvcDelegate_ = std::move(d); }
    void setMyInfo(kit::ValueDict info) { myInfo_ = std::move(info); }
    void setTopicId(std::string id) { topicId_ = std::move(id); }
    void setTopicTitle(std::string title) { topicTitle_ = std::move(title); }

    const kit::ImagePtr& image() const { return image_; }
    const kit::ImagePtr& tempImage() const { return tempImage_; }
    int sourceType() const { return sourceType_; }
    bool retakePhoto() const { return retakePhoto_; }
    bool photoModified() const { return photoModified_; }
    const std::string& beautyType() const { return beautyType_; }
    int proportion() const { return proportion_; }
    int orient() const { return orient_; }
    const kit::ValueDict& myInfo() const { return myInfo_; }
    const std::string& topicId() const { return topicId_; }
    const std::string& topicTitle() const { return topicTitle_; }

    void viewDidLoad() override;
    // Back: pops the composer, then asks the editor to show itself.
    void goBack();

private:
    SendViewController() = default;

    kit::ImagePtr image_;
    kit::ImagePtr tempImage_;
    int sourceType_ = 0;
    bool retakePhoto_ = false;
    bool photoModified_ = false;
    std::string beautyType_;
    int proportion_ = 0;
    int orient_ = 0;
    std::weak_ptr<ShowBeautyDelegate> showBeauDelegate_;
    std::weak_ptr<SendViewDelegate> sendviewDelegate_;
    std::weak_ptr<SendViewCameraDelegate> cvcDelegate_;
    kit::ValueDict myInfo_;
    std::string topicId_;
    std::string topicTitle_;
};
