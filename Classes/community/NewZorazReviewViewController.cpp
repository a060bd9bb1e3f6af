#include "Classes/community/NewZorazReviewViewController.h"

#include "Classes/shell/TitledScreen.h"

NewZorazReviewViewController::NewZorazReviewViewController() { setTitle(kTitle); }

NewZorazReviewViewController::~NewZorazReviewViewController() = default;

void NewZorazReviewViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}

void NewZorazReviewViewController::setUpWithLocation(const std::string& cityKey, bool refresh) {
    cityKey_ = cityKey;
    refresh_ = refresh;
}
