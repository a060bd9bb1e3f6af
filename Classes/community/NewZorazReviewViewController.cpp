#include "Classes/community/NewZorazReviewViewController.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

NewZorazReviewViewController::NewZorazReviewViewController() { setTitle(kTitle); }

NewZorazReviewViewController::~NewZorazReviewViewController() = default;

void NewZorazReviewViewController::viewDidLoad() {
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    auto weak = weakAs<NewZorazReviewViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        auto self = weak.lock();
        if (auto* nav = self ? self->navigationController() : nullptr) nav->popViewController(true);
    }));
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 44));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setText(title());
    view()->addSubview(label);
}

void NewZorazReviewViewController::setUpWithLocation(const std::string& cityKey, bool refresh) {
    cityKey_ = cityKey;
    refresh_ = refresh;
}
