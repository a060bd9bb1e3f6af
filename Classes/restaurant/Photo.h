#pragma once
// One recommended dish photo of the dish-photo browser.
#include <memory>
#include <string>

struct Photo {
    std::string resId, cityId, title, url, sourceUrl, content, voteCnt;
    std::string actId;  // the work the photo belongs to
    std::string imageId, blogType, userId;
};
using PhotoPtr = std::shared_ptr<Photo>;
