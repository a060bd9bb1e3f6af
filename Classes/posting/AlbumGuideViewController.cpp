#include "Classes/posting/AlbumGuideViewController.h"

#include "Classes/posting/SendResultMessageViewController.h"

std::shared_ptr<AlbumGuideViewController> AlbumGuideViewController::initWithGuideType(
    int type, std::weak_ptr<AlbumGuideDelegate> delegate) {
    std::shared_ptr<AlbumGuideViewController> vc(new AlbumGuideViewController());
    vc->guideType_ = type;
    vc->delegate_ = std::move(delegate);
    return vc;
}

void AlbumGuideViewController::loadView() {
    if (guideType_ != kSending) {
        kit::ViewController::loadView();
        return;
    }
    std::weak_ptr<kit::ViewController> weak = selfController();
    setView(posting_panel::build("正在发送中...", "取 消", 2.5, [weak] {
        if (auto self = weak.lock()) static_cast<AlbumGuideViewController&>(*self).blogCancelSending();
    }));
}

void AlbumGuideViewController::blogCancelSending() {
    auto keep = selfController();
    if (auto d = delegate_.lock()) d->blogCancelSending();
}
