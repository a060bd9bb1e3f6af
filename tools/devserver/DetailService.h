#pragma once
// A demo restaurant's own pages: its record by id, its members' posts, its dish photos (each
// a piece of a demo work), its coupon with a drawn coupon picture, and the coupon sent by
// text message. Addresses in the replies point back at the request's host.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tools/devserver/CatalogueService.h"
#include "tools/devserver/FeedService.h"

namespace razoz::devserver {

class DetailService {
public:
    static constexpr const char* kInfo = "/dedide/dodoziva/MobileAPI/FoodSearch/res_info.php";
    static constexpr const char* kPosts = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_res_blog.php";
    static constexpr const char* kPhotos = "/dedide/dodoziva/MobileAPI/FoodSearch/get_res_blog.php";
    static constexpr const char* kCoupon = "/dedide/dodoziva/MobileAPI/FoodSearch/getDiscount.php";
    static constexpr const char* kSendCoupon = "/dedide/dodoziva/MobileAPI/FoodSearch/send_discount.php";
    static constexpr const char* kPictures = "/demo/detail/";
    // Dish photos of a restaurant: a few of every restaurant, more of the first ones.
    // The dish a restaurant's photo shows: the one its caption names.
    static int photoDish(size_t restaurantIndex, size_t photo);
    static size_t photoCount(size_t restaurantIndex) { return restaurantIndex < 20 ? 14 - restaurantIndex % 5 : 3; }

    DetailService(const DemoData& data, std::shared_ptr<const FeedService> feeds);

    std::optional<Reply> get(std::string_view target, const std::string& host) const;

private:
    Reply info(const Query& q) const;
    Reply posts(const Query& q, const std::string& host) const;
    Reply photos(const Query& q, const std::string& host) const;
    Reply coupon(const Query& q, const std::string& host) const;
    Reply sendCoupon(const Query& q) const;
    Reply picture(std::string_view name) const;
    const DemoRestaurant* find(const std::string& id, size_t* index = nullptr) const;

    DemoData data_;
    std::shared_ptr<const FeedService> feeds_;
    mutable std::mutex mutex_;  // guards drawn_
    mutable std::map<std::string, std::string> drawn_;
};

}  // namespace razoz::devserver
