#pragma once
// The small dimmed overlay the composer lays over the window. Built so far: guide type 3,
// the sending panel "正在发送中..." whose "取 消" asks the delegate to cancel the send.
#include <memory>

#include "kit/ui/ViewController.h"

class AlbumGuideDelegate {
public:
    virtual ~AlbumGuideDelegate() = default;
    virtual void removeGuideLayer(int faceType) { (void)faceType; }
    virtual void blogCancelSending() {}
};

class AlbumGuideViewController : public kit::ViewController {
public:
    static constexpr int kSending = 3;

    static std::shared_ptr<AlbumGuideViewController> initWithGuideType(int type,
                                                                       std::weak_ptr<AlbumGuideDelegate> delegate);
    void loadView() override;
    int guideType() const { return guideType_; }
    void blogCancelSending();

private:
    AlbumGuideViewController() = default;
    int guideType_ = 0;
    std::weak_ptr<AlbumGuideDelegate> delegate_;
};
