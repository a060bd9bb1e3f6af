#include "Classes/restaurant/DishListViewController.h"

#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

DishListViewController::DishListViewController() = default;

DishListViewController::~DishListViewController() = default;

void DishListViewController::viewDidLoad() {
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    auto weak = weakAs<DishListViewController>();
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

