#include "Classes/restaurant/MyCollectionViewController.h"

#include "Classes/shell/TitledScreen.h"

MyCollectionViewController::MyCollectionViewController() { setTitle(kTitle); }

void MyCollectionViewController::viewDidLoad() {
    titled_screen::build(*this);
}
