#pragma once
// The restaurant record as the community service describes it, plus the coupon and
// comment records of the catalogue. Every text field is absent until set.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include "kit/foundation/Value.h"

using OptText = std::optional<std::string>;

class Restaurant {
public:
    OptText shopID;
    OptText title;
    OptText discount;
    OptText address;
    OptText vouch;
    OptText average;
    OptText area;
    OptText star;
    OptText dish;
    OptText card;
    OptText location;
    OptText maindish;
    OptText tel;
    OptText intro;
    OptText recomment;
    OptText comment;
    OptText blogCnt;
    OptText pepsi;
    OptText distance;
    OptText service;
    OptText produce;
    bool selected = false;
    OptText upDown;
    OptText traffic;
    OptText park;
    OptText hours;
    OptText seat;

    static std::shared_ptr<Restaurant> create() { return std::make_shared<Restaurant>(); }

    // Decodes the HTML character references (named and numeric) of the title.
    void replaceTitle();

    // The keyed-archive form: a dictionary of the 23 archived texts (absent ones left out).
    kit::Value encodeWithCoder() const;
    // Reads the archived keys back; a missing or non-text key reads as absent.
    static std::shared_ptr<Restaurant> createWithCoder(const kit::Value& archived);

    // The field that a child element of "restaurant" in the feed fills; nothing for an
    // element the feed does not define. "up-down" is included (whole-document readers).
    static OptText Restaurant::*fieldForFeedElement(std::string_view element);
};
using RestaurantPtr = std::shared_ptr<Restaurant>;

class Discount {
public:
    OptText discountID;
    OptText restaurantID;
    OptText restaurant;
    OptText title;
    OptText content;
    OptText usecard;
    OptText usesms;
    OptText pepsi;
};

class Comment {
public:
    OptText commentID;
    OptText name;
    OptText content;
    OptText time;
    OptText level;
    OptText average;
    OptText dish;
    OptText type;
    OptText service;
    OptText produce;
    OptText imageUrl;
    OptText sourceUrl;
    OptText resID;
    OptText resTitle;
};
