#include "Classes/restaurant/MainViewController.h"

#include "kit/ui/Label.h"

MainViewController::MainViewController() { setTitle("找餐厅"); }

MainViewController::~MainViewController() = default;

void MainViewController::viewDidLoad() {
    auto label = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 44));
    label->setText(title());
    view()->addSubview(label);
}
