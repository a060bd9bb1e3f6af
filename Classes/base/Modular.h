#pragma once
// One entry module of the restaurant home: its picture, title and highlighted picture.
#include <string>

class Modular {
public:
    Modular() = default;
    Modular(std::string imgName, std::string moduName) : imgName(std::move(imgName)), moduName(std::move(moduName)) {}

    void setHighlightImageName(std::string name) { highlightImageName = std::move(name); }

    std::string imgName;
    std::string moduName;
    std::string highlightImageName;
};
