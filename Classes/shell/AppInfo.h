#pragma once
// A recommended application: its name, download address and icon address.
#include <string>

class AppInfo {
public:
    std::string title;
    std::string link;
    std::string icon;
};
