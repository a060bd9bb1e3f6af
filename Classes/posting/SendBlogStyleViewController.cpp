#include "Classes/posting/SendBlogStyleViewController.h"

#include "Classes/shell/TitledScreen.h"

SendBlogStyleViewController::SendBlogStyleViewController() { setTitle(kTitle); }

SendBlogStyleViewController::~SendBlogStyleViewController() = default;

void SendBlogStyleViewController::viewDidLoad() {
    titled_screen::buildPushed(*this);
}
