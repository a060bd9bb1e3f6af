#pragma once
// A restaurant's current coupon as the coupon reply gives it. Shared by the detail page that
// fills it and the coupon screen that shows it.
#include <memory>
#include <string>

struct DiscountModel {
    std::string res_id;
    std::string res_title;
    std::string info_id;  // sent as "disid" when the coupon goes by SMS
    std::string use_card;
    std::string is_pepsi;
    std::string content;
    std::string use_sms;
    std::string photo;  // empty: no picture
    std::string title;
};
using DiscountModelPtr = std::shared_ptr<DiscountModel>;
