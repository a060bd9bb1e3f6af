/*
 * Builds a bar item from a named picture and a title, with a MyBarButton as its custom view. A
 * touch-up inside that button calls the item's btnAction. accountBarButton later finds the inner
 * button again by its tag. A missing picture gives a zero size.
 */
#include "Classes/accounts/AccountBarItem.h"

std::shared_ptr<MyBarButtonItem> accountBarItem(const std::string& picture, const std::string& title, int type,
                                                std::weak_ptr<NavigationBarDelegate> delegate) {
    kit::ImagePtr image = kit::Image::named(picture);
    auto item = std::make_shared<MyBarButtonItem>(image, image, title, image ? image->size() : kit::Size{},
                                                  MyBarButtonItem::Selector{}, type);
    // The maker leaves the type at 0: the item says what it is.
    item->setButtonType(type);
    item->set_delegate(std::move(delegate));
    // The button's handler holds the item weakly because the item owns the view that owns the
    // handler. A press after the item is gone does nothing.
    std::weak_ptr<MyBarButtonItem> weak = item;
    auto view = std::make_shared<MyBarButton>(
        image,
        [weak](kit::Control&, kit::ControlEvents) {
            if (auto i = weak.lock()) i->btnAction();
        },
        kit::ControlEvent::TouchUpInside, title);
    item->setCustomView(view);
    return item;
}

kit::Button* accountBarButton(const MyBarButtonItem& item) {
    const auto& v = item.customView();
    return v ? dynamic_cast<kit::Button*>(v->viewWithTag(MyBarButton::kButtonTag)) : nullptr;
}
