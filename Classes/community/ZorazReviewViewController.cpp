#include "Classes/community/ZorazReviewViewController.h"

#include "Classes/shell/TitledScreen.h"

ZorazReviewViewController::ZorazReviewViewController() { setTitle(kTitle); }

void ZorazReviewViewController::viewDidLoad() { titled_screen::buildPushed(*this); }
