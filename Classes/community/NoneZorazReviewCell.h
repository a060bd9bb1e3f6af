#pragma once
// The row of an empty review feed: an invitation to write the first review, with the send
// button (tag 1000 in the content view) whose action the feed attaches.
#include <string>

#include "kit/ui/TableView.h"

class NoneZorazReviewCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "noneZorazReview";
    static constexpr int kSendButtonTag = 1000;
    explicit NoneZorazReviewCell(std::string reuseIdentifier = kReuseIdentifier);
};
