#pragma once
// The bar items of the account screens: a picture with a title and a type (0 left, 1 right)
// whose press reaches the delegate's navigationBarBtnAction. The button inside is the
// MyBarButton's, found by its tag 268.
#include <memory>
#include <string>

#include "Classes/widgets/MyBarButtonItem.h"

std::shared_ptr<MyBarButtonItem> accountBarItem(const std::string& picture, const std::string& title, int type,
                                                std::weak_ptr<NavigationBarDelegate> delegate);
// The button inside such an item (null when it has none).
kit::Button* accountBarButton(const MyBarButtonItem& item);
