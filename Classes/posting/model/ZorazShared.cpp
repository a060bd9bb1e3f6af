/*
 * Holds the single instance of the post being prepared and resets its fields for a new post.
 */
#include "Classes/posting/model/ZorazShared.h"

ZorazShared& ZorazShared::sharedData() {
    static ZorazShared instance;  // thread-safe first use
    return instance;
}

void ZorazShared::clear() {
    restaurant.reset();
    keyword.reset();
    content.reset();
    sharePicName = kDefaultSharePicName;
    topicId.reset();
    topicTitle.reset();
    foodSendSourceType = 2;
    atfriends.clear();
}
