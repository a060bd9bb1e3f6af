#pragma once
// One featured topic of the topic list, or one item of a topic's page (then only the picture
// URL and the text are used). All text, as the service sends it.
#include <memory>
#include <string>

struct FashionShop {
    std::string fashId;       // "id"
    std::string title;
    std::string imgUrl;       // "top-image", or an item's "image"
    std::string discription;  // an item's "content"
    std::string returnUrl;    // "return-url": the topic's web address
};
using FashionShopPtr = std::shared_ptr<FashionShop>;
