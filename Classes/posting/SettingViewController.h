#pragma once
// The settings screen: outside accounts, push, cache, the guide and the About pages.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class SettingViewController : public kit::ViewController {
public:
    SettingViewController();
    // The delegate reloads it after a login asked for by this screen.
    std::shared_ptr<kit::TableView> tableView;

    void viewDidLoad() override;

    static constexpr const char* kTitle = "设置";
};
