/*
 * Maps Restaurant fields to their names in two outside forms. kArchived serves the keyed archive
 * that encodeWithCoder writes and createWithCoder reads back, and fieldForFeedElement serves the
 * elements of the XML feed. Both give pointers to members, so callers fill fields without naming
 * them. The archive covers 23 of the text fields; service, produce, upDown and the selected flag
 * are never archived.
 */
#include "Classes/restaurant/model/Restaurant.h"

#include "Classes/base/HtmlEntities.h"

#include <array>
#include <utility>

namespace {

// One archived key and the member it fills; the 23 in kArchived's type must match the number of
// entries listed.
struct ArchivedField {
    const char* key;
    OptText Restaurant::*field;
};

// The order in which the archive writes its keys.
const std::array<ArchivedField, 23> kArchived = {{
    {"shopid", &Restaurant::shopID},     {"title", &Restaurant::title},
    {"discount", &Restaurant::discount}, {"address", &Restaurant::address},
    {"vouch", &Restaurant::vouch},       {"average", &Restaurant::average},
    {"area", &Restaurant::area},         {"star", &Restaurant::star},
    {"dish", &Restaurant::dish},         {"card", &Restaurant::card},
    {"location", &Restaurant::location}, {"maindish", &Restaurant::maindish},
    {"tel", &Restaurant::tel},           {"intro", &Restaurant::intro},
    {"recomment", &Restaurant::recomment}, {"comment", &Restaurant::comment},
    {"blogCnt", &Restaurant::blogCnt},   {"pepsi", &Restaurant::pepsi},
    {"distance", &Restaurant::distance}, {"traffic", &Restaurant::traffic},
    {"park", &Restaurant::park},         {"hours", &Restaurant::hours},
    {"seat", &Restaurant::seat},
}};

}  // namespace

// Decodes in place; a title without '&' is left untouched, and an absent title stays absent.
void Restaurant::replaceTitle() {
    // Most titles hold no reference at all.
    if (title && title->find('&') != std::string::npos) title = HtmlEntities::decode(*title);
}

kit::Value Restaurant::encodeWithCoder() const {
    kit::Value out = kit::ValueDict{};
    for (const auto& a : kArchived) {
        // Only present texts are written, so a present but empty text is kept as an empty string
        // while an absent one leaves no key.
        if (const OptText& v = this->*(a.field)) out.set(a.key, *v);
    }
    return out;
}

std::shared_ptr<Restaurant> Restaurant::createWithCoder(const kit::Value& archived) {
    auto r = create();
    for (const auto& a : kArchived) {
        // Keys missing from the dictionary, and values that are not strings, leave the field
        // absent; keys outside the table are ignored.
        if (const kit::Value* v = archived.find(a.key)) {
            if (const std::string* s = v->asString()) (*r).*(a.field) = *s;
        }
    }
    return r;
}

// A new element needs a case for the length of its name. For example, "blog-cnt" has 8 characters
// and is matched under case 8 to blogCnt.
OptText Restaurant::*Restaurant::fieldForFeedElement(std::string_view element) {
    // Asked for every element of every feed: by length first, then a compare or two.
    switch (element.size()) {
    case 2:
        if (element == "id") return &Restaurant::shopID;
        break;
    case 3:
        if (element == "tel") return &Restaurant::tel;
        break;
    case 4:
        if (element == "star") return &Restaurant::star;
        if (element == "dish") return &Restaurant::dish;
        if (element == "card") return &Restaurant::card;
        if (element == "area") return &Restaurant::area;
        if (element == "park") return &Restaurant::park;
        if (element == "seat") return &Restaurant::seat;
        break;
    case 5:
        if (element == "title") return &Restaurant::title;
        if (element == "vouch") return &Restaurant::vouch;
        if (element == "pepsi") return &Restaurant::pepsi;
        if (element == "intro") return &Restaurant::intro;
        break;
    case 7:
        if (element == "address") return &Restaurant::address;
        if (element == "average") return &Restaurant::average;
        if (element == "comment") return &Restaurant::comment;
        if (element == "service") return &Restaurant::service;
        if (element == "produce") return &Restaurant::produce;
        if (element == "traffic") return &Restaurant::traffic;
        if (element == "up-down") return &Restaurant::upDown;
        break;
    case 8:
        if (element == "discount") return &Restaurant::discount;
        if (element == "location") return &Restaurant::location;
        if (element == "maindish") return &Restaurant::maindish;
        if (element == "distance") return &Restaurant::distance;
        if (element == "blog-cnt") return &Restaurant::blogCnt;
        break;
    case 9:
        if (element == "recomment") return &Restaurant::recomment;
        break;
    case 10:
        if (element == "shop-hours") return &Restaurant::hours;
        break;
    // No known element has a length of 1, 6 or over 10, so these fall through to nullptr.
    default:
        break;
    }
    return nullptr;
}
